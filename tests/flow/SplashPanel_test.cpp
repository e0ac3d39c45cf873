// The splash's progress bar fills with its wait and the first-run choice of where it goes.
#include "flow/SplashPanel.h"

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "engine/Runtime.h"
#include "platform/SceneObjects.h"
#include "platform/Time.h"
#include "platform/Widgets.h"

namespace ws {
namespace {

class SplashPanelTest : public test::EngineTest {};

TEST_F(SplashPanelTest, TheBarFillsOverTheWait) {
    Start();
    GameObject* bar = CreateObject("Bar");
    Image* fill = bar->AddComponent<Image>();
    fill->fillAmount = 0.7f;
    GameObject* splash = CreateObject("Splash");
    SplashPanel* panel = splash->AddComponent<SplashPanel>();
    panel->progressBar = fill;
    rt_->Frame();
    EXPECT_LT(fill->fillAmount, 0.05f) << "empty at the start";
    double end = Time::time() + SplashPanel::kSeconds / 2;
    while (Time::time() + 1e-9 < end) rt_->Frame();
    EXPECT_NEAR(fill->fillAmount, 0.5f, 0.02f);
    end = Time::time() + SplashPanel::kSeconds;
    while (Time::time() + 1e-9 < end && !splash->destroyed() && bar->activeSelf()) rt_->Frame();
    // Full before the scene changes (the test's runtime has no scene list to go to).
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

// The real content, from the splash, on one data folder across runs.
std::string RunSplash(const std::filesystem::path& data, bool offersTutorial) {
    engine::RuntimeConfig cfg;
    cfg.dataDir = data;
    cfg.contentDir = std::string(WS_SOURCE_DIR) + "/content";
    cfg.firstRunTutorial = offersTutorial;
    engine::Runtime rt(cfg);
    while (Time::time() < SplashPanel::kSeconds + 0.5) rt.Frame();
    return rt.activeScene();
}

TEST(FirstRun, GoesToLevelOnesTutorialOnceWhenAPersonPlays) {
    std::filesystem::path data = test::MakeTempDir("firstrun");
    EXPECT_EQ(RunSplash(data, true), "GamePlay SandStorm") << "the first run";
    EXPECT_EQ(RunSplash(data, true), "MainMenu") << "once only";
    std::filesystem::path other = test::MakeTempDir("firstrun");
    EXPECT_EQ(RunSplash(other, false), "MainMenu") << "runs a scenario or the bot drives start on the menu";
    EXPECT_EQ(RunSplash(other, true), "GamePlay SandStorm") << "a person's first run after those";
    std::filesystem::remove_all(data);
    std::filesystem::remove_all(other);
}

}  // namespace
}  // namespace ws
