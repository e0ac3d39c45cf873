/*
 * Draws test ads over the game and turns pointer input on them into close and click calls. Draw
 * rebuilds the banner rectangles and picks one full-screen ad from the AdsOnScreen list;
 * DrawFullScreen also stores where the close button lies and whether it works. Input is judged
 * against that stored layout, so it follows the last drawn frame. Down remembers a part and a
 * finger, and Up acts only when both match. While a full-screen ad is up, all pointer input is
 * consumed.
 */
#include "desktop/AdSurfacePass.h"

#include <algorithm>
#include <cmath>

namespace ws::desktop {

namespace {

using AdsOnScreen::Item;
using AdsOnScreen::Kind;

// Splits 0xRRGGBB into shares of 255: 0xf0b429 gives 240, 180 and 41, or about 0.94, 0.71 and
// 0.16.
Color Rgb(int hex, float a = 1) {
    return {float((hex >> 16) & 255) / 255.0f, float((hex >> 8) & 255) / 255.0f, float(hex & 255) / 255.0f,
            a};
}

const char* Format(Kind k) {
    switch (k) {
        case Kind::Interstitial:
            return "Interstitial";
        case Kind::Rewarded:
            return "Rewarded video";
        case Kind::RewardedInterstitial:
            return "Rewarded interstitial";
        case Kind::Fallback:
            return "Video";
        case Kind::Banner:
            return "Banner";
    }
    return "";
}

bool Rewarding(Kind k) { return k == Kind::Rewarded || k == Kind::RewardedInterstitial; }

int WholeSeconds(float s) { return int(std::ceil(std::max(0.0f, s) - 1e-3f)); }

}  // namespace

// The ad's size is in reference pixels and is scaled before placing: 320 wide at scale 2 on a 1280
// screen is 640, so position 3 starts at x = 640. Positions outside 0 to 5 are centred.
Rect AdSurfacePass::BannerRect(int position, int w, int h, float width, float height) {
    const float scale = RectTransform::CanvasScale(width, height);
    const float bw = float(w) * scale, bh = float(h) * scale;
    const float left = 0, centre = (width - bw) / 2, right = width - bw;
    const float top = 0, middle = (height - bh) / 2, bottom = height - bh;
    switch (position) {
        case 0:
            return {centre, top, bw, bh};
        case 1:
            return {centre, bottom, bw, bh};
        case 2:
            return {left, top, bw, bh};
        case 3:
            return {right, top, bw, bh};
        case 4:
            return {left, bottom, bw, bh};
        case 5:
            return {right, bottom, bw, bh};
        default:
            return {centre, middle, bw, bh};
    }
}

// At scale 1 on a 1280 wide screen the button starts at x = 1280 - 64 - 20 = 1196 and y = 20.
Rect AdSurfacePass::CloseRect(float width, float height) {
    const float scale = RectTransform::CanvasScale(width, height);
    const float side = 64 * scale, margin = 20 * scale;
    return {width - side - margin, margin, side, side};
}

bool AdSurfacePass::Closable(const Item& item) {
    // The rewarded interstitial pays at its dismissal whatever was watched: closed early it
    // would pay for nothing, so it closes once its reward is earned.
    return item.kind != Kind::RewardedInterstitial || item.rewardEarned;
}

std::string AdSurfacePass::Title(const Item& item) {
    return std::string(item.kind == Kind::Fallback ? "Fallback network" : "Primary network") + " - " +
           Format(item.kind);
}

// An earned reward is checked before the seconds, so the text changes at once even if time is left
// on the ad.
std::string AdSurfacePass::Countdown(const Item& item) {
    const int s = WholeSeconds(item.secondsLeft);
    if (Rewarding(item.kind)) {
        if (item.rewardEarned) return "Reward earned - close the ad to collect it";
        if (item.kind == Kind::RewardedInterstitial) return "Reward in " + std::to_string(s) + " s";
        return "Reward in " + std::to_string(s) + " s (closing now gives no reward)";
    }
    if (item.kind == Kind::Fallback && item.rewardEarned) return "Ad finished - close it to go on";
    if (s == 0) return "Ad finished - close it to go on";
    return "Ad ends in " + std::to_string(s) + " s";
}

// Asks the live list rather than full_, so a new ad counts before it has been drawn.
bool AdSurfacePass::FullScreenAdUp() {
    for (const Item& it : AdsOnScreen::List())
        if (it.kind != Kind::Banner) return true;
    return false;
}

void AdSurfacePass::Draw(float width, float height) {
    // Both are rebuilt on each draw, so an ad that has left the list can no longer be hit.
    full_ = {};
    banners_.clear();
    const float scale = RectTransform::CanvasScale(width, height);
    for (const Item& it : AdsOnScreen::List()) {
        if (it.kind == Kind::Banner) {
            Rect r = BannerRect(it.position, it.width, it.height, width, height);
            DrawBanner(it, r, scale);
            banners_.push_back({it.id, r});
        } else if (full_.id == 0) {
            // The first full-screen ad in the list wins and later ones wait. An id of 0 means none
            // here, so ads need ids other than 0.
            full_ = it;
        }
    }
    // The full-screen ad over everything, banners included, as on a phone.
    if (full_.id) DrawFullScreen(full_, width, height, scale);
    r_.FlushQuads();
}

void AdSurfacePass::DrawBanner(const Item& item, const Rect& r, float scale) {
    const bool medium = item.height > 100;
    r_.Quad(r, Rgb(0xffffff));
    const float edge = std::max(1.0f, 2 * scale);
    // The inset quad leaves the white one beneath visible as a border at least one pixel wide.
    r_.Quad({r.x + edge, r.y + edge, r.w - 2 * edge, r.h - 2 * edge}, Rgb(medium ? 0x2f6d4f : 0x2f4f6d));
    const float px = (medium ? 20 : 15) * scale;
    Rect label{r.x + 8 * scale, r.y + 4 * scale, r.w - 16 * scale, r.h - 8 * scale};
    std::string text =
        std::string("TEST AD  ") + (medium ? "Medium banner 300x250" : "Banner 320x50") + "\n" + item.unit;
    font_.Draw(r_, text, label, px, true, 1, 1, Rgb(0xffffff));
}

void AdSurfacePass::DrawFullScreen(const Item& item, float width, float height, float scale) {
    const bool fallback = item.kind == Kind::Fallback;
    r_.Quad({0, 0, width, height}, Rgb(fallback ? 0x3b2350 : 0x14365c));
    // A bright frame so it never reads as one of the game's own screens.
    const float edge = 10 * scale;
    const Color frame = Rgb(0xf0b429);
    r_.Quad({0, 0, width, edge}, frame);
    r_.Quad({0, height - edge, width, edge}, frame);
    r_.Quad({0, 0, edge, height}, frame);
    r_.Quad({width - edge, 0, edge, height}, frame);

    const Color white = Rgb(0xffffff), soft = Rgb(0xd8e2ee);
    font_.Draw(r_, "TEST AD", {0, height * 0.14f, width, 110 * scale}, 96 * scale, true, 1, 1, frame);
    font_.Draw(r_, Title(item), {0, height * 0.14f + 120 * scale, width, 50 * scale}, 30 * scale, true, 1, 1,
               white);
    font_.Draw(r_, "unit " + item.unit, {0, height * 0.14f + 170 * scale, width, 40 * scale}, 24 * scale,
               false, 1, 1, soft);

    // The countdown: a bar that empties, and its words.
    const float barW = std::min(width * 0.6f, 640 * scale), barH = 14 * scale;
    const Rect bar{(width - barW) / 2, height * 0.62f, barW, barH};
    // The scale is never below 5 seconds: 12 s left gives 12/12, a full bar, and 2 s left gives
    // 2/5 = 0.4. It also keeps the division away from zero.
    const float total = std::max(item.secondsLeft, 5.0f);
    const float left = (Rewarding(item.kind) && item.rewardEarned) ? 0 : item.secondsLeft / total;
    r_.Quad(bar, Rgb(0x000000, 0.45f), QuadStyle::Fill, barH / 2);
    r_.Quad({bar.x, bar.y, bar.w * std::clamp(left, 0.0f, 1.0f), bar.h}, frame, QuadStyle::Fill, barH / 2);
    font_.Draw(r_, Countdown(item), {0, bar.y + 24 * scale, width, 40 * scale}, 26 * scale, false, 1, 1,
               white);
    font_.Draw(r_, "Tap the ad to open its page", {0, height * 0.84f, width, 36 * scale}, 20 * scale, false,
               1, 1, soft);

    // Stored for HitAt, Up and Back, so the button reacts exactly where and as it was last drawn.
    close_ = CloseRect(width, height);
    closable_ = Closable(item);
    r_.Quad(close_, closable_ ? Rgb(0xffffff) : Rgb(0x7a8696), QuadStyle::Disc);
    // A 12 percent inset leaves the lighter disc showing as a ring around the dark one.
    const float in = close_.w * 0.12f;
    r_.Quad({close_.x + in, close_.y + in, close_.w - 2 * in, close_.h - 2 * in}, Rgb(0x101418),
            QuadStyle::Disc);
    // The cross, or the seconds until it may be closed.
    std::string mark = closable_ ? "X" : std::to_string(WholeSeconds(item.secondsLeft));
    font_.Draw(r_, mark, close_, close_.h * 0.5f, true, 1, 1, closable_ ? white : soft);
}

// The close button lies inside the ad's body, so it is tested first. With a full-screen ad up, the
// banners below are not reached.
AdSurfacePass::Press AdSurfacePass::HitAt(Vec2 p) const {
    if (full_.id) {
        if (close_.Contains(p)) return {Part::Close, full_.id};
        return {Part::Body, full_.id};
    }
    // Runs backwards through the drawing order, so where banners overlap the one on top takes the
    // press.
    for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
        if (it->second.Contains(p)) return {Part::Banner, it->first};
    return {};
}

bool AdSurfacePass::Down(Vec2 p, long finger) {
    Press hit = HitAt(p);
    if (hit.part == Part::None) return false;
    // Only one press is kept: a second finger landing on an ad replaces the first, whose release
    // then triggers nothing.
    pressed_ = hit;
    finger_ = finger;
    return true;
}

bool AdSurfacePass::Up(Vec2 p, long finger) {
    Press hit = HitAt(p);
    Press was = pressed_;
    // A release with no matching press goes on to the game, unless a full-screen ad is up.
    if (was.part == Part::None || finger != finger_) return full_.id != 0;
    pressed_ = {};
    // A tap is a press and a release on the same part, as on a phone.
    if (hit.part == was.part && hit.id == was.id) {
        if (was.part == Part::Close) {
            // Before the ad may be closed, a tap here is consumed without effect.
            if (closable_) AdsOnScreen::Close(was.id);
        } else {
            AdsOnScreen::Click(was.id);
        }
    }
    return true;
}

bool AdSurfacePass::Pointer(const PointerEvent& e) {
    switch (e.phase) {
        case PointerEvent::Phase::Down:
            return Down(e.at, e.id) || full_.id != 0;
        case PointerEvent::Phase::Up:
            return Up(e.at, e.id);
        case PointerEvent::Phase::Move:
            break;
    }
    return full_.id != 0;
}

// Follows the same rule as the close button, so the back action cannot skip a rewarded
// interstitial before its reward is earned.
void AdSurfacePass::Back() {
    if (full_.id && closable_) AdsOnScreen::Close(full_.id);
}

}  // namespace ws::desktop
