// The typewriter dialog: typing steps, taps, the hand-over between texts and re-activation.
#include "armory/AnimatedDailog.h"

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "armory/TextUnits.h"
#include "platform/SceneObjects.h"

namespace ws {
namespace {

// Checks a dialog that types its texts one character at a time, by two routes. The table test
// calls TypeStep and TextComplete directly through Play, so its results depend on the order of
// calls and not on time. The timed test runs frames and lets the dialog pace itself by its speed
// field, also across deactivation. Make has to come first in both, since it creates the label and
// dialog they use. The last test checks the counting and cutting in TextUnits on its own.
class AnimatedDailogTest : public test::EngineTest {
protected:
    AnimatedDailog* Make(std::vector<std::string> texts, bool active = true) {
        Start();
        GameObject* go = CreateObject("Dialog");
        if (!active) go->SetActive(false);
        label = CreateObject("Label")->AddComponent<Text>();
        dialog = go->AddComponent<AnimatedDailog>();
        dialog->textArea = label;
        dialog->Strings = std::move(texts);
        return dialog;
    }
    // Plays a script of 's' (one typing step) and 't' (a tap); returns the text after each step.
    std::vector<std::string> Play(const std::string& script) {
        // Holds one entry per 's'. A tap adds none, so its effect shows in the entry of the next
        // step: "sstsst" gives four entries for six calls.
        std::vector<std::string> shown;
        for (char c : script) {
            if (c == 's') {
                dialog->TypeStep();
                shown.push_back(label->text);
            } else {
                dialog->TextComplete();
            }
        }
        return shown;
    }
    Text* label = nullptr;
    AnimatedDailog* dialog = nullptr;
};

using Shown = std::vector<std::string>;

// The first step shows the empty prefix, so a text of n units is whole at step n + 1. In the
// hand-over row, step 3 shows "ab", step 4 clears it, step 5 types the empty prefix of "cd" and
// step 6 shows "c".
TEST_F(AnimatedDailogTest, StepsAndTaps) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        std::string script;
        Shown shown;
        int stringIndex;
        float speed;
    } cases[] = {
        {"single text types, then stays whole",
         {"abc"},
         "ssssss",
         {"", "a", "ab", "abc", "abc", "abc"},
         0,
         0.1f},
        {"tap mid-text shows it whole next", {"abcd"}, "sstsst", {"", "a", "abcd", "abcd"}, 0, 0.1f},
        {"tap with all but the last character shown", {"ab"}, "ssts", {"", "a", "ab"}, 0, 0.1f},
        {"hand-over keeps the whole text one step",
         {"ab", "cd"},
         "ssssssss",
         {"", "a", "ab", "", "", "c", "cd", "cd"},
         1,
         0.045f},
        {"tap on a whole text moves on, delay kept",
         {"ab", "cd"},
         "ssstss",
         {"", "a", "ab", "", "c"},
         1,
         0.1f},
        {"tap on the last whole text does nothing", {"ab"}, "ssstst", {"", "a", "ab", "ab"}, 0, 0.1f},
        {"16-bit units: a character outside the basic plane counts 2",
         {"\xC3\xA9\xF0\x9F\x98\x80"},
         "sssss",
         {"", "\xC3\xA9", "\xC3\xA9", "\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80"},
         0,
         0.1f},
        {"no texts: nothing happens", {}, "stst", {"", ""}, 0, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.texts);
        EXPECT_EQ(Play(c.script), c.shown);
        EXPECT_EQ(dialog->StringIndex, c.stringIndex);
        EXPECT_FLOAT_EQ(dialog->speed, c.speed);
        // Gives each row a fresh engine. The SetUp after the last row is matched by the TearDown
        // that the framework runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(AnimatedDailogTest, TypesOneCharacterPerDelayAndRestartsOnActivation) {
    Make({"hey", "you"});
    auto& rt = *rt_;
    dialog->speed = 0.1f;
    label->text = "stale";
    // Counts 60 frames to the second. The 0.5 rounds to the nearest frame, as the cast alone would
    // drop one when a product lands just under a whole number.
    auto runFor = [&](double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) rt.Frame();
    };
    runFor(0.05);
    EXPECT_EQ(label->text, "stale") << "nothing before the first delay";
    runFor(0.1);
    EXPECT_EQ(label->text, "");
    runFor(0.2);
    // 21 frames, or 0.35 s, have passed: the steps near 0.1, 0.2 and 0.3 s gave "", "h" and "he".
    // Checking halfway between steps leaves room for a frame of drift.
    EXPECT_EQ(label->text, "he");

    dialog->gameObject().SetActive(false);
    runFor(0.5);
    EXPECT_EQ(label->text, "he") << "a hidden dialog does not type";
    dialog->gameObject().SetActive(true);
    // Read before another frame runs, so activation itself has to rewind the index.
    EXPECT_EQ(dialog->characterIndex, 0);
    runFor(0.15);
    EXPECT_EQ(label->text, "") << "the current text starts over";
    runFor(0.3);
    EXPECT_EQ(label->text, "hey") << "whole for one step";
    EXPECT_EQ(dialog->StringIndex, 0);
    runFor(0.1);
    EXPECT_EQ(label->text, "") << "then handed over";
    EXPECT_EQ(dialog->StringIndex, 1);
    EXPECT_FLOAT_EQ(dialog->speed, 0.045f);

    // Re-activation keeps the text reached and the faster delay.
    dialog->gameObject().SetActive(false);
    dialog->gameObject().SetActive(true);
    EXPECT_EQ(dialog->StringIndex, 1);
    // Twelve frames have room for the four steps "", "y", "yo" and "you" at 0.045 s, but for two
    // at most at 0.1 s.
    runFor(0.05 * 4);
    EXPECT_EQ(label->text, "you");
}

TEST(TextUnits, LengthAndPrefix) {
    EXPECT_EQ(TextUnits::Length(""), 0);
    EXPECT_EQ(TextUnits::Length("abc"), 3);
    EXPECT_EQ(TextUnits::Length("\xC3\xA9t\xC3\xA9"), 3);  // été
    EXPECT_EQ(TextUnits::Length("\xF0\x9F\x98\x80"), 2);   // one emoji, a surrogate pair
    EXPECT_EQ(TextUnits::Length("\xE2\x82"), 2);           // a cut-off sequence: byte by byte
    // Two units are three bytes here, because é takes two bytes in UTF-8 but one 16-bit unit.
    EXPECT_EQ(TextUnits::Prefix("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");
    EXPECT_EQ(TextUnits::Prefix("abc", 10), "abc");
    EXPECT_EQ(TextUnits::Prefix("abc", -1), "");
    EXPECT_EQ(TextUnits::Prefix("\xE2\x82", 2), "\xE2\x82");
}

}  // namespace
}  // namespace ws
