// GameManager's creation rule: the first registers, a second removes the registered one and
// stays unregistered, the one after that registers again.
#include "game/GameManager.h"

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "platform/SceneObjects.h"

namespace ws {
namespace {

class GameManagerTest : public test::EngineTest {};

TEST_F(GameManagerTest, NewcomerRemovesTheRegisteredOneAndStaysOut) {
    auto& rt = Start();
    // The handle is static, so it is emptied in case an earlier test left a manager registered.
    GameManager::instance = nullptr;

    GameManager* first = CreateObject("GM1")->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::instance.get(), first);

    GameObject* secondObj = CreateObject("GM2");
    GameManager* second = secondObj->AddComponent<GameManager>();
    // Already empty before a frame runs: the newcomer clears the registration while it is being
    // added.
    EXPECT_EQ(GameManager::instance.get(), nullptr);
    rt.Frame();
    // Counted after the frame, because the removed component goes only then.
    EXPECT_EQ(FindObjectsOfType<GameManager>().size(), 1u);
    EXPECT_EQ(FindObjectOfType<GameManager>(), second);
    EXPECT_NE(FindObject("GM1"), nullptr) << "only the component goes";

    GameManager* third = CreateObject("GM3")->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::instance.get(), third);
    rt.Frame();
    // The second was never registered, so the third found nothing to remove and both stay.
    EXPECT_EQ(FindObjectsOfType<GameManager>().size(), 2u);
}

TEST_F(GameManagerTest, StaticsAreUntouchedByComponents) {
    Start();
    // Kept and put back at the end, as these statics outlive the test.
    int mode = GameManager::ModeNum, gun = GameManager::GunNum;
    GameManager::ModeNum = 2;
    GameManager::GunNum = 5;
    CreateObject("GM")->AddComponent<GameManager>();
    // A second manager, so the removal path is covered as well as the first creation.
    CreateObject("GM")->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::ModeNum, 2);
    EXPECT_EQ(GameManager::GunNum, 5);
    EXPECT_TRUE(GameManager::sound);
    GameManager::ModeNum = mode;
    GameManager::GunNum = gun;
}

TEST_F(GameManagerTest, EachSceneRegistersItsOwn) {
    Build(R"({"scenes": ["A", "B"]})");
    const char* scene = R"({"objects": [{"name": "GM", "components": [{"type": "GameManager"}]}]})";
    Scene("A", scene);
    Scene("B", scene);
    auto& rt = Start(true);
    GameManager* a = GameManager::instance.get();
    ASSERT_NE(a, nullptr);
    rt.LoadScene(1);
    GameManager* b = GameManager::instance.get();
    ASSERT_NE(b, nullptr);
    // The first scene's manager went with its scene, so it did not count as a registered one for
    // the second.
    EXPECT_EQ(FindObjectsOfType<GameManager>().size(), 1u);
}

}  // namespace
}  // namespace ws
