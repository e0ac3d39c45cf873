/*
 * Runs the ad networks inside a bare runtime and checks the order of their reports, the list of
 * ads on screen and the reading of ad settings. Play carries out one whole run for a seed and
 * returns an Outcome, so that runs can be compared. Ad callbacks arrive on network threads and
 * pass through RunOnMainLoop, and the order in which the main loop handles them is what must
 * repeat. A Runtime is built before AdNetworks::Current() is used, and fill rules are set before
 * the ads load. The settings tests need no runtime: the apply and load functions return an empty
 * string on success and a message on refusal.
 */
#include "sdk/AdNetworks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "engine/Runtime.h"
#include "platform/AdsOnScreen.h"
#include "platform/MobileAds.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

// What one run leaves behind. The first two lists are compared between runs; the other two members
// show which threads the callbacks came on.
struct Outcome {
    std::vector<std::string> handled;  // in the order the main loop ran them
    std::vector<std::string> lines;    // `ad` transcript lines
    // Written by several threads at once, so Play fills this and onMainThread under its mutex.
    std::set<std::thread::id> threads;
    bool onMainThread = false;
};

// 500 interstitials load with a 50% fill and jittered latency; those that fill are shown and
// the viewer closes them: about 1,000 reports from the network threads.
Outcome Play(uint64_t seed) {
    auto dir = test::MakeTempDir("adnet");
    Outcome run;
    {
        engine::RuntimeConfig cfg = test::BareConfig(dir);
        cfg.seed = seed;
        engine::Runtime rt(cfg);
        sdk::AdNetworks& net = sdk::AdNetworks::Current();
        auto& s = net.settings();
        s.jitter = 0.5;
        s.viewer = {sdk::ViewerRule::Action::Close, 2};
        const auto main = std::this_thread::get_id();
        std::mutex m;
        std::vector<std::shared_ptr<MobileAds::InterstitialAd>> ads;
        for (int i = 0; i < 500; ++i) {
            std::string unit = "u" + std::to_string(i);
            // Each ad has its own unit name and its own rule, so its reports can be told apart
            // later. With no id function given, the name is used as it stands.
            EXPECT_TRUE(sdk::ApplyAdsSetting(s, {"fill", unit, "0.5"}, nullptr).empty()) << unit;
            auto ad = std::make_shared<MobileAds::InterstitialAd>(unit);
            // The callbacks outlive this pass of the loop, so unit is copied into them, while run
            // and m are shared by reference.
            auto note = [&run, &m, main, unit](const char* what) {
                return [&run, &m, main, unit, what] {
                    {
                        // The lock covers only the thread record and is released before the report
                        // is posted to the main loop.
                        std::lock_guard l(m);
                        run.threads.insert(std::this_thread::get_id());
                        if (std::this_thread::get_id() == main) run.onMainThread = true;
                    }
                    // The list is appended to on the main loop alone, so it needs no lock, and its
                    // order is the order of handling.
                    MobileAds::RunOnMainLoop(
                        [&run, unit, what] { run.handled.push_back(std::string(what) + " " + unit); });
                };
            };
            ad->AddOnAdLoaded(note("loaded"));
            // This event passes an error, which is dropped so that the same kind of note serves
            // all four events.
            ad->AddOnAdFailedToLoad([f = note("failed")](MobileAds::AdError) { f(); });
            ad->AddOnAdOpening(note("open"));
            ad->AddOnAdClosed(note("closed"));
            // Loading starts only after every callback is in place, so no report can come too
            // early to be noted.
            ad->LoadAd({});
            // Keeps the ad alive past this pass, since it is shown only after the loads have
            // reported.
            ads.push_back(ad);
        }
        for (int f = 0; f < 120; ++f) rt.Frame();  // 2 s: every load has reported
        // Ads without a fill are passed over, so "failed" stays their only report.
        for (auto& ad : ads)
            if (ad->IsLoaded()) ad->Show();
        for (int f = 0; f < 240; ++f) rt.Frame();
        // The callbacks refer to locals of this function, so no report may still be on its way
        // when the block ends.
        EXPECT_EQ(net.pending(), 0u);
        for (const auto& l : rt.transcript().lines())
            if (l.kind == "ad") run.lines.push_back(l.detail);
    }
    // The block above has ended the runtime by now, so its directory is no longer in use.
    std::filesystem::remove_all(dir);
    return run;
}

TEST(AdNetworks, ReportsFromTheNetworkThreadsAreHandledInTheSameOrderForTheSameSeed) {
    Outcome a = Play(7);
    Outcome b = Play(7);
    Outcome c = Play(8);
    // With n ads filled there are 3n + (500 - n) reports: 250 fills give 1,000, and more than 900
    // needs over 200 fills.
    ASSERT_GT(a.handled.size(), 900u);
    EXPECT_EQ(a.handled, b.handled);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_NE(a.handled, c.handled);  // the seed decides fills and timing
    EXPECT_FALSE(a.onMainThread);
    // With a single reporting thread, an equal order would prove little.
    EXPECT_GE(a.threads.size(), 2u);
    // Every load reported once; every shown ad opened and closed once, in that order.
    std::map<std::string, std::vector<std::string>> per;
    for (const auto& h : a.handled) {
        auto sp = h.find(' ');
        // An entry such as "loaded u17" is split at its space and files "loaded" under "u17",
        // keeping the order of handling.
        per[h.substr(sp + 1)].push_back(h.substr(0, sp));
    }
    ASSERT_EQ(per.size(), 500u);
    // Whole sequences are compared, so a report that is missing, doubled or out of order fails.
    for (const auto& [unit, seq] : per) {
        if (seq[0] == "failed")
            EXPECT_EQ(seq, std::vector<std::string>{"failed"}) << unit;
        else
            EXPECT_EQ(seq, (std::vector<std::string>{"loaded", "open", "closed"})) << unit;
    }
}

// The full-screen ad alone is what List() shows first; banners on screen do not count.
TEST(AdNetworks, FullScreenIsTheListsFullScreenAdAndNoBanner) {
    auto dir = test::MakeTempDir("adnet");
    {
        engine::Runtime rt(test::BareConfig(dir));
        auto& s = sdk::AdNetworks::Current().settings();
        s.viewer = {sdk::ViewerRule::Action::Close, 2};
        for (const char* unit : {"banner", "full"})
            ASSERT_TRUE(sdk::ApplyAdsSetting(s, {"fill", unit, "1"}, nullptr).empty());
        MobileAds::BannerView banner("banner", MobileAds::AdSize::Banner, 1);
        banner.LoadAd({});
        auto full = std::make_shared<MobileAds::InterstitialAd>("full");
        full->LoadAd({});
        for (int f = 0; f < 120; ++f) rt.Frame();
        // Both ads have loaded, but the interstitial is not listed until it is shown.
        ASSERT_EQ(AdsOnScreen::List().size(), 1u);  // the banner
        EXPECT_FALSE(AdsOnScreen::FullScreen());
        ASSERT_TRUE(full->IsLoaded());
        full->Show();
        rt.Frame();
        const std::vector<AdsOnScreen::Item> list = AdsOnScreen::List();
        const std::optional<AdsOnScreen::Item> shown = AdsOnScreen::FullScreen();
        ASSERT_EQ(list.size(), 2u);
        ASSERT_TRUE(shown);
        // The banner was on screen first, yet the full-screen ad must lead the list.
        EXPECT_EQ(shown->id, list[0].id);
        EXPECT_EQ(shown->kind, AdsOnScreen::Kind::Interstitial);
        EXPECT_EQ(shown->unit, "full");
        for (int f = 0; f < 240; ++f) rt.Frame();  // the viewer closes it
        EXPECT_FALSE(AdsOnScreen::FullScreen());
    }
    std::filesystem::remove_all(dir);
}

TEST(AdNetworks, SettingsAreCheckedAndSequencesRepeatTheirLast) {
    sdk::AdsSettings s;
    // Stands in for a lookup from names to unit ids; any other name passes through unchanged.
    auto id = [](const std::string& n) { return n == "Name" ? std::string("the-id") : n; };
    EXPECT_EQ(sdk::ApplyAdsSetting(s, {"fill", "Name", "nofill", "error", "fill"}, id), "");
    // Checked before the lookup below, because operator[] would add a missing entry. The rule must
    // be stored under the mapped id, not under the name.
    ASSERT_EQ(s.fill.count("the-id"), 1u);
    EXPECT_EQ(s.fill["the-id"].sequence.size(), 3u);
    EXPECT_EQ(sdk::ApplyAdsSetting(s, {"adapter", "A.MobileAds", "1", "ok"}, id), "");
    EXPECT_EQ(sdk::ApplyAdsSetting(s, {"adapter", "B", "0", "later"}, id), "");
    ASSERT_EQ(s.adapters.size(), 2u);  // the first line replaced the default map
    EXPECT_EQ(s.adapters[0].first, "A.MobileAds");
    EXPECT_EQ(sdk::ApplyAdsSetting(s, {"viewer", "skip", "3"}, id), "");
    EXPECT_EQ(s.viewer.action, sdk::ViewerRule::Action::Skip);
    // Each line has one fault. Several of the numbers, such as "0x10", "1e3", "inf" and " 1", are
    // forms that strtod would accept, so the check has to be stricter than a plain conversion.
    for (std::vector<std::string> bad :
         std::vector<std::vector<std::string>>{{"fill", "x", "maybe"},
                                               {"fill", "x", "1.5"},
                                               {"fill", "", "fill"},
                                               {"latency", "-1"},
                                               {"latency", "0x10"},
                                               {"latency", "1e3"},
                                               {"latency", "inf"},
                                               {"latency", ".5"},
                                               {"latency", " 1"},
                                               {"max-interstitials-per-session", "0x10"},
                                               {"adapter", "", "1", "d"},
                                               {"viewer", "stare", "2"},
                                               {"fallback-init", "failed", "NO_FILL", "m"},
                                               {"report-order", "random"},
                                               {"adapter", "A", "2", "d"},
                                               {"colour", "red"}})
        EXPECT_NE(sdk::ApplyAdsSetting(s, bad, id), "") << bad[0];
}

// Numbers are plain decimals and their bound is the one they are checked against.
TEST(AdNetworks, SettingNumbersAreDecimalsWithinTheBoundTheySay) {
    sdk::AdsSettings s;
    EXPECT_EQ(sdk::ApplyAdsSetting(s, {"latency", "0.25"}, nullptr), "");
    EXPECT_DOUBLE_EQ(s.latency, 0.25);
    EXPECT_EQ(sdk::ApplyAdsSetting(s, {"latency", "999999.5"}, nullptr), "");
    // The bound itself is already refused, and the exponent form and the overlong number get the
    // same message.
    for (const char* big : {"1000000", "1e308", "100000000000000000000000000000000000000"})
        EXPECT_EQ(sdk::ApplyAdsSetting(s, {"latency", big}, nullptr),
                  "latency needs seconds (a decimal number from 0 to under 1000000)")
            << big;
    EXPECT_DOUBLE_EQ(s.latency, 999999.5) << "a refused value changes nothing";
}

// Lists have a size a test can use; past it a settings file is refused at once, not run.
TEST(AdNetworks, SettingsListsHaveABound) {
    sdk::AdsSettings s;
    for (size_t i = 0; i < sdk::kMaxAdapters; ++i)
        ASSERT_EQ(sdk::ApplyAdsSetting(s, {"adapter", "A" + std::to_string(i), "1", "d"}, nullptr), "");
    // This text and the 65 and 64 used below go with kMaxAdapters and must change together with
    // it.
    EXPECT_EQ(sdk::ApplyAdsSetting(s, {"adapter", "one-more", "1", "d"}, nullptr), "at most 64 adapters");
    for (size_t i = 0; i < sdk::kMaxFillUnits; ++i)
        ASSERT_EQ(sdk::ApplyAdsSetting(s, {"fill", "U" + std::to_string(i), "never"}, nullptr), "");
    // The bound counts units, not settings lines, so only a new unit is refused.
    EXPECT_NE(sdk::ApplyAdsSetting(s, {"fill", "one-more", "never"}, nullptr), "");
    EXPECT_EQ(sdk::ApplyAdsSetting(s, {"fill", "U0", "always"}, nullptr), "") << "a unit already ruled";

    // 100,000 adapters once kept start-up busy for minutes: such a file is refused at once.
    auto adapters = [](int n) {
        // For n = 2 this gives {"adapters":[{"name":"A0","state":1},{"name":"A1","state":1}]}.
        std::string list = "[";
        for (int i = 0; i < n; ++i)
            list += std::string(i ? "," : "") + R"({"name":"A)" + std::to_string(i) + R"(","state":1})";
        return R"({"adapters":)" + list + "]}";
    };
    sdk::AdsSettings t;
    // At over 20 bytes an entry the text passes 2 MB, and the size message shows that length is
    // checked before the adapters are counted.
    EXPECT_EQ(sdk::LoadAdsSettingsText(t, adapters(100000), "ads.json", nullptr),
              "ads.json: larger than 1 MB");
    EXPECT_EQ(sdk::LoadAdsSettingsText(t, adapters(65), "ads.json", nullptr),
              "ads.json: /adapters: at most 64 adapters");
    EXPECT_EQ(sdk::LoadAdsSettingsText(t, adapters(64), "ads.json", nullptr), "");
    // rfind from position 0 tests for a prefix: the file and place are fixed, the wording after
    // them is free.
    EXPECT_EQ(sdk::LoadAdsSettingsText(t, R"({"adapters":[{"name":"","state":1}]})", "ads.json", nullptr)
                  .rfind("ads.json: /adapters: ", 0),
              0u);
    EXPECT_EQ(sdk::LoadAdsSettingsText(t, R"({"fill":{"":"never"}})", "ads.json", nullptr)
                  .rfind("ads.json: /fill: ", 0),
              0u);
    // About 200,000 bytes, so the size limit does not catch it. The brackets balance, but the
    // depth must still end in a refusal and not in a crash.
    const std::string deep = R"({"adapters":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_EQ(sdk::LoadAdsSettingsText(t, deep, "ads.json", nullptr).rfind("ads.json: not JSON", 0), 0u);
}

TEST(AdNetworks, ASettingsFileWithABadAdapterIsRefusedWithItsPlace) {
    const std::filesystem::path dir = test::MakeTempDir("ads_settings");
    const std::string file = (dir / "ads.json").string();
    // In turn: a description that is not text, a state out of range, a state given as text, a
    // missing name, and an object where a list belongs.
    for (const char* adapters :
         {R"([{"name": "A", "state": 1, "description": 5}])",
          R"([{"name": "A", "state": 2, "description": "d"}])", R"([{"name": "A", "state": "1"}])",
          R"([{"state": 1}])", R"({"name": "A"})"}) {
        test::WriteFile(file, std::string(R"({"adapters": )") + adapters + "}");
        sdk::AdsSettings s;
        std::string err;
        // A value of the wrong type must come back as a message, not as an exception from the JSON
        // reading.
        EXPECT_NO_THROW(err = sdk::LoadAdsSettingsFile(s, file, nullptr)) << adapters;
        EXPECT_EQ(err.rfind(file + ": /adapters: ", 0), 0u) << adapters << " gave " << err;
    }
    // The second adapter has no description, which is allowed; only a wrong type is refused.
    test::WriteFile(
        file,
        R"({"adapters": [{"name": "A", "state": 0, "description": "later"}, {"name": "B", "state": 1}]})");
    sdk::AdsSettings s;
    EXPECT_EQ(sdk::LoadAdsSettingsFile(s, file, nullptr), "");
    ASSERT_EQ(s.adapters.size(), 2u);
    EXPECT_EQ(s.adapters[0].second.description, "later");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ws
