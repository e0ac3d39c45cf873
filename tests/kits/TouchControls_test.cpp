// The touch rig: button edges, taps shorter than a frame, several sources, smoothing, and names
// the rig does not offer.
#include "kits/TouchControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine/EngineFixture.h"
#include "platform/NameMap.h"
#include "platform/TouchInput.h"

namespace ws {
namespace {

class TouchControlsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Start();
    }
    kits::TouchControls& Rig() { return kits::TouchControls::Current(); }
    struct Read {
        bool held, pressed, released;
        bool operator==(const Read&) const = default;
    };
    Read Fire() {
        return {TouchInput::GetButton("Fire"), TouchInput::GetButtonDown("Fire"),
                TouchInput::GetButtonUp("Fire")};
    }
};

// Holds one button and drives one axis, as a keyboard or gamepad would.
class FakeSource : public kits::TouchSource {
public:
    bool fire = false;
    float moveX = 0;
    bool Button(std::string_view n) const override { return n == "Fire" && fire; }
    float Axis(std::string_view n) const override { return n == "Joystick Move X" ? moveX : 0; }
};

TEST_F(TouchControlsTest, ButtonsReportHeldPressedAndReleasedPerFrame) {
    Rig().screen().Press("Fire");
    EXPECT_EQ(Fire(), (Read{false, false, false}));  // sampled at the start of the next frame
    rt_->Frame();
    EXPECT_EQ(Fire(), (Read{true, true, false}));
    rt_->Frame();
    EXPECT_EQ(Fire(), (Read{true, false, false}));
    Rig().screen().Release("Fire");
    rt_->Frame();
    EXPECT_EQ(Fire(), (Read{false, false, true}));
    rt_->Frame();
    EXPECT_EQ(Fire(), (Read{false, false, false}));
}

TEST_F(TouchControlsTest, ATapShorterThanAFrameStillCounts) {
    Rig().screen().Press("Fire");
    Rig().screen().Release("Fire");
    rt_->Frame();
    EXPECT_EQ(Fire(), (Read{true, true, false}));
    rt_->Frame();
    EXPECT_EQ(Fire(), (Read{false, false, true}));
}

TEST_F(TouchControlsTest, SourcesCombine) {
    auto pad = std::make_shared<FakeSource>();
    Rig().AddSource(pad);
    pad->fire = true;
    rt_->Frame();
    EXPECT_EQ(Fire(), (Read{true, true, false}));
    Rig().screen().Press("Fire");  // a second finger on a held button: no new press
    pad->fire = false;
    rt_->Frame();
    EXPECT_EQ(Fire(), (Read{true, false, false}));

    pad->moveX = 0.5f;
    Rig().screen().SetAxis("Joystick Move X", 0.25f);
    rt_->Frame();
    EXPECT_FLOAT_EQ(TouchInput::GetAxisRaw("Joystick Move X"), 0.75f);
    EXPECT_FLOAT_EQ(TouchInput::GetAxis("Joystick Move X"), 0.75f);

    Rig().RemoveSource(pad.get());
    rt_->Frame();
    EXPECT_FLOAT_EQ(TouchInput::GetAxis("Joystick Move X"), 0.25f);
}

// A source that says it is idle is not asked about each name, and reads as nothing held: the
// release it comes back to still shows as an edge, and a source that wakes up is asked again.
TEST_F(TouchControlsTest, AnIdleSourceIsNotAskedAndReadsAsLetGo) {
    struct Counting : FakeSource {
        mutable int asked = 0;
        bool Button(std::string_view n) const override { return ++asked, FakeSource::Button(n); }
        bool Idle() const override { return !fire && moveX == 0; }
    };
    auto pad = std::make_shared<Counting>();
    Rig().AddSource(pad);
    rt_->Frame();
    EXPECT_EQ(pad->asked, 0);
    pad->fire = true;
    pad->moveX = -0.5f;
    rt_->Frame();
    EXPECT_GT(pad->asked, 0);
    EXPECT_EQ(Fire(), (Read{true, true, false}));
    EXPECT_FLOAT_EQ(TouchInput::GetAxisRaw("Joystick Move X"), -0.5f);
    pad->fire = false;
    pad->moveX = 0;
    pad->asked = 0;
    rt_->Frame();
    EXPECT_EQ(pad->asked, 0);
    EXPECT_EQ(Fire(), (Read{false, false, true}));
    EXPECT_EQ(TouchInput::GetAxisRaw("Joystick Move X"), 0.0f);
    // The on-screen controls are idle again once every finger is up and every stick let go.
    Rig().screen().Press("Fire");
    Rig().screen().Release("Fire");  // a tap within the frame
    rt_->Frame();
    EXPECT_EQ(Fire(), (Read{true, true, false}));
    rt_->Frame();
    EXPECT_EQ(Fire(), (Read{false, false, true}));
}

TEST_F(TouchControlsTest, NamesTheRigDoesNotOfferReadAsIdle) {
    Rig().screen().Press("Teleport");
    Rig().screen().SetAxis("Joystick Fly", 1);
    rt_->Frame();
    EXPECT_FALSE(TouchInput::GetButton("Teleport"));
    EXPECT_FALSE(TouchInput::GetButtonDown("Teleport"));
    EXPECT_EQ(TouchInput::GetAxis("Joystick Fly"), 0.0f);
    EXPECT_EQ(TouchInput::GetAxisRaw("Joystick Fly"), 0.0f);
    // Offered later, it reads.
    Rig().OfferButton("Teleport");
    rt_->Frame();
    EXPECT_TRUE(TouchInput::GetButton("Teleport"));
}

TEST_F(TouchControlsTest, SmoothedAxisFollowsAtItsSensitivity) {
    Rig().OfferAxis("Keys X", 3);  // units per second
    struct KeySource : kits::TouchSource {
        float v = 0;
        bool Button(std::string_view) const override { return false; }
        float Axis(std::string_view n) const override { return n == "Keys X" ? v : 0; }
    };
    auto src = std::make_shared<KeySource>();
    Rig().AddSource(src);
    src->v = 1;
    std::vector<float> smooth;
    for (int i = 0; i < 25; ++i) {
        rt_->Frame();
        smooth.push_back(TouchInput::GetAxis("Keys X"));
        EXPECT_EQ(TouchInput::GetAxisRaw("Keys X"), 1.0f);
    }
    EXPECT_NEAR(smooth[0], 0.05f, 1e-5f);
    EXPECT_NEAR(smooth[9], 0.5f, 1e-5f);
    EXPECT_EQ(smooth[24], 1.0f);
}

TEST_F(TouchControlsTest, CursorCanBeHidden) {
    EXPECT_FALSE(TouchInput::cursorHidden());
    TouchInput::SetCursorHidden(true);
    EXPECT_TRUE(TouchInput::cursorHidden());
}

TEST_F(TouchControlsTest, EachRunHasItsOwnRig) {
    Rig().screen().Press("Fire");
    rt_->Frame();
    rt_.reset();
    Start();
    rt_->Frame();
    EXPECT_FALSE(TouchInput::GetButton("Fire"));
}

// Reads through a name fixed in the code find it once per rig: they follow the rig's state, a new
// run's rig, and a name the rig offers only later.
TEST_F(TouchControlsTest, FixedNameReadsAgreeWithReadsByName) {
    auto same = [] {
        EXPECT_EQ(TouchInput::GetButton<"Fire">(), TouchInput::GetButton("Fire"));
        EXPECT_EQ(TouchInput::GetButtonDown<"Fire">(), TouchInput::GetButtonDown("Fire"));
        EXPECT_EQ(TouchInput::GetButtonUp<"Fire">(), TouchInput::GetButtonUp("Fire"));
        EXPECT_EQ(TouchInput::GetAxis<"Joystick Move X">(), TouchInput::GetAxis("Joystick Move X"));
        EXPECT_EQ(TouchInput::GetAxisRaw<"Joystick Move X">(), TouchInput::GetAxisRaw("Joystick Move X"));
        EXPECT_EQ(TouchInput::GetButton<"Late Button">(), TouchInput::GetButton("Late Button"));
    };
    Rig().screen().Press("Fire");
    Rig().screen().SetAxis("Joystick Move X", 0.5f);
    rt_->Frame();
    EXPECT_TRUE(TouchInput::GetButtonDown<"Fire">());
    EXPECT_EQ(TouchInput::GetAxis<"Joystick Move X">(), 0.5f);
    same();
    Rig().screen().Release("Fire");
    rt_->Frame();
    EXPECT_TRUE(TouchInput::GetButtonUp<"Fire">());
    same();
    EXPECT_FALSE(TouchInput::GetButton<"Late Button">());
    Rig().OfferButton("Late Button");
    Rig().screen().Press("Late Button");
    rt_->Frame();
    EXPECT_TRUE(TouchInput::GetButton<"Late Button">()) << "offered after the first read";
    same();
    // A new run has a new rig: nothing found in the old one is used.
    rt_.reset();
    Start();
    rt_->Frame();
    EXPECT_FALSE(TouchInput::GetButton<"Late Button">());
    EXPECT_FALSE(TouchInput::GetButton<"Fire">());
    same();
}

// The rig's name table: names that share their length and first and last eight bytes (one hash),
// short names, growth past its first table, and names it never had.
TEST(FlatNameMapTest, FindsEveryNameItHoldsAndNoOther) {
    FlatNameMap<int> m;
    std::vector<std::string> names = {"Fire", "", "X", "Select Weapon 1", "Select Weapon 2",
                                      "Select-Weapon 1", "Select Wxapon 1", "Lean Left", "Lean Right",
                                      // only the ninth byte differs: the same hash
                                      "ABCDEFGH1IJKLMNOP", "ABCDEFGH2IJKLMNOP"};
    for (int i = 0; i < 40; ++i) names.push_back("Button " + std::to_string(i));
    for (size_t i = 0; i < names.size(); ++i) m[names[i]] = int(i) + 1;
    EXPECT_EQ(m.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const int* v = m.find(names[i]);
        ASSERT_TRUE(v) << names[i];
        EXPECT_EQ(*v, int(i) + 1) << names[i];
    }
    for (std::string_view missing :
         {"fire", "Fire ", "Select Weapon 3", "Select Wxapon 2", "Button 40", "Lean", "ABCDEFGH3IJKLMNOP"})
        EXPECT_FALSE(m.contains(missing)) << missing;
    m["Fire"] = 99;  // an existing name keeps its entry
    EXPECT_EQ(m.size(), names.size());
    EXPECT_EQ(*m.find("Fire"), 99);
    EXPECT_EQ(m.begin()->first, "Fire");  // in the order they came
}

}  // namespace
}  // namespace ws
