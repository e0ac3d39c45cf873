// The shared cue player: labels, the global mute, take-over between scenes, and the music keeper.
#include "game/SoundCall.h"

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "combat/Sound.h"
#include "platform/Audio.h"
#include "platform/SceneObjects.h"

namespace ws {
namespace {

// Scene text is spliced around this one component list, so First and Second each get an identical
// cue player. A test starts the engine and runs a frame, which lets the player start and become
// SoundCall::instance. The static Play calls then go through that shared pointer and leave "cue"
// lines in the transcript, which Cues() reads back for comparison. The instance, the pause flag
// and the volume are global, so the order of calls matters and the tests set them back.
constexpr const char* kPlayer =
    R"({"name": "Cues", "components": [{"type": "AudioSource"}, {"type": "SoundCall",
    "SlideSound": "slide", "BackSound": "back", "StartSound": "start", "WinSound": "win", "LoseSound": "lose",
    "ErrorSound": "error", "UnlockSound": "unlock", "PauseSound": "pause", "HitSound": "hit",
    "GoodJobTeam": "good_job", "NextSound": ["next_a", "next_b"], "ClickSound": ["click_a", "click_b"],
    "EnemyDown": ["down_a", "down_b", "down_c"]}]})";

class SoundCallTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The pointer is static and outlives a single test, so it is cleared before the next
        // runtime is built.
        SoundCall::instance = nullptr;
        // The order gives the index LoadScene takes: 1 is Second and 2 is Quiet.
        Build(R"({"scenes": ["First", "Second", "Quiet"]})");
        Scene("First", std::string(R"({"objects": [)") + kPlayer + R"(,
            {"name": "Music", "tag": "sound", "components": [{"type": "Sound"}]}]})");
        Scene("Second", std::string(R"({"objects": [)") + kPlayer + "]}");
        Scene("Quiet", R"({"objects": [{"name": "Nothing"}]})");
    }
    // Keeps transcript order. A detail is the cue's label, followed by " muted" when the cue was
    // silenced.
    std::vector<std::string> Cues() const {
        std::vector<std::string> out;
        for (auto& l : rt_->transcript().lines())
            if (l.kind == "cue") out.push_back(l.detail);
        return out;
    }
};

TEST_F(SoundCallTest, CuesAreLabelledWithTheirFieldName) {
    auto& rt = Start(true);
    rt.Frame();
    SoundCall* s = SoundCall::instance.get();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->audios.get(), s->gameObject().GetComponent<AudioSource>());

    SoundCall::Play(&SoundCall::StartSound);
    SoundCall::Play(&SoundCall::HitSound);  // same frame: both sound
    // List fields are labelled with the list's name, not with the entry that was played.
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    SoundCall::PlayFirst(&SoundCall::NextSound);
    // The pick may be any of three clips, but the label is the same for each, so the expected list
    // stays fixed.
    SoundCall::PlayRandom(&SoundCall::EnemyDown);
    AudioClip copy = s->WinSound;
    s->PlaySound(copy);  // a copy of a field's clip still names the field
    // This clip matches no field, so the label falls back to the clip's own name.
    s->PlaySound(AudioClip{"elsewhere"});
    s->PlayCue("GoodJobTeam");
    // Lookup by name has to find list fields as well as single clips.
    s->PlayCue("EnemyDown");
    EXPECT_EQ(Cues(),
              (std::vector<std::string>{"StartSound", "HitSound", "ClickSound", "NextSound", "EnemyDown",
                                        "WinSound", "elsewhere", "GoodJobTeam", "EnemyDown"}));
}

TEST_F(SoundCallTest, IdentityWinsOverEqualClips) {
    auto& rt = Start(true);
    rt.Frame();
    SoundCall* s = SoundCall::instance.get();
    // Comparing clip values can no longer tell the two fields apart, so CueName has to go by which
    // object it was handed.
    s->BackSound = s->SlideSound;  // one clip asset in two roles
    EXPECT_EQ(s->CueName(s->BackSound), "BackSound");
    EXPECT_EQ(s->CueName(s->SlideSound), "SlideSound");
    EXPECT_EQ(s->CueName(s->EnemyDown[2]), "EnemyDown");
}

TEST_F(SoundCallTest, PausedOrSilentAudioMarksTheCueMuted) {
    auto& rt = Start(true);
    rt.Frame();
    Audio::SetPaused(true);
    SoundCall::Play(&SoundCall::PauseSound);
    Audio::SetPaused(false);
    // The pause is lifted first, so that zero volume alone has to mute the next cue.
    Audio::SetVolume(0);
    SoundCall::Play(&SoundCall::WinSound);
    Audio::SetVolume(1);
    SoundCall::Play(&SoundCall::LoseSound);
    EXPECT_EQ(Cues(), (std::vector<std::string>{"PauseSound muted", "WinSound muted", "LoseSound"}));
}

// A front-end that plays sound hears each cue's clip with its volume, muted or not (it obeys the
// global pause and volume itself); the transcript line is the same with or without it.
TEST_F(SoundCallTest, AListeningFrontEndGetsEachCuesClip) {
    auto& rt = Start(true);
    rt.Frame();
    std::vector<std::pair<std::string, float>> heard;
    rt.oneShotPlayed = [&](std::string_view clip, float volume) { heard.emplace_back(clip, volume); };
    SoundCall::Play(&SoundCall::WinSound);
    Audio::SetPaused(true);
    SoundCall::Play(&SoundCall::LoseSound);
    Audio::SetPaused(false);
    // The front-end receives clip names from the scene, such as "win", while the transcript holds
    // field names, such as "WinSound".
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, float>>{{"win", 1.0f}, {"lose", 1.0f}}));
    EXPECT_EQ(Cues(), (std::vector<std::string>{"WinSound", "LoseSound muted"}));
}

TEST_F(SoundCallTest, TheCuePlayerThatStartedLastServes) {
    auto& rt = Start(true);
    rt.Frame();
    SoundCall* first = SoundCall::instance.get();
    ASSERT_NE(first, nullptr);
    // Surviving the scene load is what leaves the old player serving until the new one has
    // started.
    EXPECT_TRUE(first->gameObject().keepAcrossScenes());

    rt.LoadScene(1);
    EXPECT_EQ(SoundCall::instance.get(), first) << "the newcomer takes over only when it starts";
    rt.Frame();
    SoundCall* second = SoundCall::instance.get();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // One more frame is allowed for the replaced player to go before the players are counted.
    rt.Frame();
    EXPECT_EQ(FindObjectsOfType<SoundCall>().size(), 1u) << "the replaced player is dropped";

    rt.LoadScene(2);  // no cue player of its own
    rt.Frame();
    EXPECT_EQ(SoundCall::instance.get(), second);
    SoundCall::Play(&SoundCall::UnlockSound);
    EXPECT_EQ(Cues().back(), "UnlockSound");
}

TEST_F(SoundCallTest, NoCuePlayerOrAnEmptyListPlaysNothing) {
    auto& rt = Start(false);
    SoundCall::Play(&SoundCall::StartSound);
    // Without an AudioSource beside it and with no scene data, this player has no audio output and
    // its lists are empty.
    SoundCall* bare = CreateObject("Bare")->AddComponent<SoundCall>();
    rt.Frame();
    ASSERT_EQ(SoundCall::instance.get(), bare);
    EXPECT_EQ(bare->audios.get(), nullptr);
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    SoundCall::PlayRandom(&SoundCall::EnemyDown);
    bare->PlayCue("NoSuchCue");
    EXPECT_TRUE(Cues().empty());
    int logs = 0;
    // Each true condition adds 1, and rfind at position 0 tests for the prefix. The four lines
    // match the four failed requests: no player, two empty lists and one unknown name.
    for (auto& l : rt.transcript().lines()) logs += l.kind == "log" && l.detail.rfind("SoundCall: ", 0) == 0;
    EXPECT_EQ(logs, 4);
}

TEST_F(SoundCallTest, SoundKeepsTheMusicAcrossScenes) {
    auto& rt = Start(true);
    rt.Frame();
    GameObject* music = FindWithTag("sound");
    ASSERT_NE(music, nullptr);
    rt.LoadScene(2);
    // Quiet has no object with this tag, so the one found must have been carried over from First.
    EXPECT_EQ(FindWithTag("sound"), music);
}

}  // namespace
}  // namespace ws
