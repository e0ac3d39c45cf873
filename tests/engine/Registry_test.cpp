// Calls by name: every caller goes through Registry::Call, which reports why a call cannot be made.
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "platform/Debug.h"
#include "platform/EventList.h"
#include "platform/SceneObjects.h"

namespace ws {
namespace {

// Exercises operations called by their registered names on a live engine. The fixture starts the
// engine and attaches a Callee to a new object. The tests reach it by name in one step, through an
// operation looked up beforehand, through Invoke and StartCoroutine, and through an EventList.
// Outcomes are read from the hit counters, the returned CallResult and the transcript, after
// running frames where the work is delayed.
class Callee : public Component {
public:
    int hits = 0;
    std::string said;
    // Shared by all instances and kept between tests in one process, so a test that reads it sets
    // it to zero first.
    static inline int statics = 0;
    void Hit() { ++hits; }
    void HitBy(int n) { hits += n; }
    void Say(std::string s, float) { said = s; }
    Routine Later() {
        co_await Wait(0.1f);
        ++hits;
    }
    static void Bump(int n) { statics += n; }
};

// Registered without operations, it serves as a live target of the wrong type.
class OtherCallee : public Component {};

}  // namespace

WS_REGISTER(Callee, Component) {
    // Hit is registered twice, with no parameter and with one; the number of arguments picks
    // between them.
    c.Op("Hit", &Callee::Hit)
        .Op("Hit", &Callee::HitBy)
        .Op("Say", &Callee::Say)
        .Op("Later", &Callee::Later)
        .StaticOp("Bump", &Callee::Bump);
}
WS_REGISTER(OtherCallee, Component) {}

namespace {

class RegistryCallTest : public test::EngineTest {
protected:
    // The base set-up and Start come before the object is created, so each test begins with a
    // running engine and a fresh callee_.
    void SetUp() override {
        EngineTest::SetUp();
        Start();
        callee_ = CreateObject("Callee")->AddComponent<Callee>();
    }
    Callee* callee_ = nullptr;
};

// A refused call must leave hits at 0 as well as return the right error and exact message.
struct CallCase {
    const char* method;
    OpArgs args;
    CallError error;
    const char* message;
    int hits;  // Callee.hits after the call
};

TEST_F(RegistryCallTest, CallsByNameAndReportsWhyNot) {
    const CallCase cases[] = {
        {"Hit", {}, CallError::None, "", 1},
        {"Hit", {OpArg::Int(3)}, CallError::None, "", 3},
        {"Nope", {}, CallError::NoSuchOperation, "Callee has no operation Nope", 0},
        {"Hit",
         {OpArg::Int(1), OpArg::Int(2)},
         CallError::ArgumentCount,
         "Callee.Hit takes 0 or 1 argument(s), got 2",
         0},
        {"Say",
         {OpArg::Int(1), OpArg::Float(2)},
         CallError::ArgumentKind,
         "argument 1 of Callee.Say is string, got int",
         0},
    };
    for (const CallCase& k : cases) {
        SCOPED_TRACE(k.method + std::to_string(k.args.size()));
        // All rows use the same object. Without this reset the second row would end at 1 + 3 = 4
        // instead of 3.
        callee_->hits = 0;
        CallResult r = Registry::Get().Call(callee_, k.method, k.args);
        EXPECT_EQ(r.error, k.error);
        EXPECT_EQ(r.message, k.message);
        EXPECT_EQ(callee_->hits, k.hits);
    }
}

TEST_F(RegistryCallTest, ResolvedOnceThenCalledOnTheRightTargetOnly) {
    // The last argument is the argument count, so 0 picks the Hit that takes nothing.
    const OpDesc* hit = Registry::Get().FindCall(*Registry::Get().Of(*callee_), "Hit", 0);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->FullName(), "Callee.Hit");
    EXPECT_TRUE(Registry::Get().Call(*hit, callee_, {}));
    EXPECT_EQ(callee_->hits, 1);

    auto* other = CreateObject("Other")->AddComponent<OtherCallee>();
    CallResult wrong = Registry::Get().Call(*hit, other, {});
    EXPECT_EQ(wrong.error, CallError::WrongTarget);
    EXPECT_EQ(wrong.message, "Callee.Hit cannot be called on a OtherCallee");

    // The same pointer is passed again after Destroy: the call must report the dead object instead
    // of running Hit, and a null target gives the same error.
    Destroy(callee_);
    CallResult dead = Registry::Get().Call(*hit, callee_, {});
    EXPECT_EQ(dead.error, CallError::DeadObject);
    EXPECT_EQ(dead.message, "Callee.Hit: its object is gone");
    EXPECT_EQ(Registry::Get().Call(*hit, nullptr, {}).error, CallError::DeadObject);
}

TEST_F(RegistryCallTest, StaticOperationsNeedNoTargetAndRoutinesStartOnTheirTarget) {
    Callee::statics = 0;
    const OpDesc* bump = Registry::Get().FindCall(*Registry::Get().Find("Callee"), "Bump", 1);
    ASSERT_NE(bump, nullptr);
    EXPECT_TRUE(Registry::Get().Call(*bump, nullptr, {OpArg::Int(4)}));
    EXPECT_EQ(Callee::statics, 4);

    rt_->Frame();
    CallResult r = Registry::Get().Call(callee_, "Later", {});
    ASSERT_TRUE(r) << r.message;
    EXPECT_NE(r.routine, 0u);
    // Later waits 0.1 seconds before it counts its hit, so one frame is not relied on; the hit
    // must have landed within these seven.
    for (int i = 0; i < 7; ++i) rt_->Frame();
    EXPECT_EQ(callee_->hits, 1);
}

TEST_F(RegistryCallTest, DelayedCallsAndRoutinesByNameLogWhyTheyCannotStart) {
    rt_->Frame();
    callee_->Invoke("Hit", 0);
    callee_->Invoke("Nope", 0);
    // Hit exists but does not return a Routine, so it can be called by name yet not started as a
    // coroutine.
    callee_->StartCoroutine("Hit");
    callee_->StartCoroutine("Later", 2);
    rt_->Frame();
    EXPECT_EQ(callee_->hits, 1);
    std::vector<std::string> logs;
    for (auto& l : rt_->transcript().lines())
        if (l.kind == "log") logs.push_back(l.detail);
    // The whole list is compared, so a missing, extra or reordered log line fails too.
    EXPECT_EQ(logs, (std::vector<std::string>{"Invoke: Callee has no operation Nope",
                                              "StartCoroutine: Callee.Hit is not a timed routine",
                                              "StartCoroutine: Callee.Later takes 0 argument(s), got 1"}));
}

TEST_F(RegistryCallTest, ABoundCallWithoutItsValueIsLoggedAndTheRestStillRun) {
    EventList list;
    const ClassInfo& cls = *Registry::Get().Of(*callee_);
    // The first entry needs one argument and holds none, and Invoke passes none. The second needs
    // none, so a final count of 1 shows that the list went on after the failure.
    list.Bind({{callee_, Registry::Get().FindCall(cls, "Hit", 1), {}, true},
               {callee_, Registry::Get().FindCall(cls, "Hit", 0), {}, false}});
    list.Invoke();
    EXPECT_EQ(callee_->hits, 1);
    EXPECT_EQ(rt_->transcript().lines().back().detail, "EventList: Callee.Hit takes 1 argument(s), got 0");
}

}  // namespace
}  // namespace ws
