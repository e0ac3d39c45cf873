// The player's settings: each under its own key, applied when set, and applied again from the
// store when the game starts again on the same data folder.
#include "game/GameSettings.h"

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "engine/Runtime.h"
#include "game/SaveKeys.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/KeyBindings.h"
#include "platform/PrefsStore.h"
#include "platform/RectTransform.h"

namespace ws {
namespace {

// Checks that player settings reach the systems that use them and come back from the store after a
// restart. A setter changes the live value at once and stores it; after a new start the live
// values are defaults until Apply reads the store. Tests therefore run in the order Start, change
// or store, then Apply, and read the result from the audio mix, device, interface scale and key
// bindings. Some of that state is static, so teardown puts back what could leak into the next
// test.
class GameSettingsTest : public test::EngineTest {
protected:
    void TearDown() override {
        GameSettings::SetInvertY(false);
        RectTransform::SetInterfaceScale(1);
        EngineTest::TearDown();
    }
};

TEST_F(GameSettingsTest, AFreshStorePlaysAtFullVolumeAndDefaultKeys) {
    Start();
    GameSettings::Apply();
    EXPECT_FLOAT_EQ(Audio::mix().master, 1);
    EXPECT_FLOAT_EQ(Audio::mix().music, 1);
    EXPECT_FLOAT_EQ(Audio::mix().effects, 1);
    EXPECT_FALSE(GameSettings::InvertY());
    EXPECT_FALSE(Device::Fullscreen());
    EXPECT_FLOAT_EQ(RectTransform::InterfaceScale(), 1);
    // Keys are compared by number. 21 is Reload's default here, and the same number comes back
    // below as the fallback for an unusable stored key.
    EXPECT_EQ(KeyBindings::KeyOf("Reload"), 21);
    EXPECT_EQ(KeyBindings::KeyName(KeyBindings::KeyOf("Select Next Weapon")), "Tab");
    EXPECT_FALSE(Prefs().HasKey(SaveKeys::MasterVolume)) << "reading writes nothing";
}

TEST_F(GameSettingsTest, EverySettingSurvivesARestart) {
    Start();
    GameSettings::SetMasterVolume(0.25f);
    GameSettings::SetMusicVolume(0);
    GameSettings::SetEffectsVolume(0.5f);
    GameSettings::SetInvertY(true);
    GameSettings::SetFullscreen(true);
    GameSettings::SetInterfaceScale(1.2f);
    ASSERT_TRUE(KeyBindings::Bind("Select Next Weapon", 23));
    EXPECT_FLOAT_EQ(Audio::mix().master, 0.25f) << "applied when set";
    EXPECT_TRUE(Device::Fullscreen());
    EXPECT_FLOAT_EQ(RectTransform::InterfaceScale(), 1.2f);

    rt_.reset();  // the game ends; what it held in memory goes with it
    // Set back by hand so that the 1.2 expected further down can only come from Apply reading the
    // store, not from a value left in memory.
    RectTransform::SetInterfaceScale(1);
    Start();
    EXPECT_FLOAT_EQ(Audio::mix().master, 1) << "a new run starts from the defaults";
    EXPECT_FALSE(Device::Fullscreen());
    GameSettings::Apply();
    EXPECT_FLOAT_EQ(Audio::mix().master, 0.25f);
    EXPECT_FLOAT_EQ(Audio::mix().music, 0);
    EXPECT_FLOAT_EQ(Audio::mix().effects, 0.5f);
    EXPECT_TRUE(GameSettings::InvertY());
    EXPECT_TRUE(Device::Fullscreen());
    EXPECT_FLOAT_EQ(RectTransform::InterfaceScale(), 1.2f);
    EXPECT_EQ(KeyBindings::KeyOf("Select Next Weapon"), 23);
    // Invert Y is read from the store, not left over from before.
    Prefs().SetInt(SaveKeys::InvertY, 0);
    GameSettings::Apply();
    EXPECT_FALSE(GameSettings::InvertY());
}

TEST_F(GameSettingsTest, StoredNonsenseReadsAsTheNearestSetting) {
    Start();
    // These writes go around the setters, so the limits must hold on reading: 4 becomes 1, -1
    // becomes 0 and 9 becomes the largest interface scale.
    Prefs().SetFloat(SaveKeys::MasterVolume, 4);
    Prefs().SetFloat(SaveKeys::EffectsVolume, -1);
    Prefs().SetFloat(SaveKeys::InterfaceScale, 9);
    Prefs().SetInt(KeyBindings::StoreKey("Reload"), 5000);  // no such key
    GameSettings::Apply();
    EXPECT_FLOAT_EQ(Audio::mix().master, 1);
    EXPECT_FLOAT_EQ(Audio::mix().effects, 0);
    EXPECT_FLOAT_EQ(RectTransform::InterfaceScale(), RectTransform::kMaxInterfaceScale);
    EXPECT_EQ(KeyBindings::KeyOf("Reload"), 21) << "a key without a name falls back to the default";
}

TEST_F(GameSettingsTest, AKeyTakenFromAnotherActionSwapsWithIt) {
    Start();
    // Reload held 21 and Forward 26. Binding 26 to Reload hands 21 to Forward, so neither action
    // ends up without a key.
    ASSERT_TRUE(KeyBindings::Bind("Reload", 26));  // W, Forward's key
    EXPECT_EQ(KeyBindings::KeyOf("Reload"), 26);
    EXPECT_EQ(KeyBindings::KeyOf("Forward"), 21);
    EXPECT_EQ(KeyBindings::ActionOf(26)->button, "Reload");
    // Bind reports failure by returning false, both for an action name it does not know and for
    // key 0.
    EXPECT_FALSE(KeyBindings::Bind("Fly", 30));
    EXPECT_FALSE(KeyBindings::Bind("Forward", 0));
    KeyBindings::ResetAll();
    EXPECT_EQ(KeyBindings::KeyOf("Forward"), 26);
}

}  // namespace
}  // namespace ws
