// The store keys and the mode table every screen relies on.
#include "game/SaveKeys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game/Modes.h"

namespace ws {
namespace {

// The expected keys are written out as literals, so a changed spelling fails here; a value saved
// under the old spelling would not be found under a new one. Numbers are joined without padding:
// gun 12 with skin 10 gives "Gun12gunSkin10".
TEST(SaveKeys, KeysAreSpelledExactly) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {SaveKeys::Cash, "Cash"},
        {SaveKeys::SelectedLevel, "SelectedLevel"},
        {SaveKeys::Sensitivity, "Sensitivity"},
        {SaveKeys::AdsLoad, "adsload"},
        {SaveKeys::Nos, "Nos"},
        {SaveKeys::UnlockedLevel(0), "UnlockedLevel_SandStorm"},
        {SaveKeys::UnlockedLevel(1), "UnlockedLevel_Scifi"},
        {SaveKeys::UnlockedLevel(2), "UnlockedLevel_Zombie"},
        {SaveKeys::Gun(0), "Gun0"},
        {SaveKeys::Gun(2), "Gun2"},
        {SaveKeys::Gun(10), "Gun10"},
        {SaveKeys::GunSkin(2, 0), "Gun2gunSkin0"},
        {SaveKeys::GunSkin(6, 2), "Gun6gunSkin2"},
        {SaveKeys::GunSkin(12, 10), "Gun12gunSkin10"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Modes run from 0 to 2, so -1 and 3 are the nearest indices outside the range on either side.
TEST(SaveKeys, UnknownModeHasNoUnlockedKey) {
    EXPECT_EQ(SaveKeys::UnlockedLevel(-1), "");
    EXPECT_EQ(SaveKeys::UnlockedLevel(3), "");
}

TEST(Modes, TableMatchesTheBuild) {
    // Every mode's gameplay scene must be loadable by name from the build's scene list.
    nlohmann::json build;
    // A missing or malformed file makes the parser throw, which ends the test here.
    std::ifstream(std::string(WS_SOURCE_DIR) + "/content/build.json") >> build;
    std::vector<std::string> scenes = build["scenes"].get<std::vector<std::string>>();
    // Position is the mode index, so a fourth mode needs a fourth name before the loop may reach
    // it.
    const char* names[] = {"SandStorm", "Scifi", "Zombie"};
    for (int m = 0; m < Modes::Count; ++m) {
        const Modes::Info* info = Modes::Find(m);
        // Stops the test before a null entry is dereferenced below.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->index, m);
        EXPECT_EQ(info->name, names[m]);
        EXPECT_EQ(info->scene, "GamePlay " + std::string(names[m]));
        EXPECT_EQ(info->analyticsText, std::to_string(m));
        EXPECT_NE(std::find(scenes.begin(), scenes.end(), std::string(info->scene)), scenes.end())
            << info->scene;
        // Compares addresses: both lookups must return the same table entry, not an equal copy.
        EXPECT_EQ(Modes::FindByScene(info->scene), info);
    }
    EXPECT_EQ(Modes::Find(3), nullptr);
    EXPECT_EQ(Modes::Find(-1), nullptr);
    EXPECT_EQ(Modes::FindByScene("MainMenu"), nullptr);
    EXPECT_EQ(Modes::LevelsPerMode, 15);
    // Levels count from zero, so 15 levels end at 14.
    EXPECT_EQ(Modes::LastLevel, 14);
    // The splash first, the main menu right after it.
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[0], "Splash");
    EXPECT_EQ(scenes[1], "MainMenu");
}

}  // namespace
}  // namespace ws
