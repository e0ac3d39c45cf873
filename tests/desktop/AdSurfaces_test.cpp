// The ads on screen in the game window, under Xvfb with Mesa's software renderer: a shown
// interstitial covers the menu with its close button, a click on its body opens its page and
// does not reach the Play button behind it, a finger's tap on the close button closes it and the menu
// is back. Coarse picture checks: drivers differ in the last bits.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/AdSurfacePass.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const uint8_t* At(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
    bool Near(int x, int y, int rgb, int tolerance) const {
        const uint8_t* p = At(x, y);
        return std::abs(p[0] - ((rgb >> 16) & 255)) + std::abs(p[1] - ((rgb >> 8) & 255)) +
                   std::abs(p[2] - (rgb & 255)) <=
               tolerance;
    }
    // The share of a grid of samples over `r` for which `f` holds.
    template <class F>
    float Share(const Rect& r, F f) const {
        int n = 0, yes = 0;
        for (int y = int(r.y); y < int(r.y + r.h); y += 3)
            for (int x = int(r.x); x < int(r.x + r.w); x += 3, ++n) yes += f(x, y) ? 1 : 0;
        return n ? float(yes) / float(n) : 0;
    }
};

Picture Load(const fs::path& file) {
    Picture p;
    int n = 0;
    uint8_t* data = stbi_load(file.string().c_str(), &p.w, &p.h, &n, 4);
    if (!data) return p;
    p.px.assign(data, data + size_t(p.w) * size_t(p.h) * 4);
    stbi_image_free(data);
    return p;
}

constexpr int kAdBackground = 0x14365c;  // the primary network's full-screen ad
constexpr int kPlayGreen = 0x3bc864;     // the menu's Play button

TEST(AdSurfaces, InterstitialCoversTheWindowAndClosesWithAClick) {
    if (kSanitized) GTEST_SKIP() << "the software renderer is not built with the sanitizers";
    const Rect close = desktop::AdSurfacePass::CloseRect(1280, 720);
    fs::path dir = test::MakeTempDir("adsurface");
    const std::string d = dir.string();
    // The menu's Play button sits at the centre, under the ad's body.
    test::WriteFile(dir / "ad.scn",
                    "until-scene MainMenu 10\n"
                    "advance 1\n"
                    "ads viewer person 5\n"
                    "frames 2\n"
                    "screenshot " +
                        d +
                        "/menu.png\n"
                        "call Handler.ShowInterstitialAd\n"
                        "frames 2\n"
                        "screenshot " +
                        d +
                        "/ad.png\n"
                        "mouse-click-at 640 320\n"
                        "frames 1\n"
                        "expect-line ad \"click Intersitial_High_Ecpm tst-int-h\"\n"
                        "advance 8\n"
                        "expect-no-line ad \"close Intersitial_High_Ecpm tst-int-h\"\n"
                        "finger-tap-at " +
                        std::to_string(int(close.Center().x)) + " " + std::to_string(int(close.Center().y)) +
                        "\n"
                        "frames 1\n"
                        "expect-line ad \"close Intersitial_High_Ecpm tst-int-h\"\n"
                        "frames 1\n"
                        "screenshot " +
                        d + "/after.png\n");
    std::string cmd = "xvfb-run -a -s '-screen 0 1280x720x24' " + std::string(WS_BIN) + " --scenario " + d +
                      "/ad.scn --data-dir " + d + "/data --transcript " + d + "/transcript.txt >" + d +
                      "/out.txt 2>&1";
    int status = std::system(cmd.c_str());
    std::string out = test::ReadAll(dir / "out.txt"), transcript = test::ReadAll(dir / "transcript.txt");
    Picture menu = Load(dir / "menu.png"), ad = Load(dir / "ad.png"), after = Load(dir / "after.png");
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    ASSERT_EQ(ad.w, 1280);
    ASSERT_EQ(ad.h, 720);

    const Rect screen{0, 0, 1280, 720}, play{560, 290, 160, 60};
    auto adBackground = [](const Picture& p) {
        return [&p](int x, int y) { return p.Near(x, y, kAdBackground, 40); };
    };
    auto green = [](const Picture& p) { return [&p](int x, int y) { return p.Near(x, y, kPlayGreen, 60); }; };
    EXPECT_GT(menu.Share(play, green(menu)), 0.3f) << "the menu's Play button is where the test clicks";
    EXPECT_GT(ad.Share(screen, adBackground(ad)), 0.7f) << "the ad covers the window";
    EXPECT_EQ(ad.Share(play, green(ad)), 0.0f) << "nothing of the menu shows through";
    // The close button: a light ring round a dark disc with its cross.
    EXPECT_GT(ad.Share(close, [&](int x, int y) { return ad.Near(x, y, 0xffffff, 60); }), 0.1f);
    EXPECT_GT(ad.Share(close, [&](int x, int y) { return ad.Near(x, y, 0x101418, 40); }), 0.2f);
    EXPECT_LT(after.Share(screen, adBackground(after)), 0.05f) << "closed, the ad is gone";
    EXPECT_GT(after.Share(play, green(after)), 0.3f);
    // The click on the ad did not press Play behind it.
    EXPECT_EQ(transcript.find("scene LevelSelection"), std::string::npos) << transcript;
}

}  // namespace
}  // namespace ws
