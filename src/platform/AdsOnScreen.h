#pragma once
// What the simulated ad networks have on screen, for a front-end to draw, and the viewer's taps.
// Main loop only. Headless, nobody taps: the networks' viewer setting decides what a viewer
// does with each shown ad.
//
//   for (const AdsOnScreen::Item& it : AdsOnScreen::List()) draw(it);
//   AdsOnScreen::Close(it.id);   // the viewer pressed the close button
#include <optional>
#include <string>
#include <vector>

namespace ws::AdsOnScreen {

enum class Kind { Interstitial, Rewarded, RewardedInterstitial, Banner, Fallback };

struct Item {
    int id = 0;
    Kind kind = Kind::Banner;
    std::string unit;  // the ad unit or placement id
    // Banners only: screen position (0 top, 1 bottom, 2 top-left, 3 top-right, 4 bottom-left,
    // 5 bottom-right, 6 centre) and size in density-independent pixels (320x50 or 300x250).
    // Full-screen ads cover the screen.
    int position = 0;
    int width = 0, height = 0;
    // Full-screen ads: seconds until the viewer setting closes it (0 for banners), and whether
    // a rewarded ad has paid its reward yet.
    float secondsLeft = 0;
    bool rewardEarned = false;
};

// Full-screen ads first (at most one), then visible banners that have an ad.
std::vector<Item> List();
// The full-screen ad on screen, if one is (List()'s first), without listing the banners.
std::optional<Item> FullScreen();
// The viewer closes a full-screen ad now (a rewarded one not yet earned pays nothing).
void Close(int id);
// The viewer taps an ad: a banner opens its page (and comes back a second later).
void Click(int id);

}  // namespace ws::AdsOnScreen
