// Interface layout: anchors, pivot, position and size on the reference canvas, scaled to a window.
#include "platform/RectTransform.h"

#include <gtest/gtest.h>

#include "platform/Color.h"

namespace ws {
namespace {

// Checks the placing arithmetic from a table: each row becomes a test of its own, which copies the
// row into a RectTransform, places it in one fixed parent and compares position and size within a
// thousandth. Two plain tests then cover the scale chosen for a window size and the reading of hex
// colours. The tests share no state.
struct PlaceCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    float scale;
    Rect expected;
};

class Place : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Place, InsideTheParent) {
    const PlaceCase& c = GetParam();
    RectTransform r;
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.position = c.position;
    r.size = c.size;
    // The parent starts at (100, 50), not at the origin, so a result that forgets the parent's
    // offset fails.
    Rect got = r.Place({100, 50, 800, 400}, c.scale);
    EXPECT_NEAR(got.x, c.expected.x, 1e-3) << c.what;
    EXPECT_NEAR(got.y, c.expected.y, 1e-3) << c.what;
    EXPECT_NEAR(got.w, c.expected.w, 1e-3) << c.what;
    EXPECT_NEAR(got.h, c.expected.h, 1e-3) << c.what;
}

// Size is added to the span between the anchors. In the margins row the width is 800 - 30 = 770,
// the middle 500 moves by 5 to 505, and the pivot takes off 385, giving x = 120.
INSTANTIATE_TEST_SUITE_P(
    Cases, Place,
    ::testing::Values(
        PlaceCase{"default fills the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}, 1, {100, 50, 800, 400}},
        PlaceCase{"stretched with margins",
                  {0, 0},
                  {1, 1},
                  {0.5f, 0.5f},
                  {5, -5},
                  {-30, -20},
                  1,
                  {120, 55, 770, 380}},
        PlaceCase{"pinned to the centre",
                  {0.5f, 0.5f},
                  {0.5f, 0.5f},
                  {0.5f, 0.5f},
                  {0, -40},
                  {200, 60},
                  1,
                  {400, 180, 200, 60}},
        PlaceCase{"pinned top right, pivot on its corner",
                  {1, 0},
                  {1, 0},
                  {1, 0},
                  {-20, 10},
                  {100, 30},
                  1,
                  {780, 60, 100, 30}},
        PlaceCase{
            "reference pixels scale", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {100, 50}, 2, {120, 330, 200, 100}},
        PlaceCase{"stretched along one axis only",
                  {0, 0.5f},
                  {1, 0.5f},
                  {0.5f, 0.5f},
                  {},
                  {0, 40},
                  1,
                  {100, 230, 800, 40}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so spaces and
        // commas are replaced. The results must stay distinct between rows.
        std::string n = info.param.what;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(CanvasScale, FollowsTheWindowAndKeepsTheReference) {
    EXPECT_FLOAT_EQ(RectTransform::CanvasScale(1280, 720), 1.0f);
    EXPECT_FLOAT_EQ(RectTransform::CanvasScale(2560, 1440), 2.0f);
    // A wider window: between the width and height ratios, so nothing leaves the screen's height.
    float s = RectTransform::CanvasScale(2560, 720);
    EXPECT_GT(s, 1.0f);
    EXPECT_LT(s, 2.0f);
}

TEST(ColorParse, HexFormsOnly) {
    auto c = Color::Parse("#FF800040");
    ASSERT_TRUE(c);
    EXPECT_FLOAT_EQ(c->r, 1.0f);
    // Hex 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(c->g, 0.502f, 1e-3);
    EXPECT_FLOAT_EQ(c->b, 0.0f);
    EXPECT_NEAR(c->a, 0.251f, 1e-3);
    // Six digits carry no alpha, which then reads as opaque.
    EXPECT_FLOAT_EQ(Color::Parse("#ffffff")->a, 1.0f);
    for (const char* bad : {"", "#", "FFFFFF", "#FFFFF", "#GGGGGG", "#FFFFFFF", "#FFFFFFFFF"})
        EXPECT_FALSE(Color::Parse(bad)) << bad;
}

}  // namespace
}  // namespace ws
