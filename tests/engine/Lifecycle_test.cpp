// The lifecycle order across a parent and its children, step by step, as a table.
#include <gtest/gtest.h>

#include <functional>

#include "EngineFixture.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {
namespace {

// Shared by all StepNoters and read by the test. The components are made by the scene load, and
// one list keeps the order of calls across objects.
std::vector<std::string> g_steps;

// Notes each lifecycle step it gets, as OBJECT.STEP.
class StepNoter : public Component {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* step) { g_steps.push_back(gameObject().name() + "." + step); }
};

}  // namespace

// Lets the scene JSON below name StepNoter as a component type; the body is empty as it has no
// fields to fill.
WS_REGISTER(StepNoter, Component) {}

namespace {

class LifecycleOrderTest : public test::EngineTest {};

TEST_F(LifecycleOrderTest, ParentAndChildrenThroughLoadShowHideDisableDestroy) {
    // P with children A (shown) and B (hidden at load); each carries a StepNoter.
    Build(R"({"scenes": ["Tree"]})");
    Scene("Tree", R"({"objects": [{"name": "P", "components": [{"type": "StepNoter"}], "children": [
        {"name": "A", "components": [{"type": "StepNoter"}]},
        {"name": "B", "active": false, "components": [{"type": "StepNoter"}]}]}]})");
    // Cleared before Start, which loads the scene and so already sets off Awake and OnEnable; the
    // first row does nothing and checks just those steps.
    g_steps.clear();
    Start(true);
    GameObject* p = FindObject("P");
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
    // The rows are one continuous run, each starting from the state the last one left, so their
    // order matters. Hiding A under hidden P gives no step, yet when P is shown A stays off and
    // only B gets OnEnable, without a second Awake or Start. B, disabled before the destroy, gets
    // no OnDisable then but still its OnDestroy.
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
        {"disable B's component", [&] { b->GetComponent<StepNoter>()->SetEnabled(false); }, {"B.OnDisable"}},
        {"frame", frame, {"P.Update", "A.Update"}},
        {"destroy P: its live steps end now", [&] { Destroy(p); }, {"P.OnDisable", "A.OnDisable"}},
        {"end of the frame: all go, disabled ones too", frame, {"P.OnDestroy", "A.OnDestroy", "B.OnDestroy"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.act();
        EXPECT_EQ(g_steps, r.steps);
        // Emptied after each comparison, so a row that fails does not spill its steps into the
        // next.
        g_steps.clear();
    }
}

}  // namespace
}  // namespace ws
