#pragma once
// What the ad networks have on screen (platform/AdsOnScreen.h), drawn over the game and tapped
// by the player.
//
// A full-screen ad (interstitial, rewarded, rewarded interstitial, fallback) covers the window
// as a labelled TEST AD (network, format, unit) with its countdown and a close button; while it
// is up it takes every click, tap and key, so nothing reaches the game behind it. The close
// button (or Esc, the phone's back key) calls AdsOnScreen::Close, a tap elsewhere on the ad
// AdsOnScreen::Click. A rewarded interstitial pays when it is dismissed, so its close button
// only comes once its reward is earned: a player who closes it has watched it.
//
// Banners are drawn at their screen position in their size (density-independent pixels scaled
// like the interface) as labelled test banners; a tap on one is AdsOnScreen::Click and does not
// reach the widget under it.
#include <string>
#include <vector>

#include "desktop/FontAtlas.h"
#include "desktop/GlRenderer.h"
#include "desktop/PointerEvent.h"
#include "platform/AdsOnScreen.h"

namespace ws::desktop {

class AdSurfacePass {
public:
    AdSurfacePass(GlRenderer& r, FontAtlas& font) : r_(r), font_(font) {}

    // Where things go in a window of `width` x `height` pixels.
    // A banner of `w` x `h` dp at position 0 top, 1 bottom, 2 top-left, 3 top-right,
    // 4 bottom-left, 5 bottom-right, 6 centre.
    static Rect BannerRect(int position, int w, int h, float width, float height);
    // The full-screen ad's close button (top right).
    static Rect CloseRect(float width, float height);
    // Whether the close button of `item` can be pressed now.
    static bool Closable(const AdsOnScreen::Item& item);
    // The ad's label under "TEST AD": the network and the format.
    static std::string Title(const AdsOnScreen::Item& item);
    // The countdown line ("Reward in 4 s", "Ad ends in 2 s", ...).
    static std::string Countdown(const AdsOnScreen::Item& item);

    // Draws what is on screen now (over the interface) and keeps it for hit testing.
    void Draw(float width, float height);
    // A press or release of the pointer; true when the ad surfaces took it (the game must not
    // see it).
    bool Pointer(const PointerEvent& e);
    // A full-screen ad is up: it takes every click, tap and key, so nothing reaches the game.
    bool TakesAll() const { return full_.id != 0; }
    // The back key (Esc): closes the full-screen ad when its close button would.
    void Back();
    // Whether a full-screen ad is on screen now (it hides everything behind it).
    static bool FullScreenAdUp();
    // Whether the last drawn frame showed a full-screen ad.
    bool fullScreenShown() const { return full_.id != 0; }
    // The banners of the last drawn frame: ad id and rectangle.
    const std::vector<std::pair<int, Rect>>& banners() const { return banners_; }

private:
    enum class Part { None, Close, Body, Banner };
    struct Press {
        Part part = Part::None;
        int id = 0;
    };
    Press HitAt(Vec2 p) const;
    void DrawFullScreen(const AdsOnScreen::Item& item, float width, float height, float scale);
    void DrawBanner(const AdsOnScreen::Item& item, const Rect& r, float scale);

    GlRenderer& r_;
    FontAtlas& font_;
    AdsOnScreen::Item full_;  // id 0: none
    Rect close_;
    bool closable_ = false;
    std::vector<std::pair<int, Rect>> banners_;
    Press pressed_;
    long finger_ = 0;  // the pointer that pressed (0: the mouse)
    bool Down(Vec2 p, long finger);
    bool Up(Vec2 p, long finger);
};

}  // namespace ws::desktop
