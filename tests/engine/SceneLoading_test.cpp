// Scene data driven by the registry, its errors, and scene changes.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/SceneBuilder.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/Scenes.h"
#include "platform/Widgets.h"

namespace ws {
namespace {

// Element type of Loadable::waves. The names given in Describe are the keys a scene may use in the
// record: {"cnt": 1} is refused with the path /waves/0/cnt, while a record may leave a key out, as
// {"count": 6} does with delay.
struct Wave {
    int count = 0;
    float delay = 0;
    static void Describe(StructBuilder<Wave>& s) {
        s.Field("count", &Wave::count).Field("delay", &Wave::delay);
    }
};

// The values leave a gap so that a scene's "mood": 2 must be matched by value. Read as a position
// in the list, 2 would lie past the end and Angry would be 1.
enum class Mood { Calm = 0, Angry = 2 };

// Test component with one field for each kind of value the loader is tried on: numbers, text,
// flag, vector, enum, references, lists and bound calls. hits and created stay unregistered, since
// they record what the engine did rather than what a scene sets.
class Loadable : public Component {
public:
    int lives = 0;
    float speed = 0;
    std::string title;
    bool armed = false;
    Vec3 spot;
    Mood mood = Mood::Calm;
    Ref<GameObject> target;
    // The scene gives a path to an object, but the reference is to the Text component on it. An
    // object without one is a content error, as the "ref without component" case shows.
    Ref<Text> label;
    std::vector<Wave> waves;
    std::vector<Ref<GameObject>> points;
    EventList onDone;
    int hits = 0;
    void Hit(int n) { hits += n; }
    void Poke() { ++hits; }
    // Shared by every Loadable in the process and so carried from test to test. A test that reads
    // it has to set it to 0 first.
    static int created;
    void Awake() override { ++created; }
};
int Loadable::created = 0;

// Keeps going across scene changes.
class Keeper : public Component {
public:
    void Awake() override { DontDestroyOnLoad(&gameObject()); }
};

// Loads the named scene the way the game's loading screens do.
class Loader : public Component {
public:
    // Shared ownership lets a test copy the handle and go on asking it questions after this
    // component has been destroyed with its scene.
    std::shared_ptr<AsyncLoad> op;
    int framesHeld = 0;
    // The scene name is taken by value so that the coroutine frame owns its copy, whatever becomes
    // of the caller's string once the routine is suspended.
    Routine Go(std::string scene) {
        op = Scenes::LoadAsync(scene);
        // Cleared before the first suspension, so no frame can pass in which the load is free to
        // activate unasked.
        op->allowSceneActivation = false;
        while (!op->isDone()) {
            if (op->readyToActivate()) {
                // The first two passes that find the load ready leave it held (1 > 2 and 2 > 2 are
                // false); the third, with framesHeld at 3, lets it go.
                if (++framesHeld > 2) op->allowSceneActivation = true;
            }
            // Loading advances with the engine's frames, so the loop has to give control back
            // here. Without this it would spin inside one frame and isDone() would not change.
            co_await NextFrame();
        }
    }
};

}  // namespace

// The strings are the keys and operation names that scene data uses, so renaming one breaks the
// JSON below even if the C++ member keeps its name. Operations are called with the class in front,
// as in "Loadable.Hit".
WS_REGISTER(Loadable, Component) {
    c.Field("lives", &Loadable::lives)
        .Field("speed", &Loadable::speed)
        .Field("title", &Loadable::title)
        .Field("armed", &Loadable::armed)
        .Field("spot", &Loadable::spot)
        .Field("mood", &Loadable::mood)
        .Field("target", &Loadable::target)
        .Field("label", &Loadable::label)
        .Field("waves", &Loadable::waves)
        .Field("points", &Loadable::points)
        .Field("onDone", &Loadable::onDone)
        .Op("Hit", &Loadable::Hit)
        .Op("Poke", &Loadable::Poke);
}
WS_REGISTER(Keeper, Component) {}
// Registering Go under its name is what lets the test start it with StartCoroutine("Go", ...).
WS_REGISTER(Loader, Component) { c.Op("Go", &Loader::Go); }

namespace {

// The references point at objects that come later in the text: Root's component names Root/Child
// and Canvas/Label before either is declared. They can therefore be resolved only after the
// objects exist. Child is inactive, so the lookup by path has to find inactive objects too.
const char* kGoodScene = R"({"objects": [
  {"name": "Root", "position": [1, 2, 3], "components": [
     {"type": "Loadable", "lives": 3, "speed": 2.5, "title": "hi", "armed": true, "spot": [1, 0, 0], "mood": 2,
      "target": "Root/Child", "label": "Canvas/Label",
      "waves": [{"count": 4, "delay": 0.5}, {"count": 6}],
      "points": ["Root/Child", "Canvas"],
      "onDone": [{"target": "Root", "call": "Loadable.Hit", "args": [5]}, {"target": "Root", "call": "Loadable.Poke"}]}],
   "children": [{"name": "Child", "active": false}]},
  {"name": "Canvas", "children": [{"name": "Label", "components": [{"type": "Text", "text": "x"}]}]}
]})";

class SceneLoadingTest : public test::EngineTest {
protected:
    // Must run before Start, which reads the build list. First gets index 0 and Second index 1,
    // the numbers passed to Scenes::Load. Their Loadables differ in lives, 3 against 9, so a test
    // can tell which scene it is looking at.
    void TwoScenes() {
        Build(R"({"scenes": ["First", "Second"]})");
        Scene("First", kGoodScene);
        Scene("Second",
              R"({"objects": [{"name": "Other", "components": [{"type": "Loadable", "lives": 9}]}]})");
    }
};

// Reads back the values of kGoodScene through the live component, so a failure here points at the
// reader of one kind of field.
TEST_F(SceneLoadingTest, FieldsOfEveryKindAndReferencesLoad) {
    TwoScenes();
    auto& rt = Start(true);
    EXPECT_EQ(rt.activeScene(), "First");
    auto* l = FindObjectOfType<Loadable>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->lives, 3);
    EXPECT_FLOAT_EQ(l->speed, 2.5f);
    EXPECT_EQ(l->title, "hi");
    EXPECT_TRUE(l->armed);
    EXPECT_EQ(l->mood, Mood::Angry);
    EXPECT_EQ(l->target->name(), "Child");
    EXPECT_FALSE(l->target->activeSelf());
    EXPECT_EQ(l->label->text, "x");
    ASSERT_EQ(l->waves.size(), 2u);
    EXPECT_EQ(l->waves[1].count, 6);
    EXPECT_FLOAT_EQ(l->waves[0].delay, 0.5f);
    ASSERT_EQ(l->points.size(), 2u);
    EXPECT_EQ(l->points[1]->name(), "Canvas");
    EXPECT_EQ(l->transform().position(), (Vec3{1, 2, 3}));
    // hits starts at 0; Hit adds the bound argument 5 and Poke adds 1, which gives 6.
    l->onDone.Invoke();
    EXPECT_EQ(l->hits, 6) << "bound calls run in order with their arguments";
}

// One broken scene and the text its error must contain. The field what also becomes the test's
// name, so it should hold just letters, digits and spaces and differ from the other cases.
struct BadCase {
    const char* what;
    const char* scene;
    const char* message;  // must appear in the error
};

class BadContent : public test::EngineTest, public ::testing::WithParamInterface<BadCase> {};

// Each case is written as scene S, the sole entry in the build list, so it is read during Start
// and the error must name S.json as well as the place inside it.
TEST_P(BadContent, NamesFileAndPathAndLoadsNothing) {
    Build(R"({"scenes": ["S"]})");
    Scene("S", GetParam().scene);
    try {
        Start(true);
        FAIL() << "expected a content error";
    } catch (const engine::ContentError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("S.json"), std::string::npos) << m;
        EXPECT_NE(m.find(GetParam().message), std::string::npos) << m;
    }
    EXPECT_FALSE(engine::Runtime::Exists()) << "a failed start undoes its registration";
}

// Expected messages give the JSON path, and two also give the line: the 1e999 case has a line
// break before the object, hence S.json:2. The range cases use numbers that are fine in a wider
// type: -1e300 fits a double but not a float, and 18446744073709551615 is 2^64 - 1, which fits 64
// unsigned bits but not a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadContent,
    ::testing::Values(
        BadCase{"malformed", R"({"objects": [ {"name": "A",, } ]})", "S.json:1: malformed JSON"},
        BadCase{"number overflow", "{\"objects\": [\n{\"name\": \"A\", \"position\": [0, 1e999, 0]}]}",
                "S.json:2: /objects/0/position/1: number overflow parsing '1e999'"},
        BadCase{"float out of range",
                R"({"objects": [{"name": "A", "components": [{"type": "Loadable", "speed": -1e300}]}]})",
                "/objects/0/components/0/speed: a number within the range of a float, got -1e+300"},
        BadCase{
            "whole number out of range",
            R"({"objects": [{"name": "A", "components": [{"type": "Loadable", "lives": 18446744073709551615}]}]})",
            "/objects/0/components/0/lives: a 32-bit whole number"},
        BadCase{"unknown class", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                "/objects/0/components/0/type: a registered component class"},
        BadCase{"unknown field",
                R"({"objects": [{"name": "A", "components": [{"type": "Loadable", "livez": 1}]}]})",
                "/objects/0/components/0/livez: a field of Loadable"},
        BadCase{"wrong type",
                R"({"objects": [{"name": "A", "components": [{"type": "Loadable", "lives": "3"}]}]})",
                "/objects/0/components/0/lives: a whole number, got \"3\""},
        BadCase{"missing ref",
                R"({"objects": [{"name": "A", "components": [{"type": "Loadable", "target": "B"}]}]})",
                "\"B\" does not exist"},
        BadCase{"ref without component",
                R"({"objects": [{"name": "A", "components": [{"type": "Loadable", "label": "A"}]}]})",
                "a Text component"},
        BadCase{
            "unknown op",
            R"({"objects": [{"name": "A", "components": [{"type": "Loadable", "onDone": [{"target": "A", "call": "Loadable.Nope"}]}]}]})",
            "onDone/0/call: a bound operation of Loadable"},
        BadCase{
            "wrong arg count",
            R"({"objects": [{"name": "A", "components": [{"type": "Loadable", "onDone": [{"target": "A", "call": "Loadable.Hit"}]}]}]})",
            "1 argument(s) for Loadable.Hit"},
        BadCase{
            "record field",
            R"({"objects": [{"name": "A", "components": [{"type": "Loadable", "waves": [{"cnt": 1}]}]}]})",
            "/waves/0/cnt: a field of the record"},
        BadCase{"unknown key", R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour"},
        BadCase{
            "anchor outside the parent",
            R"({"objects": [{"name": "A", "components": [{"type": "RectTransform", "anchorMin": [0, 1.5]}]}]})",
            "/objects/0/components/0/anchorMin: fractions of the parent between 0 and 1"},
        BadCase{
            "anchors crossed",
            R"({"objects": [{"name": "A", "components": [{"type": "RectTransform", "anchorMin": [0.6, 0], "anchorMax": [0.4, 1]}]}]})",
            "/objects/0/components/0/anchorMax: anchors at or beyond anchorMin"},
        BadCase{
            "pinned size below zero",
            R"({"objects": [{"name": "A", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [-10, 20]}]}]})",
            "/objects/0/components/0/size: a size of 0 or more"},
        BadCase{"unknown alignment",
                R"({"objects": [{"name": "A", "components": [{"type": "Text", "alignment": "Middle"}]}]})",
                "/objects/0/components/0/alignment: one of UpperLeft"},
        BadCase{"bad colour",
                R"({"objects": [{"name": "A", "components": [{"type": "Image", "color": "#12345"}]}]})",
                "/objects/0/components/0/color: a colour"},
        BadCase{"fill above one",
                R"({"objects": [{"name": "A", "components": [{"type": "Image", "fillAmount": 1.5}]}]})",
                "/objects/0/components/0/fillAmount: a fraction between 0 and 1"},
        BadCase{"no objects", R"({"things": []})", "/objects: a list of objects"}),
    [](const auto& info) {
        // Test names can't contain spaces, so "missing ref" becomes "missing_ref".
        std::string n = info.param.what;
        for (auto& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

// Scene S is good and comes first, yet Start still fails: the files in the build list must exist
// even if they are not read yet. Gone is the second entry, hence /scenes/1.
TEST_F(SceneLoadingTest, BuildListNamingAMissingSceneFileIsAnError) {
    Build(R"({"scenes": ["S", "Gone"]})");
    Scene("S", R"({"objects": []})");
    try {
        Start(true);
        FAIL();
    } catch (const engine::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("build.json: /scenes/1: a scene file"), std::string::npos)
            << e.what();
    }
}

// Later exists but holds an unknown component class. Start accepts that, and the same error must
// then come from both ways of reading the file: the check of the whole content and the load
// itself.
TEST_F(SceneLoadingTest, OnlyTheFirstSceneIsReadAtStartTheRestWhenLoadedOrChecked) {
    Build(R"({"scenes": ["S", "Later"]})");
    Scene("S", R"({"objects": [{"name": "A"}]})");
    Scene("Later", R"({"objects": [{"name": "B", "components": [{"type": "Nope"}]}]})");
    auto& rt = Start(true);
    EXPECT_EQ(rt.activeScene(), "S");
    // Matches file and path together, so an error about another scene or another place does not
    // count.
    auto named = [](const engine::ContentError& e) {
        return std::string(e.what()).find("Later.json: /objects/0/components/0/type") != std::string::npos;
    };
    try {
        rt.content()->CheckAll(rt.world());
        ADD_FAILURE() << "the check passed bad content";
    } catch (const engine::ContentError& e) {
        EXPECT_TRUE(named(e)) << e.what();
    }
    EXPECT_NE(FindObject("A"), nullptr) << "the check leaves the running scene alone";
    try {
        rt.LoadScene(1);
        ADD_FAILURE() << "a bad scene loaded";
    } catch (const engine::ContentError& e) {
        EXPECT_TRUE(named(e)) << e.what();
    }
    // B itself is well formed and only its component is bad, so an object made before the
    // component was examined would show up here.
    EXPECT_EQ(FindObject("B", true), nullptr) << "nothing of the bad scene half-loads";
}

// Deep data is refused with its place before any walk over it could run out of stack: objects
// nested past the builder's limit (up to the issue's 20,000-deep chain), and lists nested past
// the reader's.
TEST_F(SceneLoadingTest, DeepDataIsRefusedWithItsPlace) {
    // Builds a chain of objects, each the single child of the one before. For depth 2 the result
    // is {"objects": [{"name": "n", "children": [{"name": "n"}]}]}: the closing loop adds "}]" for
    // every object but the last, whose "}" is followed by the "]}" that ends the file.
    auto chain = [](int depth) {
        std::string s = R"({"objects": [)";
        for (int i = 0; i < depth; ++i) s += std::string(i ? R"(, "children": [)" : "") + R"({"name": "n")";
        for (int i = 0; i < depth; ++i) s += i + 1 < depth ? "}]" : "}";
        return s + "]}";
    };
    auto& rt = Start();
    // Parsing and building share one call, so either may refuse the text. Roots that were built
    // are discarded to leave the world empty; when an exception is thrown that line is not
    // reached, and the builder must have cleaned up by itself, which the object count further down
    // verifies.
    auto build = [&](const std::string& text) {
        auto roots = engine::SceneBuilder::BuildScene(
            rt.world(), engine::Content::ParseJson(text, "deep.json"), "deep.json");
        rt.world().Discard(roots);
    };
    const int limit = engine::SceneBuilder::kMaxDepth;
    EXPECT_NO_THROW(build(chain(limit))) << "as deep as allowed";
    std::string deepest = "/objects/0";
    // The chain has limit + 1 objects and the error names the last. The first is /objects/0, so
    // the loop adds "/children/0" limit times.
    for (int i = 1; i < limit + 1; ++i) deepest += "/children/0";
    try {
        build(chain(limit + 1));
        ADD_FAILURE() << "built past the limit";
    } catch (const engine::ContentError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "deep.json: " + deepest + ": objects nested at most " + std::to_string(limit) + " deep");
    }
    // Far deeper, the reader refuses it before anything is built.
    try {
        build(chain(20000));
        ADD_FAILURE() << "a 20,000-deep chain was built";
    } catch (const engine::ContentError& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.rfind("deep.json:1: " + deepest.substr(0, 200), 0), 0u) << m.substr(0, 80);
        EXPECT_NE(m.find("/children/0: lists and records nested at most"), std::string::npos)
            << m.substr(0, 80);
    }
    EXPECT_EQ(rt.world().Objects().size(), 0u) << "nothing half-built stays";
    const int lists = engine::Content::kMaxJsonDepth;
    std::string nested =
        "{\"objects\": [\n{\"name\": \"A\", \"position\": " + std::string(size_t(lists), '[');
    try {
        build(nested + std::string(size_t(lists), ']') + "}]}");
        ADD_FAILURE() << "lists nested past the limit were read";
    } catch (const engine::ContentError& e) {
        const std::string m = e.what();
        std::string place = "/objects/0/position";
        // The outer record, the objects list and the object already take three levels, so bracket
        // k is at level 3 + k. The first one refused is at lists + 1, so k = lists - 2, and its
        // path has one "/0" fewer than that. With a limit of 10 it would be the eighth bracket,
        // with seven "/0".
        for (int i = 1; i < lists - 2; ++i) place += "/0";
        EXPECT_EQ(m.rfind("deep.json:2: " + place + ": ", 0), 0u) << m.substr(0, 80);
        EXPECT_NE(m.find(": lists and records nested at most " + std::to_string(lists) + " deep"),
                  std::string::npos);
    }
}

// A is sound and comes before the broken B, so an engine that woke objects while building would
// already have run A's Awake by the time B fails.
TEST_F(SceneLoadingTest, AFailedStartLeavesNoObjectsBehind) {
    Build(R"({"scenes": ["S"]})");
    Scene(
        "S",
        R"({"objects": [{"name": "A", "components": [{"type": "Loadable"}]}, {"name": "B", "components": [{"type": "Nope"}]}]})");
    Loadable::created = 0;
    EXPECT_THROW(Start(true), engine::ContentError);
    EXPECT_EQ(Loadable::created, 0) << "nothing woke from a scene that failed";
}

// Follows one load through its stages: requested, ready but held, then activated once Loader
// allows it. Keep and L are both created in First, but only Keep has the component that carries it
// over.
TEST_F(SceneLoadingTest, AsyncLoadHoldsActivationUntilAllowed) {
    TwoScenes();
    auto& rt = Start(true);
    GameObject* keep = CreateObject("Keep");
    keep->AddComponent<Keeper>();
    auto* loader = CreateObject("L")->AddComponent<Loader>();
    rt.Frame();
    loader->StartCoroutine("Go", std::string("Second"));
    // Read with no frame in between: StartCoroutine has already run Go up to its first co_await.
    // The copy keeps the operation alive after the scene change, when it is asked isDone().
    auto op = loader->op;
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->readyToActivate());
    rt.Frame();
    EXPECT_TRUE(op->readyToActivate());
    // Progress stops at 0.9 while activation is held, so a loading bar that waits for 1 before
    // allowing activation would wait for ever.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(rt.activeScene(), "First") << "held";
    // The bound makes a load that never activates fail the test instead of hanging it. Five frames
    // are enough for Loader's release on the third ready pass.
    for (int i = 0; i < 5 && rt.activeScene() == "First"; ++i) rt.Frame();
    EXPECT_EQ(rt.activeScene(), "Second");
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(FindObject("Root"), nullptr) << "the old scene is gone";
    EXPECT_NE(FindObject("Keep"), nullptr) << "kept across the change";
    EXPECT_EQ(FindObjectOfType<Loadable>()->lives, 9);
}

TEST_F(SceneLoadingTest, SyncLoadDuringAFrameSwapsAtItsEnd) {
    TwoScenes();
    auto& rt = Start(true);
    // Static because a member function of a local struct cannot use the automatic variables of the
    // function around it.
    static std::string sawSceneAfterCall;
    struct Switcher : Component {
        void Update() override {
            Scenes::Load(1);
            sawSceneAfterCall = Scenes::ActiveName();
        }
    };
    // Held as a Ref, which tests false once its object is destroyed. A raw pointer would dangle
    // after the frame and could not be tested.
    Ref<Switcher> s = CreateObject("S")->AddComponent<Switcher>();
    rt.Frame();
    EXPECT_EQ(sawSceneAfterCall, "First");
    EXPECT_FALSE(s) << "the switcher went with its scene";
    EXPECT_EQ(rt.activeScene(), "Second");
    EXPECT_EQ(Scenes::ActiveIndex(), 1);
}

// Outside a frame, Scenes::Load changes the scene before it returns. While loads are held the
// request is kept, and HoldLoads(false) carries it out at once, with no frame needed.
TEST_F(SceneLoadingTest, SyncLoadBetweenFramesIsNowUnlessHeld) {
    TwoScenes();
    auto& rt = Start(true);
    rt.HoldLoads(true);
    Scenes::Load(1);
    EXPECT_EQ(rt.activeScene(), "First") << "held: the code that asked is still running";
    rt.HoldLoads(false);
    EXPECT_EQ(rt.activeScene(), "Second");
    Scenes::Load(0);
    EXPECT_EQ(rt.activeScene(), "First");
}

// Covers both outcomes of Instantiate by name: a known asset appears at the given position with
// its fields set, and an unknown one gives null and a log line instead of an exception.
TEST_F(SceneLoadingTest, AssetsAreCreatedByNameAndUnknownNamesAreLogged) {
    TwoScenes();
    Asset("MedKit", R"({"name": "MedKit", "components": [{"type": "Loadable", "lives": 7}]})");
    auto& rt = Start(true);
    GameObject* m = Instantiate("MedKit", {1, 2, 3});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetComponent<Loadable>()->lives, 7);
    EXPECT_EQ(m->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(Instantiate("Nothing", {}), nullptr);
    auto& lines = rt.transcript().lines();
    // Gathered with |= over the whole transcript, so other lines and their order don't matter. The
    // create line must match exactly, with the position at three decimals; the log line just has
    // to mention the missing name.
    bool created = false, logged = false;
    for (auto& l : lines) {
        created |= l.kind == "create" && l.detail == "MedKit 1.000 2.000 3.000";
        logged |= l.kind == "log" && l.detail.find("Nothing") != std::string::npos;
    }
    EXPECT_TRUE(created);
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace ws
