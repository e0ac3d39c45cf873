/*
 * Audits a long bot-played session by comparing what the transcript says happened with how the
 * saved "Cash" moved. Transcript lines reach OnLine as they are written and bump counters;
 * AfterFrame then weighs the change in cash against those counters and the bot's charges, and
 * clears the per-frame ones. So AfterFrame has to run once after every frame, or events and the
 * money they explain fall into different checks. The same call drives the random network changes,
 * the minute samples of memory and file sizes, and the optional journal. Report turns the running
 * totals into text and changes nothing.
 */
#include "bot/SoakWatch.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "bot/AutoPlayer.h"
#include "engine/Runtime.h"
#include "engine/SqlitePrefsStore.h"
#include "platform/Device.h"

namespace ws::bot {

namespace {

// The first two are used as a ceiling, not an exact price: one "damage" line can explain a rise of
// at most 2 + 50 = 52. Rewards are matched in whole thousands.
constexpr int kHitPay = 2, kHeadKillPay = 50, kRewardPay = 1000;
constexpr long kMaxLevelScore = 600 + 250 * 14;  // the dearest level's score (Scifi level 14)
constexpr double kWarmUp = 600;                  // simulated seconds before memory counts
constexpr size_t kMaxListed = 20;                // violations kept word for word

// The second field of statm is the resident page count, hence the multiplication by the page size:
// 25600 pages of 4096 bytes give 102400 KB. A file that cannot be opened or parsed gives 0.
double ResidentKb() {
    long pages = 0, resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Matching by prefix also takes in the files SQLite keeps beside a database, such as
// "prefs.db-wal". A directory that cannot be opened counts as 0, and a file whose size cannot be
// read is left out of the sum.
uint64_t FilesSize(const std::filesystem::path& dir, std::string_view prefix) {
    std::error_code ec;
    uint64_t total = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::string n = e.path().filename().string();
        if (n.rfind(prefix, 0) != 0 || n.find(".corrupt") != std::string::npos) continue;
        auto s = e.file_size(ec);
        if (!ec) total += s;
    }
    return total;
}

// Least-squares slope of y over t, per hour.
double SlopePerHour(const std::vector<std::pair<double, double>>& pts) {
    if (pts.size() < 2) return 0;
    double n = double(pts.size()), st = 0, sy = 0, stt = 0, sty = 0;
    for (auto [t, y] : pts) {
        st += t;
        sy += y;
        stt += t * t;
        sty += t * y;
    }
    // With t in seconds, the points (600, 1000) and (660, 1001) give d = 3600 and a numerator of
    // 60, so 60 per hour. d is zero when all the times are equal, and the slope is then reported
    // as 0.
    double d = n * stt - st * st;
    return d > 0 ? (n * sty - st * sy) / d * 3600.0 : 0;
}

}  // namespace

// The XOR gives this generator another sequence than one seeded with the plain seed, while the
// same seed still repeats the same network changes.
SoakWatch::SoakWatch(engine::Runtime& rt, AutoPlayer& bot, uint64_t seed, bool journal)
    : rt_(rt), bot_(bot), rng_(seed ^ 0x50a4), journal_(journal) {
    // The balance at the start is the baseline, so money saved by earlier runs is not taken for a
    // rise in the first frame.
    cash_ = cashMin_ = cashMax_ = rt_.prefs().GetInt("Cash");
    listener_ =
        rt_.transcript().Listen([this](const engine::Transcript::Line& l) { OnLine(l.kind, l.detail); });
    nextNet_ = std::uniform_real_distribution<double>(30, 300)(rng_);
    // Writes the starting values, so the journal is a full picture before the first change.
    Journal();
}

// The listener captures `this`, so it must be gone before the object is. The runtime has to
// outlive the watch.
SoakWatch::~SoakWatch() { rt_.transcript().Unlisten(listener_); }

void SoakWatch::Journal() {
    if (!journal_) return;
    // Every key the game saves (docs/flow.md).
    static const std::vector<std::string> keys = [] {
        // These are the integer keys, 7 here and 4 for each of 7 guns ("Gun2", "Gun2gunSkin1"), 35
        // in all. "Sensitivity" is a float and is noted separately below.
        std::vector<std::string> k = {"Cash",
                                      "SelectedLevel",
                                      "UnlockedLevel_SandStorm",
                                      "UnlockedLevel_Scifi",
                                      "UnlockedLevel_Zombie",
                                      "adsload",
                                      "Nos"};
        for (int g = 0; g < 7; ++g) {
            k.push_back("Gun" + std::to_string(g));
            for (int j = 0; j < 3; ++j)
                k.push_back("Gun" + std::to_string(g) + "gunSkin" + std::to_string(j));
        }
        return k;
    }();
    auto note = [this](const std::string& key, std::string value) {
        // Only a committed write is one the game may count on after a kill; one still on its way
        // to the disk is journaled in the frame it lands.
        if (!rt_.prefsStore().Saved(key)) return;
        // A key not yet journaled starts as an empty string, which no formatted number equals, so
        // its first committed value is written even when it is 0.
        std::string& last = journaled_[key];
        if (last == value) return;
        last = value;
        rt_.Write("stored", key + "=" + value);
    };
    for (const std::string& k : keys) note(k, std::to_string(rt_.prefs().GetInt(k)));
    char f[32];
    // Nine significant digits are enough to tell any two floats apart, so no change is missed
    // through rounding.
    snprintf(f, sizeof f, "%.9g", rt_.prefs().GetFloat("Sensitivity"));
    note("Sensitivity", f);
}

void SoakWatch::OnLine(std::string_view kind, std::string_view detail) {
    if (kind == "ad") {
        // One reward per shown ad: the rewarded video's reward report, the rewarded
        // interstitial's paid report (the game pays it on dismissal, so its own reward report is
        // not counted again), the fallback's rewarded placement watched to the end.
        const bool rewardedInterstitial = detail.find(" RewardedInt_") != std::string_view::npos;
        if ((detail.rfind("reward ", 0) == 0 && !rewardedInterstitial) ||
            (detail.rfind("paid ", 0) == 0 && rewardedInterstitial) ||
            (detail.rfind("fallback complete ", 0) == 0 && detail.find("ewarded") != std::string_view::npos))
            ++earned_;
        // Counted apart from rewards: an ad shown without a reward adds here only.
        if (detail.rfind("show ", 0) == 0 || detail.rfind("fallback show ", 0) == 0) ++adShows_;
    } else if (kind == "damage") {
        ++hits_;
    } else if (kind == "cue" && detail.rfind("UnlockSound", 0) == 0) {
        ++purchaseCues_;
    } else if (kind == "scene") {
        endings_ = 0;
    } else if ((kind == "event" &&
                (detail.rfind("LevelComplete_", 0) == 0 || detail.rfind("LevelFail_", 0) == 0)) ||
               (kind == "show" && detail == "Canvas/TimeOverDG")) {
        // Failures and the time-over panel count as endings but not as completions, since only a
        // completion may explain a level's score in AfterFrame.
        if (detail.rfind("LevelComplete_", 0) == 0) ++completions_;
        if (++endings_ > 1) Violation("a second ending in one mission: " + std::string(detail));
    }
}

// The count goes on past kMaxListed while the texts stop there, so a rule broken in every frame
// cannot fill memory.
void SoakWatch::Violation(const std::string& what) {
    ++violationCount_;
    if (violations_.size() < kMaxListed) {
        char t[32];
        snprintf(t, sizeof t, "t=%.3f ", rt_.time.unscaled);
        violations_.push_back(t + what);
    }
}

void SoakWatch::AfterFrame() {
    long cash = rt_.prefs().GetInt("Cash");
    // Taking the charges also resets them in the bot. Another caller of TakeCharges would leave a
    // lawful purchase without its price here, and it would be reported.
    long charged = bot_.TakeCharges();
    long delta = cash - cash_;
    if (cash < 0) Violation("Cash is negative: " + std::to_string(cash));
    if (delta < 0) {
        // A fall from 1500 to 1000 passes only with charges of exactly 500 and at least one
        // purchase cue in the same frame.
        if (purchaseCues_ == 0 || -delta != charged)
            Violation("Cash fell by " + std::to_string(-delta) + " where the prices pressed came to " +
                      std::to_string(charged) + " with " + std::to_string(purchaseCues_) +
                      " purchase cue(s)");
        ++purchases_;
        spent_ += -delta;
    } else if (delta > 0) {
        // With 3 hits and one completion the ceiling is 3 * 52 + 4100 = 4256.
        long most = long(hits_) * (kHitPay + kHeadKillPay) + long(completions_) * kMaxLevelScore;
        long unpaid = long(earned_ - paid_ - lost_);
        bool alone = hits_ == 0 && completions_ == 0;
        if (alone && delta % kRewardPay == 0 && delta / kRewardPay <= unpaid) {
            // With two rewards owed and no hits or completion, a rise of 2000 settles both; a rise
            // of 3000 goes to the violation below.
            paid_ += delta / kRewardPay;  // rewards, each paid once
        } else if (alone && delta % kRewardPay == 0) {
            Violation("Cash rose by " + std::to_string(delta) + " with " + std::to_string(unpaid) +
                      " reward(s) earned and not yet paid");
        } else if (delta > most + unpaid * kRewardPay) {
            Violation("Cash rose by " + std::to_string(delta) + " with " + std::to_string(hits_) +
                      " hit(s) and " + std::to_string(completions_) + " completion(s)");
        } else if (unpaid > 0) {
            // A reward paid in a frame that also paid for hits or a completion: the rewards that
            // the rise needs beyond what the rest can pay were paid.
            long rewards = 0;
            while (rewards < unpaid && delta - rewards * kRewardPay > most) ++rewards;
            // With 2 hits and one reward owed, `most` is 104: a rise of 1104 needs one reward, a
            // rise of 104 needs none.
            paid_ += rewards;
        }
    }
    cash_ = cash;
    const long long unpaid = earned_ - paid_ - lost_;
    if (unpaid <= 0) {
        unpaidSince_ = -1;
    } else if (unpaidSince_ < 0) {
        // One clock serves all outstanding rewards. It starts in the first frame that ends with
        // something owed and is cleared once nothing is.
        unpaidSince_ = rt_.time.unscaled;
    } else if (rt_.time.unscaled - unpaidSince_ > kPayWithin) {
        Violation(std::to_string(unpaid) + " reward(s) earned and not paid within " +
                  std::to_string(int(kPayWithin)) + " s");
        // Writing the rewards off keeps them from being reported again each frame. A payment
        // arriving later no longer has a reward to match and counts as an unexplained rise.
        lost_ += unpaid;
        unpaidSince_ = -1;
    }
    cashMin_ = std::min(cashMin_, cash);
    cashMax_ = std::max(cashMax_, cash);
    // These three cover a single frame. endings_ is left alone because it spans a mission and is
    // reset by the "scene" line.
    hits_ = completions_ = purchaseCues_ = 0;

    double now = rt_.time.unscaled;
    if (now >= nextNet_) {
        // The network comes and goes as a phone's does.
        int r = std::uniform_int_distribution<int>(0, 2)(rng_);
        // The draw may repeat the present state, and it still adds to netChanges_.
        rt_.reachability = static_cast<Device::Reachability>(r);
        ++netChanges_;
        nextNet_ = now + std::uniform_real_distribution<double>(30, 300)(rng_);
    }
    // nextSample_ starts at 0, so the first call already takes a sample.
    if (now >= nextSample_) {
        Sample();
        nextSample_ = now + 60;
    }
    Journal();
}

void SoakWatch::Sample() {
    double now = rt_.time.unscaled;
    rss_.push_back({now, ResidentKb()});
    const auto& dir = rt_.config().dataDir;
    // The log and the older files its rotation keeps beside it (NAME.1.log, ...).
    const auto& logPath = rt_.logPath();
    // For a log named "game.log" the prefix is "game.", which matches "game.log" and "game.1.log"
    // but not "gameplay.log".
    uint64_t prefs = FilesSize(dir, "prefs.db"), analytics = FilesSize(dir, "analytics.db"),
             log = FilesSize(logPath.parent_path(), logPath.stem().string() + ".");
    // The first sample at or after the warm-up fixes the file sizes that growth is measured from;
    // a negative warmAt_ means there is none yet.
    if (warmAt_ < 0 && now >= kWarmUp) {
        warmAt_ = now;
        analyticsAtWarm_ = analytics;
        logAtWarm_ = log;
    }
    prefsMax_ = std::max(prefsMax_, prefs);
    analyticsMax_ = std::max(analyticsMax_, analytics);
    logMax_ = std::max(logMax_, log);
    // The bound is 8 MB (8388608 bytes). While the files stay over it, each sample adds another
    // violation.
    if (prefs > kPrefsBound)
        Violation("the preferences store's files hold " + std::to_string(prefs) + " bytes");
}

std::string SoakWatch::Report(double realSeconds) const {
    double hours = rt_.time.unscaled / 3600.0;
    int won = 0, lost = 0, over = 0, left = 0;
    for (const MissionRecord& m : bot_.missions()) {
        if (m.result == "won")
            ++won;
        else if (m.result == "lost")
            ++lost;
        else if (m.result == "time-over")
            ++over;
        else
            ++left;
    }
    // Samples from the warm-up are dropped so that start-up allocations do not tilt the slope.
    std::vector<std::pair<double, double>> warm;
    for (const SampleAt& s : rss_)
        if (s.t >= kWarmUp) warm.push_back({s.t, s.rssKb});
    char buf[1024];
    std::string out;
    snprintf(buf, sizeof buf, "soak: %.2f simulated hours in %.1f s real (%.0fx), %ld frames\n", hours,
             realSeconds, realSeconds > 0 ? rt_.time.unscaled / realSeconds : 0.0, rt_.time.frame);
    out += buf;
    snprintf(buf, sizeof buf, "soak: missions %zu: won %d, lost %d, time over %d, left %d\n",
             bot_.missions().size(), won, lost, over, left);
    out += buf;
    snprintf(buf, sizeof buf,
             "soak: cash from %ld to %ld, now %ld; %lld purchase(s) for %lld; network changes %d\n", cashMin_,
             cashMax_, cash_, purchases_, spent_, netChanges_);
    out += buf;
    // A figure needs two samples after the warm-up; a run too short for that says so instead of
    // showing a zero as if it had been measured.
    std::string slope = "not measured (" + std::to_string(warm.size()) + " samples after warm-up)";
    if (warm.size() >= 2) {
        snprintf(buf, sizeof buf, "%.1f KB per simulated hour (%zu samples)", SlopePerHour(warm),
                 warm.size());
        slope = buf;
    }
    snprintf(buf, sizeof buf, "soak: resident memory %.1f MB at the end, slope after warm-up %s\n",
             rss_.empty() ? 0.0 : rss_.back().rssKb / 1024.0, slope.c_str());
    out += buf;
    const double warmHours = warmAt_ >= 0 ? (rt_.time.unscaled - warmAt_) / 3600.0 : 0;
    // The end figure passed in is the peak, not the last size: a peak of 3072 KB against 1024 KB
    // at warm-up, two hours later, reads +1024.0 KB per hour.
    auto perHour = [&](uint64_t atEnd, uint64_t atWarm) -> std::string {
        if (warmHours <= 0) return "growth not measured";
        char b[64];
        snprintf(b, sizeof b, "%+.1f KB per hour", (double(atEnd) - double(atWarm)) / 1024.0 / warmHours);
        return b;
    };
    snprintf(buf, sizeof buf,
             "soak: files at most: prefs %.1f KB (bound %.0f KB), analytics %.1f KB (%s), log %.1f KB (%s)\n",
             prefsMax_ / 1024.0, kPrefsBound / 1024.0, analyticsMax_ / 1024.0,
             perHour(analyticsMax_, analyticsAtWarm_).c_str(), logMax_ / 1024.0,
             perHour(logMax_, logAtWarm_).c_str());
    out += buf;
    // Earned splits into paid, lost and in flight: 12 earned, 10 paid and 1 lost leave 1 still
    // within its time limit.
    snprintf(buf, sizeof buf,
             "soak: full-screen ads shown %lld, rewards earned %lld, rewards paid %lld, lost %lld, in flight "
             "at the end %lld\n",
             adShows_, earned_, paid_, lost_, earned_ - paid_ - lost_);
    out += buf;
    // This total can exceed the number of violation lines printed after it, which stop at
    // kMaxListed.
    snprintf(buf, sizeof buf, "soak: violations %zu\n", violationCount_);
    out += buf;
    for (const std::string& v : violations_) out += "soak: violation " + v + "\n";
    return out;
}

}  // namespace ws::bot
