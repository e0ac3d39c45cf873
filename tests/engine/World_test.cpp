// The object model, the frame order, the scheduler and destruction.
#include <gtest/gtest.h>

#include <functional>

#include "EngineFixture.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/Time.h"

namespace ws {
namespace {

// Shared by Recorder and the Walker classes, and global, so it outlives a single test. WorldTest
// empties it in SetUp, and LifecycleOrderTest does so itself just before it starts the engine.
std::vector<std::string> g_calls;

// Records every lifecycle call it gets, tagged with its object's name.
class Recorder : public Component {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Ping() { Note("Ping"); }
    int pings = 0;
    void Count() { ++pings; }
    // Has no end of its own, so it stops only when something outside stops it. The wait comes
    // before the note, so the first tick falls one second after the start, not at the start.
    Routine Ticker() {
        while (true) {
            co_await Wait(1.0f);
            Note("tick");
        }
    }
    // Holds no wait, so the whole body has run by the time StartCoroutine returns and a test can
    // read its note without a frame. The text is taken by value because a coroutine keeps its own
    // copy of such a parameter, whatever happens to the caller's string.
    Routine Echo(std::string what) {
        Note("echo " + what);
        co_return;
    }

private:
    // The name is read at the moment of the call, so the object must still have it in OnDestroy
    // too.
    void Note(const std::string& what) { g_calls.push_back(gameObject().name() + "." + what); }
};

// Has no Update of its own, so the frame never visits it.
class Quiet : public Component {};

// `stage` tells a test how far a routine got; 0 means that no body was ever entered.
class Waiter : public Component {
public:
    int stage = 0;
    // Sets 1 before the first wait, 2 once `seconds` have passed and 3 one frame later, so each
    // kind of wait can be told apart from outside.
    Routine Run(float seconds) {
        stage = 1;
        co_await Wait(seconds);
        stage = 2;
        co_await NextFrame();
        stage = 3;
    }
    // Ends on 9, a value Run does not use, so a test cannot take one routine for the other.
    Routine Real(float seconds) {
        co_await WaitRealtime(seconds);
        stage = 9;
    }
};

// Notes the clock when it starts and when a wait begun in Start ends.
class StartClock : public Component {
public:
    // Negative until set; the test reads a `waitedUntil` below zero as a wait that has not ended
    // yet.
    double startedAt = -1, waitedUntil = -1;
    void Start() override {
        startedAt = Time::time();
        // The wait begins inside Start, so its second has to count from `startedAt`, not from the
        // end of that frame.
        StartCoroutine(Wait1());
    }
    Routine Wait1() {
        co_await Wait(1.0f);
        waitedUntil = Time::time();
    }
};

// Notes its Start and Update, and runs `onUpdate` (once) from its Update.
class Walker : public Component {
public:
    std::function<void()> onUpdate;
    void Start() override { g_calls.push_back(gameObject().name() + ".Start"); }
    void Update() override {
        // Noted before the action runs, so this line comes ahead of whatever calls the action
        // causes, and a walker that disables itself still shows this update.
        g_calls.push_back(gameObject().name() + ".Update");
        // The exchange empties the member before the call, which is what makes the action run
        // once. The function being run lives in the local `act`, so the action may set `onUpdate`
        // again without destroying itself.
        if (auto act = std::exchange(onUpdate, nullptr)) act();
    }
};
class InheritsWalker : public Walker {};  // Walker's Update, a class of its own
class PrivateWalker : public Walker {
    // Cannot be named from outside, so it is called virtually.
    void Update() override {
        // Leaves two notes per update, its own and then the base's: "o4.Private", "o4.Update". If
        // the base's Update were called directly for this class, the first one would be absent
        // from the log.
        g_calls.push_back(gameObject().name() + ".Private");
        Walker::Update();
    }
};

}  // namespace

// These names are what StartCoroutine and Invoke look up when given a string. Ping and Count are
// plain operations, Ticker and Echo return a Routine, and the tests rely on that difference.
WS_REGISTER(Recorder, Component) {
    c.Op("Ping", &Recorder::Ping)
        .Op("Count", &Recorder::Count)
        .Op("Ticker", &Recorder::Ticker)
        .Op("Echo", &Recorder::Echo);
}
// Registered although it adds nothing, so that the Registry has an entry for "Quiet" whose update
// slot a test can read.
WS_REGISTER(Quiet, Component) {}
WS_REGISTER(StartClock, Component) {}
WS_REGISTER(Waiter, Component) { c.Field("stage", &Waiter::stage); }

namespace {

using test::EngineTest;

// Starts an engine with no scene of its own set up, so the tests make the objects they need by
// hand.
class WorldTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Cleared before the start, so calls left by the test before this one do not show up in
        // the first comparison.
        g_calls.clear();
        Start();
    }
    // Returns the calls so far and leaves the list empty, so each comparison covers just what
    // happened since the last Take.
    std::vector<std::string> Take() { return std::exchange(g_calls, {}); }
};

TEST_F(WorldTest, LifecycleOrderAcrossFrames) {
    GameObject* a = CreateObject("a");
    a->AddComponent<Recorder>();
    // No frame has run yet: Awake and OnEnable come from inside AddComponent, while Start waits
    // for the next frame and runs right before the first Update.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    rt_->Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.Update"}));
    rt_->Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Update"}));
    a->SetActive(false);
    rt_->Frame();
    // Read after a frame, so the single entry shows two things: OnDisable came, and the hidden
    // object got no Update.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable"}));
    a->SetActive(true);
    rt_->Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnEnable", "a.Update"}));  // Awake and Start only once
    Destroy(a);
    // Destroy disables the component at once, but OnDestroy waits for the frame. That frame brings
    // no further Update, as the next comparison shows.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable"}));
    rt_->Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDestroy"}));
}

// The order across a parent and its children, step by step.
class LifecycleOrderTest : public EngineTest {};

// Uses EngineTest directly, because WorldTest would already have started the engine before the
// scene below is described.
TEST_F(LifecycleOrderTest, ParentAndChildrenThroughLoadShowHideDisableDestroy) {
    // P with children A (shown) and B (hidden at load); each carries a Recorder.
    Build(R"({"scenes": ["Tree"]})");
    Scene("Tree", R"({"objects": [{"name": "P", "components": [{"type": "Recorder"}], "children": [
        {"name": "A", "components": [{"type": "Recorder"}]},
        {"name": "B", "active": false, "components": [{"type": "Recorder"}]}]}]})");
    // Must come before Start, as loading the scene makes the calls that the first row, "loaded",
    // compares with an action that does nothing.
    g_calls.clear();
    Start(true);
    GameObject* p = FindObject("P");
    // The second argument lets the search find hidden objects; B is hidden at load and would give
    // null without it.
    GameObject* a = FindObject("P/A", true);
    GameObject* b = FindObject("P/B", true);
    ASSERT_TRUE(p && a && b);
    auto frame = [&] { rt_->Frame(); };
    using Steps = std::vector<std::string>;
    struct Row {
        const char* what;
        std::function<void()> act;
        Steps steps;
    };
    // The rows build on each other, so their order matters. "show P" wakes P and B but not A,
    // because A was hidden by its own flag in the row before. B gets no second Awake, and no Start
    // follows either. Disabling B's component gives its OnDisable early, so destroying P yields
    // that call for P and A alone, yet B still gets OnDestroy.
    const Row rows[] = {
        {"loaded", [] {}, {"P.Awake", "P.OnEnable", "A.Awake", "A.OnEnable"}},
        {"first frame", frame, {"P.Start", "A.Start", "P.Update", "A.Update"}},
        {"show B", [&] { b->SetActive(true); }, {"B.Awake", "B.OnEnable"}},
        {"next frame", frame, {"B.Start", "P.Update", "A.Update", "B.Update"}},
        {"hide P", [&] { p->SetActive(false); }, {"P.OnDisable", "A.OnDisable", "B.OnDisable"}},
        {"frame while hidden", frame, {}},
        {"hide A under hidden P", [&] { a->SetActive(false); }, {}},
        {"show P", [&] { p->SetActive(true); }, {"P.OnEnable", "B.OnEnable"}},
        {"show A", [&] { a->SetActive(true); }, {"A.OnEnable"}},
        {"disable B's component", [&] { b->GetComponent<Recorder>()->SetEnabled(false); }, {"B.OnDisable"}},
        {"frame", frame, {"P.Update", "A.Update"}},
        {"destroy P: its live steps end now", [&] { Destroy(p); }, {"P.OnDisable", "A.OnDisable"}},
        {"end of the frame: all go, disabled ones too", frame, {"P.OnDestroy", "A.OnDestroy", "B.OnDestroy"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.act();
        EXPECT_EQ(g_calls, r.steps);
        // Emptied after each row, so a wrong step is reported for its own row and does not spill
        // into the following ones.
        g_calls.clear();
    }
}

TEST_F(WorldTest, WhatComesInBetweenFramesStartsAtThatTimeAndItsWaitsCountFromThen) {
    // Moves the clock on first, so that a start time counted from the run's beginning would differ
    // from the one expected.
    for (int i = 0; i < 10; ++i) rt_->Frame();
    const double cameIn = Time::time();
    auto* clock = CreateObject("clock")->AddComponent<StartClock>();
    rt_->Frame();
    // Start runs inside the frame after the object was made, yet it must read the time from before
    // that frame's step.
    EXPECT_DOUBLE_EQ(clock->startedAt, cameIn);
    // With the frame above this makes 59 frames, or about 0.983 s, just short of the one second
    // waited for.
    for (int i = 0; i < 58; ++i) rt_->Frame();
    EXPECT_LT(clock->waitedUntil, 0);
    rt_->Frame();  // the 60th frame since it came in: one second at 1/60 s
    // Compared with a tolerance, since the clock is a sum of sixty steps of 1/60 s, which has no
    // exact binary form.
    EXPECT_NEAR(clock->waitedUntil, cameIn + 1.0, 1e-6);
}

TEST_F(WorldTest, HiddenObjectWakesOnlyWhenFirstShown) {
    GameObject* parent = CreateObject("p");
    parent->SetActive(false);
    GameObject* child = CreateObject("c");
    // The child's own flag stays on; it is hidden through its parent alone, which must be enough
    // to hold back Awake.
    child->transform().SetParent(&parent->transform());
    child->AddComponent<Recorder>();
    rt_->Frame();
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    // Showing the parent wakes the child within the same call, before a frame runs; Start still
    // waits for the frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    rt_->Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.Start", "c.Update"}));
}

TEST_F(WorldTest, OnlyClassesWithUpdateAreScheduledEveryFrame) {
    // The question is put in two ways: to the class by its type, and to its registry entry, whose
    // update slot must be empty when the class only inherits the base's Update.
    EXPECT_FALSE(detail::HasOwnUpdate<Quiet>());
    EXPECT_TRUE(detail::HasOwnUpdate<Recorder>());
    EXPECT_FALSE(Registry::Get().Find("Quiet")->update);
}

// Updates run in creation order across classes, each stretch of one class in its own loop. An
// Update that changes the list mid-walk (shows one already passed, hides and destroys later ones,
// disables itself, adds a component) leaves every other component updated once, in order, and
// what it added waits for its Start.
TEST_F(WorldTest, UpdatesKeepCreationOrderAcrossClassesWhenAnUpdateChangesTheList) {
    std::vector<GameObject*> o;
    std::vector<Walker*> w;
    // Index i names both the object o[i] and its component w[i]. Objects 1, 5 and 6 get
    // InheritsWalker, 4 gets PrivateWalker, and 0, 2 and 3 a plain Walker.
    for (int i = 0; i < 7; ++i) {
        o.push_back(CreateObject("o" + std::to_string(i)));
        // Stretches: Walker, InheritsWalker, Walker x2, PrivateWalker, InheritsWalker x2
        Walker* c = i == 1 || i >= 5 ? o.back()->AddComponent<InheritsWalker>()
                    : i == 4         ? o.back()->AddComponent<PrivateWalker>()
                                     : o.back()->AddComponent<Walker>();
        w.push_back(c);
    }
    rt_->Frame();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"o0.Start", "o1.Start", "o2.Start", "o3.Start", "o4.Start",
                                        "o5.Start", "o6.Start", "o0.Update", "o1.Update", "o2.Update",
                                        "o3.Update", "o4.Private", "o4.Update", "o5.Update", "o6.Update"}));
    // Hidden before the frame so that o2's action can show it again when the walk is already past
    // its place.
    o[0]->SetActive(false);
    // Runs in the middle of the walk, at o2. Behind it, o0 comes back too late for this frame.
    // Ahead of it, o4 is hidden and o3 destroyed, so neither is updated. The second Walker on o6
    // has had no Start and must wait, and w[2] has already noted this update before it disables
    // itself.
    w[2]->onUpdate = [&] {
        o[0]->SetActive(true);
        o[4]->SetActive(false);
        Destroy(o[3]);
        o[6]->AddComponent<Walker>();
        w[2]->SetEnabled(false);
    };
    w[5]->onUpdate = [&] { o[4]->SetActive(true); };  // shown again after the walk passed it
    rt_->Frame();
    // o0, o3 and o4 are absent for the reasons above, and o5 and o6 must still come once each even
    // though the list changed under the walk.
    EXPECT_EQ(Take(), (std::vector<std::string>{"o1.Update", "o2.Update", "o5.Update", "o6.Update"}));
    rt_->Frame();
    // The new Walker on o6 gets its Start first and then updates last, being the newest, which
    // gives "o6.Update" twice. o2 is disabled and o3 is gone; o0 and o4 are back in their old
    // places.
    EXPECT_EQ(Take(), (std::vector<std::string>{"o6.Start", "o0.Update", "o1.Update", "o4.Private",
                                                "o4.Update", "o5.Update", "o6.Update", "o6.Update"}));
}

TEST_F(WorldTest, DestructionIsDeferredAndHandlesReadNoneAfter) {
    GameObject* a = CreateObject("a");
    auto* r = a->AddComponent<Recorder>();
    // The raw pointers serve only to compare with and to destroy by; after the frame the handles
    // are what may still be asked.
    Ref<GameObject> ref(a);
    Ref<Recorder> cref(r);
    Destroy(a);
    EXPECT_EQ(ref.get(), a) << "still there until the end of the frame";
    rt_->Frame();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(cref.get(), nullptr);
    // A new object may reuse the slot; the old handle must not see it.
    GameObject* b = CreateObject("b");
    EXPECT_EQ(ref.get(), nullptr);
    // Shows that a handle to the new object works, so the null above comes from the old handle
    // being stale and not from a slot that cannot be read.
    EXPECT_EQ(Ref<GameObject>(b).get(), b);
}

TEST_F(WorldTest, DestroyingAParentTakesItsChildren) {
    GameObject* p = CreateObject("p");
    GameObject* c = CreateObject("c");
    c->transform().SetParent(&p->transform());
    c->AddComponent<Recorder>();
    Ref<GameObject> cref(c);
    // Drops the Awake and OnEnable notes, leaving only what the destruction causes.
    Take();
    Destroy(p);
    rt_->Frame();
    EXPECT_EQ(cref.get(), nullptr);
    // The parent carries no Recorder, so these two calls are the child's, made though only the
    // parent was passed to Destroy.
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnDisable", "c.OnDestroy"}));
}

TEST_F(WorldTest, RoutineWaitsCountScaledTimeAndScaleZeroFreezesThem) {
    auto* w = CreateObject("w")->AddComponent<Waiter>();
    w->StartCoroutine(w->Run(0.5f));
    EXPECT_EQ(w->stage, 1) << "runs up to its first wait at once";
    // 29 frames are about 0.483 s, one frame short of the wait.
    for (int i = 0; i < 29; ++i) rt_->Frame();
    EXPECT_EQ(w->stage, 1);
    rt_->Frame();  // 30 frames = 0.5 s
    EXPECT_EQ(w->stage, 2);
    // NextFrame ends one frame after the wait that came before it, so stages 2 and 3 cannot fall
    // into the same frame.
    rt_->Frame();
    EXPECT_EQ(w->stage, 3);

    auto* frozen = CreateObject("f")->AddComponent<Waiter>();
    frozen->StartCoroutine(frozen->Run(0.1f));
    // Set before a frame has run, so none of the 0.1 s has been counted yet. The 120 frames that
    // follow would be two seconds at scale 1.
    Time::SetTimeScale(0);
    for (int i = 0; i < 120; ++i) rt_->Frame();
    EXPECT_EQ(frozen->stage, 1);
    // Started while the scale is already 0; six frames of 1/60 s make the 0.1 s it waits in real
    // time.
    auto* real = CreateObject("r")->AddComponent<Waiter>();
    real->StartCoroutine(real->Real(0.1f));
    for (int i = 0; i < 6; ++i) rt_->Frame();
    EXPECT_EQ(real->stage, 9) << "real-time waits ignore the time scale";
    Time::SetTimeScale(1);
    // The frozen wait kept its full 0.1 s, so it needs the same six frames once time moves again.
    for (int i = 0; i < 6; ++i) rt_->Frame();
    EXPECT_EQ(frozen->stage, 2);
}

TEST_F(WorldTest, DelayedCallsByNameFreezeAtScaleZeroAndSurviveHiding) {
    GameObject* a = CreateObject("a");
    auto* r = a->AddComponent<Recorder>();
    // First call after 0.25 s, then one each 0.25 s: frames 15, 30, 45 and 60, hence four calls in
    // the first second.
    r->InvokeRepeating("Count", 0.25f, 0.25f);
    for (int i = 0; i < 60; ++i) rt_->Frame();
    EXPECT_EQ(r->pings, 4);
    Time::SetTimeScale(0);
    for (int i = 0; i < 60; ++i) rt_->Frame();
    EXPECT_EQ(r->pings, 4);
    Time::SetTimeScale(1);
    // Hiding does not stop delayed calls, unlike routines: 15 more frames are 0.25 s and bring the
    // fifth call.
    a->SetActive(false);
    for (int i = 0; i < 15; ++i) rt_->Frame();
    EXPECT_EQ(r->pings, 5);
    r->CancelInvoke("Count");
    // Long enough for four more calls, had the cancel not taken effect.
    for (int i = 0; i < 60; ++i) rt_->Frame();
    EXPECT_EQ(r->pings, 5);
    // An unknown name is not fatal; it leaves a log line in the transcript that holds the name,
    // and leaves it at once, as no frame runs before the check.
    r->Invoke("NoSuchMethod", 0.1f);
    bool logged = false;
    for (auto& l : rt_->transcript().lines())
        logged |= l.kind == "log" && l.detail.find("NoSuchMethod") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(WorldTest, HidingStopsRoutinesAndShowingDoesNotRestartThem) {
    GameObject* a = CreateObject("a");
    auto* r = a->AddComponent<Recorder>();
    r->StartCoroutine("Ticker");
    // Drops the notes from adding the component, so the counts below cover the frames alone.
    Take();
    for (int i = 0; i < 60; ++i) rt_->Frame();
    auto calls = Take();
    // Counted and not compared as a whole list, since the log also holds Start and one Update per
    // frame.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.tick"), 1);
    // Hidden and shown with no frame in between: hiding itself ends the routine, not a frame spent
    // hidden.
    a->SetActive(false);
    a->SetActive(true);
    // Two seconds, in which a surviving Ticker would have noted two ticks.
    for (int i = 0; i < 120; ++i) rt_->Frame();
    calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.tick"), 0);
    // The routine is gone from the world, not just paused there.
    EXPECT_EQ(rt_->world().RoutineCount(), 0u);
}

TEST_F(WorldTest, RoutinesByNameTakeTheirArgumentAndRefuseWrongOnes) {
    auto* r = CreateObject("a")->AddComponent<Recorder>();
    Take();
    // A nonzero result is the id of a started routine, and 0 means that it was refused. Echo
    // declares a string, so the string is accepted and the int below is not.
    EXPECT_NE(r->StartCoroutine("Echo", std::string("hi")), 0u);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.echo hi"}));
    EXPECT_EQ(r->StartCoroutine("Echo", 3), 0u);
    EXPECT_EQ(r->StartCoroutine("Ping"), 0u);  // an operation, not a routine
}

TEST_F(WorldTest, RoutineOnHiddenObjectDoesNotStart) {
    GameObject* a = CreateObject("a");
    auto* w = a->AddComponent<Waiter>();
    a->SetActive(false);
    // Calling Run only makes the routine; its body is entered by StartCoroutine. That is why
    // `stage` is still 0 here, even though Run was called before the refusal.
    EXPECT_EQ(w->StartCoroutine(w->Run(1)), 0u);
    EXPECT_EQ(w->stage, 0);
}

TEST_F(WorldTest, FindSkipsHiddenAndHonoursDerivedTypes) {
    GameObject* hidden = CreateObject("h");
    hidden->AddComponent<Waiter>();
    hidden->SetActive(false);
    // A search by type skips hidden objects unless it is passed true.
    EXPECT_EQ(FindObjectOfType<Waiter>(), nullptr);
    EXPECT_NE(FindObjectOfType<Waiter>(true), nullptr);
    GameObject* shown = CreateObject("s");
    shown->SetTag("Enemy");
    auto* w = shown->AddComponent<Waiter>();
    EXPECT_EQ(FindObjectOfType<Waiter>(), w);
    // Asking for the base class accepts a derived component. The hidden Waiter was made earlier
    // and would come first if it were not skipped.
    EXPECT_EQ(FindObjectOfType<Component>(), w);
    EXPECT_EQ(FindWithTag("Enemy"), shown);
    EXPECT_EQ(FindWithTag("Nothing"), nullptr);
}

// A lookup by type takes the first component of that class or a class deriving from it; the
// world keeps each class's answers, and a new run's world numbers its classes afresh.
TEST_F(WorldTest, GetComponentFindsTheFirstOfTheTypeOrADerivedOneInEveryRun) {
    // The pointers are declared inside the loop, so none from the first run is used once its world
    // is gone.
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            rt_.reset();
            Start();
            // Makes the class order differ from the first run, so an answer kept from the old
            // world under the same number would be wrong here.
            CreateObject("first")->AddComponent<PrivateWalker>();  // other classes come first now
        }
        GameObject* go = CreateObject("go");
        // Added in this order on purpose: `inherits` stands before `walker`, so a lookup for
        // Walker must return the derived one, although an exact match follows it.
        auto* quiet = go->AddComponent<Quiet>();
        auto* inherits = go->AddComponent<InheritsWalker>();
        auto* walker = go->AddComponent<Walker>();
        GameObject* child = CreateObject("child");
        child->transform().SetParent(&go->transform());
        auto* hidden = child->AddComponent<PrivateWalker>();
        for (int ask = 0; ask < 2; ++ask) {  // the second time from what the world kept
            EXPECT_EQ(go->GetComponent<Walker>(), inherits) << run;
            EXPECT_EQ(go->GetComponent<InheritsWalker>(), inherits) << run;
            EXPECT_EQ(go->GetComponent<Component>(), quiet) << run;
            // Finding nothing is an answer the world may keep too, so it is asked twice like the
            // others.
            EXPECT_EQ(go->GetComponent<Recorder>(), nullptr) << run;
            EXPECT_EQ(child->GetComponent<Walker>(), hidden) << run;
            // Both classes derive from Walker, but a sibling is no match.
            EXPECT_EQ(child->GetComponent<InheritsWalker>(), nullptr) << run;
            // The object's own components come first, in the order they were added, then those of
            // its child.
            EXPECT_EQ(go->GetComponentsInChildren<Walker>(), (std::vector<Walker*>{inherits, walker, hidden}))
                << run;
        }
    }
}

TEST_F(WorldTest, MainLoopQueueRunsPostedWorkAtFrameStartInOrder) {
    std::vector<int> seen;
    // Posts from another thread, which Post has to allow. `i` is captured by value because the
    // loop has moved on by the time the work runs.
    std::thread t([&] {
        for (int i = 0; i < 100; ++i) rt_->Post([&seen, i] { seen.push_back(i); });
    });
    // Joined before `seen` is read, so the checks cannot run alongside the posting; the list is
    // still empty because Post only queues.
    t.join();
    EXPECT_TRUE(seen.empty());
    rt_->Frame();
    // An assertion that stops the test, since the loop below indexes a hundred entries.
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST_F(WorldTest, TransformHierarchyKeepsWorldPlacementOnReparent) {
    GameObject* p = CreateObject("p");
    p->transform().SetPosition({10, 0, 0});
    // The quarter turn matters: the child's local position then differs from its world offset in
    // direction too, so a reparent that took away only the parent's position would fail.
    p->transform().SetRotation(Quat::AngleAxis(90, Vec3::Up()));
    GameObject* c = CreateObject("c");
    c->transform().SetPosition({10, 0, 5});
    c->transform().SetParent(&p->transform());
    Vec3 w = c->transform().position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.z, 5, 1e-4);
    EXPECT_EQ(p->transform().childCount(), 1);
    EXPECT_EQ(p->transform().GetChild(0), &c->transform());
    // An index past the last child gives null.
    EXPECT_EQ(p->transform().GetChild(1), nullptr);
    p->transform().SetPosition({0, 0, 0});
    // The parent moved by -10 in x and carries the child from x = 10 to 0.
    EXPECT_NEAR(c->transform().position().x, 0, 1e-4);
    // The child now stands at (0, 0, 5), so the target lies straight along +z. The forward
    // direction must come out in world terms, despite the parent's quarter turn.
    c->transform().LookAt(Vec3{0, 0, 100});
    Vec3 f = c->transform().forward();
    EXPECT_NEAR(f.z, 1, 1e-3);
}

// Writing the very placement a transform holds is no change (nothing has to look at it again,
// as a standing crowd's facing written every frame); any other value is, to the sign of a zero.
TEST_F(WorldTest, WritingTheHeldPlacementIsNoChange) {
    Transform& t = CreateObject("t")->transform();
    const Quat facing = Quat::AngleAxis(30, Vec3::Up());
    // Each row writes on top of what the rows before it left, so their order matters. The
    // transform has no parent, so world and local values are the same and may be mixed. 0.0f and
    // -0.0f compare equal as floats, so the row with the other zero fails if the check is a plain
    // ==.
    const struct {
        const char* what;
        std::function<void()> write;
        bool change;
    } writes[] = {
        {"a position",
         [&] {
             t.SetPosition({1, 2, 0});
         },
         true},
        {"the same position",
         [&] {
             t.SetPosition({1, 2, 0});
         },
         false},
        {"the same local position",
         [&] {
             t.SetLocalPosition({1, 2, 0});
         },
         false},
        {"a zero of the other sign",
         [&] {
             t.SetLocalPosition({1, 2, -0.0f});
         },
         true},
        {"a facing", [&] { t.SetRotation(facing); }, true},
        {"the same facing", [&] { t.SetRotation(facing); }, false},
        {"the same local facing", [&] { t.SetLocalRotation(facing); }, false},
        {"another facing", [&] { t.SetRotation(Quat::AngleAxis(31, Vec3::Up())); }, true},
        {"the same scale",
         [&] {
             t.SetLocalScale({1, 1, 1});
         },
         false},
        {"a scale",
         [&] {
             t.SetLocalScale({2, 1, 1});
         },
         true},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        // Read anew before each write; only whether the mark moves counts, not by how much.
        const uint64_t before = t.changedAt();
        w.write();
        EXPECT_EQ(t.changedAt() != before, w.change);
    }
}

// Finding by name or path reads an index by name; after each making, hiding, moving and
// destroying step it answers as a walk over every object comparing full paths would.
TEST_F(WorldTest, FindByNameOrPathFollowsMakeHideMoveDestroy) {
    // Returns the child, so an object can be made and hung under its parent in one expression.
    auto under = [](GameObject* child, GameObject* parent) {
        child->transform().SetParent(&parent->transform());
        return child;
    };
    GameObject* root = CreateObject("Root");
    GameObject* a = under(CreateObject("A"), root);
    GameObject* leaf1 = under(CreateObject("Leaf"), a);
    GameObject* other = CreateObject("Other");
    GameObject* leaf2 = under(CreateObject("Leaf"), other);
    // Bare names and full paths, with near misses among them: a path that starts halfway down,
    // names cut short at either end, and stray slashes.
    const char* const queries[] = {
        "Leaf",       "Root",       "A",     "Root/A", "Root/A/Leaf", "Other/Leaf", "A/Leaf",
        "Root/A/Lea", "oot/A/Leaf", "/Root", "Root/",  "Root//A",     "Other",      ""};
    // Compares the index with a plain walk after each step, for both searches: shown objects only,
    // and hidden ones too.
    auto check = [&](const char* step) {
        for (bool hidden : {false, true})
            for (const char* q : queries) {
                std::vector<GameObject*> walk;
                // A slash makes the query a path, which must equal the object's full path;
                // "A/Leaf" therefore finds nothing, although "Root/A/Leaf" ends that way.
                const bool isPath = std::string_view(q).find('/') != std::string_view::npos;
                for (auto& o : rt_->world().Objects())
                    if ((hidden ? !o->destroyed() : o->activeInHierarchy()) &&
                        (isPath ? o->Path() == q : o->name() == q))
                        walk.push_back(o.get());
                // The order counts as well: matches must come in the order in which the world
                // lists its objects.
                EXPECT_EQ(FindObjects(q, hidden), walk)
                    << step << ": " << q << (hidden ? " (hidden too)" : "");
                EXPECT_EQ(FindObject(q, hidden), walk.empty() ? nullptr : walk.front()) << step << ": " << q;
            }
    };
    check("made");
    EXPECT_EQ(FindObject("Leaf"), leaf1);
    EXPECT_EQ(FindObject("Other/Leaf"), leaf2);
    root->SetActive(false);
    check("hidden");
    // leaf1 is hidden through Root, so the next object of that name answers.
    EXPECT_EQ(FindObject("Leaf"), leaf2);
    EXPECT_EQ(FindObject("Root/A/Leaf", true), leaf1);
    root->SetActive(true);
    under(leaf1, other);
    check("moved");
    // Two objects may share one path; both are returned, the older first.
    EXPECT_EQ(FindObjects("Other/Leaf"), (std::vector<GameObject*>{leaf1, leaf2}));
    EXPECT_EQ(FindObject("Root/A/Leaf"), nullptr);
    Destroy(leaf1);
    // Checked before the frame: the search that includes hidden objects must leave leaf1 out as
    // soon as Destroy is called.
    check("destroyed, this frame");
    rt_->Frame();
    check("destroyed, gone");
    GameObject* leaf3 = under(CreateObject("Leaf"), a);
    check("made again");
    // A new object under the path that leaf1 once had must be found there.
    EXPECT_EQ(FindObject("Root/A/Leaf"), leaf3);
    Destroy(root);
    rt_->Frame();
    check("subtree destroyed");
    // Root took A and leaf3 with it, and leaf1 went earlier, so one Leaf is left.
    EXPECT_EQ(FindObject("Leaf"), leaf2);
}

}  // namespace
}  // namespace ws
