#pragma once
// The simulated primary and fallback ad networks behind platform/MobileAds.h,
// platform/FallbackAds.h and platform/AdsOnScreen.h, one per runtime.
//
// What a real network's dashboard and traffic decide is the configuration (AdsSettings): the
// adapters reported at start-up, a fill rule per ad unit or placement, load latency, start-up
// delay, the fallback network's start-up outcome, the order of the rewarded interstitial's paid
// and dismissed reports, and what the viewer does with a shown ad.
//
// Timing is simulated and exact: every report is due at a time of the run's real (unscaled)
// clock computed when its cause happens (plus an optional jitter drawn from the run's seed).
// At the start of each frame the reports that are due are released one at a time, in due-time
// order: the network's side (state, transcript line) runs on the main loop, then the report
// goes to one of the network threads, which runs the game's handlers; the frame waits until
// that thread is done before the next report. Handlers only post to the main-loop queue, so
// their work runs later in the same frame, in release order, whatever the threads' timing.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/AdsOnScreen.h"
#include "platform/FallbackAds.h"
#include "platform/MobileAds.h"

namespace ws::sdk {

enum class AdOutcome { Fill, NoFill, Error };

struct FillRule {
    enum class Kind { Always, Never, Probability, Sequence } kind = Kind::Always;
    double probability = 1;
    std::vector<AdOutcome> sequence;  // then repeats its last
    size_t next = 0;
};

// Person: someone at the window watches; a rewarded ad earns after `seconds` and every
// full-screen ad stays until they close it (AdsOnScreen::Close).
struct ViewerRule {
    enum class Action { Close, Earn, Skip, Click, Person } action = Action::Earn;
    double seconds = 5;
};

// The game's own ad policy, read from the same settings and handed to the ad provider by the
// app: the networks never look at it.
struct AdsPolicy {
    bool consentRequired = true;         // ask the player before the first ad request
    bool childDirected = false;          // every request says the player is a child
    double minInterstitialInterval = 0;  // seconds between two interstitials (0: no minimum)
    int maxInterstitialsPerSession = 0;  // interstitials shown per run (0: no cap)
};

struct AdsSettings {
    MobileAds::AdapterStatusMap adapters = {{"Sim.Mediation.MobileAdsAdapter", {1, "Ready"}}};
    bool adaptersGiven = false;            // the first adapter line replaces the default map
    std::map<std::string, FillRule> fill;  // by unit or placement id; others always fill
    double latency = 1;
    double initDelay = 1;
    double jitter = 0;
    bool fallbackInitOk = true;
    FallbackAds::InitializationError fallbackInitError = FallbackAds::InitializationError::INTERNAL_ERROR;
    std::string fallbackInitMessage;
    bool paidFirst = false;     // rewarded interstitial: paid before dismissed
    double expiry = 0;          // seconds a loaded full-screen ad stays showable (0: for ever)
    double bannerRefresh = 60;  // a shown banner view loads a new ad this often (0: never)
    AdsPolicy policy;
    ViewerRule viewer;
};

// One setting, as words: "fill UNIT nofill fill", "latency 0.5", "viewer earn 5",
// "adapter NAME STATE DESCRIPTION", "fallback-init failed INTERNAL_ERROR text",
// "report-order paid-first", "init-delay 1", "jitter 0.2", "expiry 3600", "banner-refresh-s 60",
// and the game's policy: "consent-required on", "child-directed off",
// "min-interstitial-interval-s 60", "max-interstitials-per-session 10". `unitId` turns a unit's name into
// its id (or returns the text unchanged). Returns what is wrong, or "" when applied.
std::string ApplyAdsSetting(AdsSettings& s, const std::vector<std::string>& words,
                            const std::function<std::string(const std::string&)>& unitId);
// A JSON settings file (see docs/ads-and-analytics.md). Returns what is wrong, or "".
std::string LoadAdsSettingsFile(AdsSettings& s, const std::string& path,
                                const std::function<std::string(const std::string&)>& unitId);
// The same from the file's text; `path` names it in messages.
std::string LoadAdsSettingsText(AdsSettings& s, const std::string& text, const std::string& path,
                                const std::function<std::string(const std::string&)>& unitId);

// What settings may hold: a few adapters, fill rules and outcomes are all a test needs, and a
// list without bound would keep start-up busy.
constexpr size_t kMaxAdapters = 64;
constexpr size_t kMaxFillUnits = 10000;
constexpr size_t kMaxOutcomes = 1000;
constexpr size_t kMaxSettingsBytes = 1u << 20;
constexpr int kMaxSettingsDepth = 8;

class AdNetworks {
public:
    using Post = std::function<void(std::function<void()>)>;
    using Line = std::function<void(const std::string&)>;  // an `ad` transcript line
    using Clock = std::function<double()>;                 // the run's real clock, seconds
    using Online = std::function<bool()>;

    AdNetworks(uint64_t seed, Post post, Line line, Clock clock, Online online);
    ~AdNetworks();  // joins the threads; undelivered reports are dropped
    AdNetworks(const AdNetworks&) = delete;
    AdNetworks& operator=(const AdNetworks&) = delete;

    // The current runtime's networks, made on first use (their release step runs at the start
    // of every frame) and stopped with the runtime.
    static AdNetworks& Current();
    static bool Exists();

    AdsSettings& settings() { return settings_; }
    // Names units in transcript lines ("Intersitial_High_Ecpm tst-int-h"); without it, the id.
    void SetUnitNamer(std::function<std::string(const std::string&)> namer) { namer_ = std::move(namer); }
    std::string UnitText(const std::string& id) const;
    // What a request's privacy options add to its `load` line: "" when no consent is asked and
    // the player is not a child, else " personalized" or " non-personalized", then
    // " child-directed".
    static std::string PrivacyText(const AdPrivacy& p);

    // Releases every report due by now (main loop, start of the frame).
    void Pump();
    // Reports scheduled and not yet released.
    size_t pending() const { return schedule_.size(); }
    // Interstitial and banner objects made and not destroyed.
    int liveObjects() const;

    // --- primary network (platform/MobileAds.h)
    void Initialize(std::function<void(MobileAds::AdapterStatusMap)> done);
    std::shared_ptr<MobileAds::detail::Ad> Make(int format, const std::string& unit);
    void Load(const std::shared_ptr<MobileAds::detail::Ad>& ad,
              std::function<void(std::shared_ptr<MobileAds::detail::Ad>, const MobileAds::AdError*)> ri = {},
              const AdPrivacy& privacy = {});
    void Show(const std::shared_ptr<MobileAds::detail::Ad>& ad,
              std::function<void(MobileAds::Reward)> earned = {});
    void Destroy(MobileAds::detail::Ad& ad);
    void Banner(MobileAds::detail::Ad& ad, int op, int position);

    // --- fallback network (platform/FallbackAds.h)
    void FallbackInitialize(const std::string& gameId, bool testMode,
                            std::shared_ptr<FallbackAds::InitializationListener> l);
    void FallbackLoad(const std::string& placement, std::shared_ptr<FallbackAds::LoadListener> l,
                      const AdPrivacy& privacy = {});
    void FallbackShow(const std::string& placement, std::shared_ptr<FallbackAds::ShowListener> l);

    // --- screen (platform/AdsOnScreen.h)
    std::vector<AdsOnScreen::Item> OnScreen(bool banners = true) const;
    void ViewerClose(int id);
    void ViewerClick(int id);

private:
    struct Report {
        double due;
        uint64_t seq;
        int thread;
        // Main loop: the network's own side; returns what the network thread runs (or nothing
        // when the report no longer applies).
        std::function<std::function<void()>()> release;
    };
    struct Worker;
    struct FallbackShowState;

    // Schedules `release` after `delay` seconds (jittered unless `exact`).
    void At(double delay, int thread, std::function<std::function<void()>()> release, bool exact = false);
    double Delay(double base);
    AdOutcome NextOutcome(const std::string& unit);
    void Write(const std::string& what);
    void ScheduleViewer(const std::shared_ptr<MobileAds::detail::Ad>& ad,
                        std::function<void(MobileAds::Reward)> earned);
    void ScheduleFallbackViewer(const std::shared_ptr<FallbackShowState>& show);
    // A load as `verb` ("load", or "refresh" for a shown banner's new ad).
    void LoadAs(const std::shared_ptr<MobileAds::detail::Ad>& ad,
                std::function<void(std::shared_ptr<MobileAds::detail::Ad>, const MobileAds::AdError*)> ri,
                const AdPrivacy& privacy, const char* verb);
    // While the banner stays shown, a new ad every `bannerRefresh` seconds.
    void ScheduleRefresh(MobileAds::detail::Ad& ad);
    void Deliver(int thread, std::function<void()> work);

    AdsSettings settings_;
    Post post_;
    Line line_;
    Clock clock_;
    Online online_;
    std::function<std::string(const std::string&)> namer_;
    std::mt19937_64 rng_;
    uint64_t seq_ = 0;
    std::multimap<std::pair<double, uint64_t>, Report> schedule_;
    std::vector<std::unique_ptr<Worker>> workers_;                 // 0-2 primary, 3 fallback
    std::vector<std::shared_ptr<MobileAds::detail::Ad>> objects_;  // made, not yet destroyed or used up
    int nextId_ = 1;
    bool fallbackReady_ = false;
    bool fallbackFailed_ = false;
    std::map<std::string, bool> fallbackLoaded_;
    std::shared_ptr<FallbackShowState> fallbackShowing_;
};

}  // namespace ws::sdk
