// The shared background loading step, through a small owner of the kind the screens have.
#include "flow/SceneLoader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../engine/EngineFixture.h"
#include "flow/SplashPanel.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/Scenes.h"

namespace ws {
namespace {

class LoaderOwner : public Component {
public:
    Ref<GameObject> loadingcircle;
    Routine loadingcircles(std::string sceneName) {
        return SceneLoader::Run(std::move(sceneName), loadingcircle);
    }
};

WS_REGISTER(LoaderOwner, Component) {
    c.Field("loadingcircle", &LoaderOwner::loadingcircle).Op("loadingcircles", &LoaderOwner::loadingcircles);
}

class SceneLoaderTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Build(R"({"scenes": ["Splash", "Menu", "Next"]})");
        Scene("Splash", R"({"objects": [{"name": "Splash", "components": [{"type": "SplashPanel"}]}]})");
        Scene("Menu", R"({"objects": [
            {"name": "Owner", "components": [{"type": "LoaderOwner", "loadingcircle": "Circle"}]},
            {"name": "Circle"}]})");
        Scene("Next", R"({"objects": [{"name": "Arrived"}]})");
    }
    static float SpunDegrees(GameObject& circle) {
        // Angle of the circle's up axis around its forward axis, clockwise positive.
        Vec3 up = circle.transform().localRotation() * Vec3::Up();
        return float(std::atan2(up.x, up.y) * 180.0 / 3.14159265358979);
    }
};

TEST_F(SceneLoaderTest, ActivatesAsSoonAsOnlyActivationIsLeft) {
    auto& rt = Start(true);
    rt.LoadScene(1);
    auto* owner = FindObjectOfType<LoaderOwner>();
    GameObject* circle = FindObject("Circle");
    ASSERT_TRUE(owner && circle);

    rt.Frame();  // between frames, as a button handler would, the routine starts
    ASSERT_NE(owner->StartCoroutine("loadingcircles", std::string("Next")), 0u);
    EXPECT_NEAR(SpunDegrees(*circle), 10.0f, 1e-3f) << "the first turn happens on the starting frame";
    rt.Frame();  // the load becomes ready at the end of this frame; the old scene still runs
    EXPECT_EQ(Scenes::ActiveName(), "Menu");
    EXPECT_NEAR(SpunDegrees(*circle), 20.0f, 1e-3f);
    rt.Frame();  // ready is seen, activation allowed, the new scene swaps in
    EXPECT_EQ(Scenes::ActiveName(), "Next");
    EXPECT_NE(FindObject("Arrived"), nullptr);
    EXPECT_EQ(FindObject("Owner"), nullptr);
}

TEST_F(SceneLoaderTest, UnknownSceneKeepsTheCurrentSceneRunning) {
    auto& rt = Start(true);
    rt.LoadScene(1);
    auto* owner = FindObjectOfType<LoaderOwner>();
    GameObject* circle = FindObject("Circle");
    owner->StartCoroutine("loadingcircles", std::string("Nowhere"));
    for (int i = 0; i < 5; ++i) rt.Frame();
    EXPECT_EQ(Scenes::ActiveName(), "Menu");
    EXPECT_NEAR(SpunDegrees(*circle), 60.0f, 1e-3f) << "the panel keeps spinning";
}

TEST_F(SceneLoaderTest, SplashMovesOnAfterFiveSecondsOfGameTime) {
    auto& rt = Start(true);
    // Half speed: the wait counts scaled time, so it takes 10 real seconds.
    rt.time.scale = 0.5f;
    const int framesPerSecond = 60;
    for (int i = 0; i < 10 * framesPerSecond - 2; ++i) rt.Frame();
    EXPECT_EQ(Scenes::ActiveIndex(), 0);
    for (int i = 0; i < 4; ++i) rt.Frame();
    EXPECT_EQ(Scenes::ActiveIndex(), 1);
}

}  // namespace
}  // namespace ws
