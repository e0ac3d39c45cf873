// The store links and the one long-lived link holder; the reward label.
#include "armory/LinkScript.h"

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "armory/testReward.h"
#include "platform/SceneObjects.h"

namespace ws {
namespace {

// The holder's static pointer outlives a test, so it is cleared before each one; a holder left by
// an earlier test would otherwise make the new component look like the later copy.
class LinkScriptTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LinkScript::instance = nullptr;
    }
};

TEST_F(LinkScriptTest, OpensTheStorePagesOfThisApp) {
    auto& rt = Start();
    LinkScript* links = CreateObject("Links")->AddComponent<LinkScript>();
    links->Rate_Us();
    links->MoreGames();
    links->storeHost = "https://store.example/";  // a trailing slash is not doubled
    links->Rate_Us();
    // openedUrls keeps the calls in order. The third entry shows the changed host joined to the
    // path with a single slash.
    EXPECT_EQ(rt.openedUrls, (std::vector<std::string>{
                                 "https://play.google.com/store/apps/details?id=" + rt.config().packageId,
                                 "https://play.google.com/store/apps/developer?id=Tarvello",
                                 "https://store.example/store/apps/details?id=" + rt.config().packageId,
                             }));
}

// Both scenes contain the same object, so loading the second brings in a rival while the first
// holder is kept across the change.
TEST_F(LinkScriptTest, ALaterCopyGivesWay) {
    Build(R"({"scenes": ["A", "B"]})");
    const char* scene = R"({"objects": [{"name": "Links", "components": [{"type": "LinkScript"}]}]})";
    Scene("A", scene);
    Scene("B", scene);
    auto& rt = Start(true);
    rt.Frame();
    LinkScript* first = LinkScript::instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject().keepAcrossScenes());

    rt.LoadScene(1);
    rt.Frame();
    EXPECT_EQ(LinkScript::instance.get(), first);
    EXPECT_EQ(FindObjectsOfType<LinkScript>().size(), 1u);
    EXPECT_EQ(FindObjectOfType<LinkScript>(), first);
    // The newcomer's object stays with its scene, without the component.
    int named = 0;
    // The duplicate gives up its component but not its object, so two objects share the name: the
    // kept holder and the bare one of scene B.
    for (auto& g : rt.world().Objects())
        if (g->name() == "Links") {
            ++named;
            if (g.get() != &first->gameObject()) {
                EXPECT_EQ(g->GetComponent<LinkScript>(), nullptr);
            }
        }
    EXPECT_EQ(named, 2);
}

// The steps build on one another, because the label keeps its text between them. Unknown values,
// the empty string and a capital X leave it as it was, and x4 replaces the earlier multiplier:
// "cash x2" becomes "cash x4", not "cash x2 x4".
TEST_F(LinkScriptTest, RewardLabelTakesOnlyTheKnownMultipliers) {
    Start();
    Text* label = CreateObject("Label")->AddComponent<Text>();
    label->text = "cash";
    testReward* reward = CreateObject("Reward")->AddComponent<testReward>();
    reward->cashs = label;
    struct Step {
        const char* value;
        const char* shown;
    } steps[] = {{"x3", "cash"}, {"x2", "cash x2"}, {"", "cash x2"}, {"X4", "cash x2"}, {"x4", "cash x4"}};
    for (const Step& s : steps) {
        reward->GiveReward(s.value);
        EXPECT_EQ(label->text, s.shown) << s.value;
    }
}

}  // namespace
}  // namespace ws
