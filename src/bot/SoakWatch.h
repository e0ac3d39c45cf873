#pragma once
// Checks that hold on every frame of a long autoplay session, and the figures of the session:
//
// - "Cash" is never negative and changes only by a paying rule: down only by the price shown on
//   the buy button the bot pressed, with the purchase cue; up only by hits (2 each, 50 more for a
//   head kill), a level's score with its completion event, or a granted reward;
// - a reward is paid once: a rise of "Cash" by the reward's 1000 needs a reward the ad networks
//   reported as earned and not yet paid;
// - every reward earned is paid: one earned and still unpaid kPayWithin seconds after its report
//   is a lost reward (earned = paid, exactly, but for the rewards of the last moments);
// - one ending per mission: at most one of the completion event, the failure event and the time
//   over panel between two scene starts;
// - the store files stay under a bound;
// - the resident memory is sampled each simulated minute; its slope after warm-up is reported.
//
// Between checks it takes the device's network up and down at random moments. With `journal`
// it also writes `stored KEY=VALUE` to the transcript after each frame for every saved value
// that changed (the kill test's record of the writes the game has made).
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ws::engine {
class Runtime;
}

namespace ws::bot {

class AutoPlayer;

class SoakWatch {
public:
    SoakWatch(engine::Runtime& rt, AutoPlayer& bot, uint64_t seed, bool journal = false);
    ~SoakWatch();
    SoakWatch(const SoakWatch&) = delete;
    SoakWatch& operator=(const SoakWatch&) = delete;

    // After each frame (the bot's presses of that frame included).
    void AfterFrame();

    const std::vector<std::string>& violations() const { return violations_; }
    // The session's figures, one "soak: ..." line each.
    std::string Report(double realSeconds) const;

    // Bytes allowed to the preferences store's files.
    static constexpr uint64_t kPrefsBound = 8u << 20;
    // Seconds of real time within which an earned reward must be paid.
    static constexpr double kPayWithin = 2;

private:
    void OnLine(std::string_view kind, std::string_view detail);
    void Violation(const std::string& what);
    void Sample();
    void Journal();

    engine::Runtime& rt_;
    AutoPlayer& bot_;
    std::mt19937_64 rng_;
    int listener_ = 0;
    std::vector<std::string> violations_;
    size_t violationCount_ = 0;

    long cash_ = 0, cashMin_ = 0, cashMax_ = 0;
    // What happened since the last check.
    int hits_ = 0, completions_ = 0, purchaseCues_ = 0;
    // This mission's endings.
    int endings_ = 0;
    // Rewards the networks reported as earned (one per shown ad), paid, and lost (never paid).
    long long earned_ = 0, paid_ = 0, lost_ = 0, adShows_ = 0;
    double unpaidSince_ = -1;  // real time since which a reward is earned and unpaid
    long long purchases_ = 0, spent_ = 0;
    double nextNet_ = 0, nextSample_ = 0;
    int netChanges_ = 0;

    struct SampleAt {
        double t;
        double rssKb;
    };
    std::vector<SampleAt> rss_;
    uint64_t prefsMax_ = 0, analyticsMax_ = 0, logMax_ = 0;
    uint64_t analyticsAtWarm_ = 0, logAtWarm_ = 0;
    double warmAt_ = -1;
    bool journal_ = false;
    std::map<std::string, std::string> journaled_;
};

}  // namespace ws::bot
