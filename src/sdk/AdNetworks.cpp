/*
 * Simulates two ad networks behind the MobileAds and FallbackAds calls: AdsSettings, a clock and a
 * seeded generator decide what happens, and no server is asked. Game calls reach the single
 * AdNetworks through Net(), which logs the call, picks an outcome and queues a Report in schedule_
 * through At. Pump takes due reports in time order, lets the release step change state, then waits
 * while a worker thread runs the game's handlers. AdsOnScreen lists what is open and feeds closes
 * and clicks back through the same schedule. The functions near the top fill AdsSettings from
 * words or a JSON file.
 */
#include "sdk/AdNetworks.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Runtime.h"

namespace ws::MobileAds::detail {

enum Format { kInterstitial, kRewarded, kRewardedInterstitial, kBanner };
// kEventCount has to stay last: it sizes Ad::handlers, which is indexed by the values before it.
enum Event { kLoaded, kFailedToLoad, kOpening, kClosed, kFailedToShow, kReward, kPaid, kEventCount };

// One payload type for every event. The code that calls Fire fills the field its event needs and
// leaves the rest default; Add picks the field to pass on from the handler's signature.
struct Args {
    AdError error;
    Reward reward;
    AdValue value;
};

// State of one ad, owned jointly by the game's AdObject and AdNetworks::objects_. Scheduled
// reports hold it weakly, so a queued report does not keep a dropped ad alive.
struct Ad {
    int id = 0;
    int format = kInterstitial;
    std::string unit;
    AdSize size = AdSize::Banner;
    int position = 0;
    // Set by a filled load and cleared by Show, so one load is good for one show. A failed reload
    // clears it as well.
    bool loaded = false;
    // Set by Destroy and not cleared again. Reports already queued test it when they come due and
    // then do nothing.
    bool destroyed = false;
    bool onScreen = false;
    bool visible = true;  // banners
    bool hasAd = false;   // banners: an ad has loaded into the view
    // Counts the ScheduleViewer calls for this ad. Queued reports carry the value they were made
    // with and drop out once it has moved on; that is how an early close cancels the planned one.
    int showToken = 0;
    // On the same scale as clock_, so OnScreen gets the seconds left by subtracting the present
    // time.
    double closeAt = 0;
    bool earned = false;
    // Kept after Show because ViewerClose plans the viewer again and passes the same callback on.
    std::function<void(Reward)> earnedCallback;
    std::vector<std::function<void(const Args&)>> handlers[kEventCount];
};

}  // namespace ws::MobileAds::detail

namespace ws::sdk {

using MobileAds::AdError;
using MobileAds::detail::Ad;
using MobileAds::detail::Args;
namespace md = MobileAds::detail;

namespace {

// The instance in use, made by Current on first need. The destructor sets it back to null, which
// also turns the runtime's poll into a no-op.
AdNetworks* g_current = nullptr;

// ThreadFor yields 0 to 2, so index 3 keeps the fallback listeners off the threads that run the
// primary network's handlers.
constexpr int kFallbackThread = 3;

// The network thread that runs an ad object's reports.
int ThreadFor(const Ad& ad) { return ad.id % 3; }

// Packs the handlers of one event into a job for a worker, or returns null when there are none so
// that Pump wakes no thread. The list is copied when the report is released: a handler added after
// Show but before that moment is called, while one added from inside a running handler waits for
// the next report.
std::function<void()> Fire(const Ad& ad, md::Event e, Args args = {}) {
    if (ad.handlers[e].empty()) return nullptr;
    return [hs = ad.handlers[e], args = std::move(args)] {
        for (const auto& h : hs) h(args);
    };
}

// Accepts text that strtod consumes to its last character, with a value from 0 up to but not
// including 1000000; "5s", "-1" and "nan" fail. A rejected number may still have been written to
// out, so callers parse into a local and copy it on success.
bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && out >= 0 && out < 1e6;
}

// Matches the text against the Name of each listed value, so the spellings accepted in settings
// are the ones Name returns. On a mismatch out is left untouched.
template <class E>
bool ParseEnum(const std::string& s, std::initializer_list<E> values, E& out) {
    for (E v : values)
        if (s == FallbackAds::Name(v)) {
            out = v;
            return true;
        }
    return false;
}

}  // namespace

// A thread that runs one job at a time while its caller waits. busy is the hand-over flag:
// RunAndWait raises it with a job in place, and Run lowers it when the job has returned.
struct AdNetworks::Worker {
    std::mutex m;
    std::condition_variable cv;
    std::function<void()> job;
    bool busy = false;
    bool stop = false;
    // Declared last because members are built in order: Run uses the mutex, the condition variable
    // and both flags as soon as the thread starts.
    std::thread thread;

    Worker() : thread([this] { Run(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(m);
            stop = true;
        }
        // stop is set under the lock before this wake-up, so Run cannot miss it between testing
        // its condition and going to sleep. The join then keeps the members alive until Run has
        // returned.
        cv.notify_all();
        thread.join();
    }
    void Run() {
        std::unique_lock lock(m);
        for (;;) {
            cv.wait(lock, [this] { return stop || busy; });
            if (stop) return;
            std::function<void()> j = std::move(job);
            // The job runs unlocked, with busy still true. It must not throw, since an exception
            // leaving the thread's function ends the process.
            lock.unlock();
            j();
            lock.lock();
            // The waiter needs the mutex to go on, and Run frees it only when it waits again at
            // the top of the loop. By then j is destroyed too, so whatever the job captured is
            // released before RunAndWait returns.
            busy = false;
            cv.notify_all();
        }
    }
    // Runs `work` on this thread and waits until it is done.
    void RunAndWait(std::function<void()> work) {
        // There is one job slot, so this expects a single caller at a time. Calling it from inside
        // a job on the same worker would wait for itself forever.
        std::unique_lock lock(m);
        job = std::move(work);
        busy = true;
        cv.notify_all();
        cv.wait(lock, [this] { return !busy; });
    }
};

// One fallback show, shared by fallbackShowing_ and the reports queued for it. token voids
// outdated reports as Ad::showToken does, and done marks that the completion has been released,
// after which later clicks and closes are ignored.
struct AdNetworks::FallbackShowState {
    int id = 0;
    std::string placement;
    std::shared_ptr<FallbackAds::ShowListener> listener;
    int token = 0;
    double closeAt = 0;
    bool watched = false;  // a person saw it to its end: closing it now completes it
    bool done = false;
};

// ---- settings ---------------------------------------------------------------------------------

std::string ApplyAdsSetting(AdsSettings& s, const std::vector<std::string>& w,
                            const std::function<std::string(const std::string&)>& unitId) {
    // An empty return means the setting was applied; otherwise the text says what was expected. w
    // holds the setting's name followed by its arguments, and values are checked before they are
    // stored, so a rejected setting leaves s as it was.
    if (w.empty()) return "an ads setting";
    const std::string& what = w[0];
    auto seconds = [&](double& out) -> std::string {
        double v;
        if (w.size() != 2 || !ParseNumber(w[1], v)) return what + " needs seconds (a number of 0 or more)";
        out = v;
        return "";
    };
    if (what == "latency") return seconds(s.latency);
    if (what == "init-delay") return seconds(s.initDelay);
    if (what == "jitter") return seconds(s.jitter);
    if (what == "adapter") {
        if (w.size() != 4 || (w[2] != "0" && w[2] != "1"))
            return "adapter needs NAME STATE(0 or 1) DESCRIPTION";
        // The first adapter setting replaces whatever list is there, and later ones append.
        // LoadAdsSettingsFile does not raise this flag, so a list read from a file is replaced in
        // the same way.
        if (!s.adaptersGiven) s.adapters.clear();
        s.adaptersGiven = true;
        s.adapters.push_back({w[1], {w[2] == "1" ? 1 : 0, w[3]}});
        return "";
    }
    if (what == "fill") {
        if (w.size() < 3) return "fill needs UNIT and at least one outcome";
        FillRule r;
        // The one-word forms are tried first, then a list of outcomes. "fill U 0.25" becomes a
        // probability, "fill U never" a fixed answer and "fill U nofill fill" a sequence; "fill U
        // always fill" has four words, so it is read as a sequence and fails on "always".
        if (w.size() == 3 && (w[2] == "always" || w[2] == "never")) {
            r.kind = w[2] == "always" ? FillRule::Kind::Always : FillRule::Kind::Never;
        } else if (double p; w.size() == 3 && ParseNumber(w[2], p)) {
            if (p > 1) return "a fill probability is between 0 and 1, got " + w[2];
            r.kind = FillRule::Kind::Probability;
            r.probability = p;
        } else {
            r.kind = FillRule::Kind::Sequence;
            for (size_t i = 2; i < w.size(); ++i) {
                if (w[i] == "fill")
                    r.sequence.push_back(AdOutcome::Fill);
                else if (w[i] == "nofill")
                    r.sequence.push_back(AdOutcome::NoFill);
                else if (w[i] == "error")
                    r.sequence.push_back(AdOutcome::Error);
                else
                    return "a fill outcome is fill, nofill or error (or one of always, never, a "
                           "probability), got " +
                           w[i];
            }
        }
        // Stored under the id that unitId gives for a readable name, since NextOutcome looks rules
        // up by the id used in the load. The assignment replaces the unit's former rule as a
        // whole, including how far a sequence had run.
        s.fill[unitId ? unitId(w[1]) : w[1]] = std::move(r);
        return "";
    }
    if (what == "viewer") {
        ViewerRule v;
        if (w.size() == 2 && w[1] == "click") {
            v.action = ViewerRule::Action::Click;
            // With no jitter this gives a click after 1 second, then the reward and the close at
            // 5.
            v.seconds = 5;
        } else if (w.size() == 3 &&
                   (w[1] == "close" || w[1] == "earn" || w[1] == "skip" || w[1] == "person")) {
            if (!ParseNumber(w[2], v.seconds)) return "viewer " + w[1] + " needs seconds, got " + w[2];
            v.action = w[1] == "close"    ? ViewerRule::Action::Close
                       : w[1] == "earn"   ? ViewerRule::Action::Earn
                       : w[1] == "person" ? ViewerRule::Action::Person
                                          : ViewerRule::Action::Skip;
        } else {
            return "viewer needs close S, earn S, skip S, person S or click";
        }
        s.viewer = v;
        return "";
    }
    if (what == "fallback-init") {
        if (w.size() == 2 && w[1] == "complete") {
            s.fallbackInitOk = true;
            return "";
        }
        using E = FallbackAds::InitializationError;
        E e;
        // MESSAGE has to arrive as a single element of w. e is read only after ParseEnum has set
        // it.
        if (w.size() == 4 && w[1] == "failed" &&
            ParseEnum(w[2], {E::INTERNAL_ERROR, E::INVALID_ARGUMENT, E::AD_BLOCKER_DETECTED}, e)) {
            s.fallbackInitOk = false;
            s.fallbackInitError = e;
            s.fallbackInitMessage = w[3];
            return "";
        }
        return "fallback-init needs complete, or failed INTERNAL_ERROR|INVALID_ARGUMENT|AD_BLOCKER_DETECTED "
               "MESSAGE";
    }
    if (what == "report-order") {
        if (w.size() == 2 && (w[1] == "paid-first" || w[1] == "dismissed-first")) {
            s.paidFirst = w[1] == "paid-first";
            return "";
        }
        return "report-order needs paid-first or dismissed-first";
    }
    return "unknown ads setting \"" + what + "\"";
}

std::string LoadAdsSettingsFile(AdsSettings& s, const std::string& path,
                                const std::function<std::string(const std::string&)>& unitId) {
    // Feeds each entry of the JSON object through ApplyAdsSetting, except for adapters, which are
    // stored directly. Errors name the file and the key. The first one ends the reading, and
    // entries handled before it stay applied.
    std::ifstream in(path);
    if (!in) return path + ": cannot be read";
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        return path + ": not JSON: " + e.what();
    }
    if (!doc.is_object()) return path + ": /: an object of settings";
    // Splits on spaces and skips empty pieces, so "close  5" under the key viewer gives viewer,
    // close, 5.
    auto words = [](const std::string& first, const std::string& text) {
        std::vector<std::string> w{first};
        size_t i = 0;
        while (i < text.size()) {
            size_t j = text.find(' ', i);
            if (j == std::string::npos) j = text.size();
            if (j > i) w.push_back(text.substr(i, j - i));
            i = j + 1;
        }
        return w;
    };
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string key = it.key();
        const std::string where = path + ": /" + key + ": ";
        std::string err;
        if (key == "adapters") {
            const std::string shape = "a list of {name, state (0 or 1), description (a text)}";
            if (!it->is_array()) return where + shape;
            // The old list goes before the new entries are checked, so a bad entry leaves an
            // incomplete list behind together with the error.
            s.adapters.clear();
            for (const auto& a : *it) {
                // Checked in full here: reading a field of the wrong type would throw past the caller.
                if (!a.is_object() || !a.value("name", nlohmann::json()).is_string() ||
                    !a.value("state", nlohmann::json()).is_number_integer() ||
                    (a["state"] != 0 && a["state"] != 1) ||
                    (a.contains("description") && !a["description"].is_string()))
                    return where + shape;
                s.adapters.push_back({a["name"].get<std::string>(),
                                      {a["state"].get<int>(), a.value("description", std::string())}});
            }
        } else if (key == "fill") {
            if (!it->is_object()) return where + "an object of UNIT: outcomes";
            for (auto f = it->begin(); f != it->end(); ++f) {
                std::vector<std::string> w{"fill", f.key()};
                // std::to_string writes six decimals: 0.25 travels as "0.250000" and is parsed
                // back by ApplyAdsSetting. A value that is neither number nor text adds no word,
                // which ApplyAdsSetting then rejects for lacking an outcome.
                if (f->is_number())
                    w.push_back(std::to_string(f->get<double>()));
                else if (f->is_string())
                    for (auto& x : words("", f->get<std::string>()))
                        if (!x.empty()) w.push_back(x);
                if (!(err = ApplyAdsSetting(s, w, unitId)).empty()) return where + f.key() + ": " + err;
            }
        } else if (it->is_number()) {
            err = ApplyAdsSetting(s, {key, std::to_string(it->get<double>())}, unitId);
        } else if (it->is_string()) {
            err = ApplyAdsSetting(s, words(key, it->get<std::string>()), unitId);
        } else {
            err = "a number or a text";
        }
        if (!err.empty()) return where + err;
    }
    return "";
}

// ---- the networks -------------------------------------------------------------------------------

AdNetworks::AdNetworks(uint64_t seed, Post post, Line line, Clock clock, Online online)
    : post_(std::move(post)),
      line_(std::move(line)),
      clock_(std::move(clock)),
      online_(std::move(online)),
      rng_(seed ^ 0xad5eedULL) {}

AdNetworks::~AdNetworks() {
    // Joins the workers first, while the other members still exist.
    workers_.clear();
    if (g_current == this) g_current = nullptr;
}

bool AdNetworks::Exists() { return g_current != nullptr; }

// Builds the networks on first use, bound to the runtime that is current at that moment. Due times
// follow that runtime's unscaled time, and its reachability decides whether a load or a fallback
// show finds a connection.
AdNetworks& AdNetworks::Current() {
    if (g_current) return *g_current;
    engine::Runtime& rt = engine::Runtime::Current();
    engine::Runtime* owner = &rt;
    g_current = new AdNetworks(
        rt.config().seed, [owner](std::function<void()> w) { owner->Post(std::move(w)); },
        [owner](const std::string& l) { owner->Write("ad", l); }, [owner] { return owner->time.unscaled; },
        [owner] { return owner->reachability != Device::Reachability::NotReachable; });
    AdNetworks* self = g_current;
    // The pointer is compared before it is used: once the networks are deleted g_current no longer
    // equals self, and a poll that is still registered does nothing.
    rt.AddInputPoll([self] {
        if (g_current == self) self->Pump();
    });
    rt.AtShutdown([self] { delete self; });
    return *g_current;
}

std::string AdNetworks::UnitText(const std::string& id) const {
    std::string name = namer_ ? namer_(id) : std::string();
    return name.empty() ? id : name + " " + id;
}

void AdNetworks::Write(const std::string& what) {
    if (line_) line_(what);
}

// Counts the formats that leave objects_ through Destroy alone. The rewarded formats also leave it
// when they close, so they are not part of the figure.
int AdNetworks::liveObjects() const {
    return int(std::count_if(objects_.begin(), objects_.end(), [](const auto& a) {
        return a->format == md::kInterstitial || a->format == md::kBanner;
    }));
}

// Shifts a delay by up to the jitter either way, but not below zero: 0.2 with a jitter of 0.5 is
// drawn from -0.3 to 0.7, and a negative draw becomes 0. The same generator serves fill
// probabilities, so a seed repeats a run only if loads and delays are asked for in the same order.
double AdNetworks::Delay(double base) {
    if (settings_.jitter <= 0) return base;
    std::uniform_real_distribution<double> d(-settings_.jitter, settings_.jitter);
    return std::max(0.0, base + d(rng_));
}

// Queues a report in two steps. release runs on the thread that calls Pump, where it re-checks and
// changes state and writes the log; the function it returns, if any, runs the game's code on the
// given worker. exact leaves the jitter out, for delays that are zero or already jittered.
void AdNetworks::At(double delay, int thread, std::function<std::function<void()>()> release, bool exact) {
    double due = clock_() + (exact ? delay : Delay(delay));
    // Breaks ties between equal due times in favour of the report queued first. An ad closed after
    // 0 seconds still reports its opening before its close because Show queues them in that order.
    uint64_t seq = seq_++;
    schedule_.emplace(std::make_pair(due, seq), Report{due, seq, thread, std::move(release)});
}

// Starts the four workers at the first delivery and blocks until the work is done. None of the
// networks' state is locked; this wait keeps the pumping thread out of it while a handler calls
// back in. A handler must therefore not wait for something the pumping thread has yet to do.
void AdNetworks::Deliver(int thread, std::function<void()> work) {
    if (workers_.empty())
        for (int i = 0; i < 4; ++i) workers_.push_back(std::make_unique<Worker>());
    workers_[size_t(thread)]->RunAndWait(std::move(work));
}

void AdNetworks::Pump() {
    // The small margin absorbs rounding: a report due at 0.1 + 0.2, which is slightly above 0.3 in
    // doubles, still runs when the clock says 0.3. The time is read once, so reports queued by a
    // handler join this pass only if they are due by then.
    const double now = clock_() + 1e-9;
    while (!schedule_.empty() && schedule_.begin()->first.first <= now) {
        Report r = std::move(schedule_.begin()->second);
        // Removed before release runs, because both release and the handlers may queue or trigger
        // further changes to schedule_. The loop then looks at the front again instead of holding
        // an iterator.
        schedule_.erase(schedule_.begin());
        if (std::function<void()> work = r.release()) Deliver(r.thread, std::move(work));
    }
}

// Decides one load for either network; a unit without a rule is filled. Callers ask only when the
// id is not empty and there is a connection, so a load refused for those reasons uses up no step
// of a sequence.
AdOutcome AdNetworks::NextOutcome(const std::string& unit) {
    auto it = settings_.fill.find(unit);
    if (it == settings_.fill.end()) return AdOutcome::Fill;
    FillRule& r = it->second;
    switch (r.kind) {
        case FillRule::Kind::Always:
            return AdOutcome::Fill;
        case FillRule::Kind::Never:
            return AdOutcome::NoFill;
        case FillRule::Kind::Probability:
            // The draw lies in [0, 1), so a probability of 1 fills each time and 0 does not fill
            // at all.
            return std::uniform_real_distribution<double>(0, 1)(rng_) < r.probability ? AdOutcome::Fill
                                                                                      : AdOutcome::NoFill;
        case FillRule::Kind::Sequence:
            break;
    }
    // The last outcome repeats. For nofill, fill the index runs 0, 1, 1 and so on, with next
    // stopping at 2. The sequence must not be empty, or size() - 1 would wrap; ApplyAdsSetting
    // refuses a fill rule without outcomes.
    AdOutcome o = r.sequence[std::min(r.next, r.sequence.size() - 1)];
    if (r.next < r.sequence.size()) r.next++;
    return o;
}

// ---- primary network ----------------------------------------------------------------------------

void AdNetworks::Initialize(std::function<void(MobileAds::AdapterStatusMap)> done) {
    Write("init");
    // The adapter list is read when the report comes due, not when the call is made, so adapters
    // set in between are included.
    At(settings_.initDelay, 0, [this, done = std::move(done)]() -> std::function<void()> {
        Write("ready " + std::to_string(settings_.adapters.size()) + " adapters");
        if (!done) return nullptr;
        return [done, map = settings_.adapters] { done(map); };
    });
}

// objects_ takes a share of the new ad, which keeps it alive for queued reports even if the game
// holds no handle to it.
std::shared_ptr<Ad> AdNetworks::Make(int format, const std::string& unit) {
    auto ad = std::make_shared<Ad>();
    // Fallback shows draw from the same counter, so an id from AdsOnScreen names one show or ad
    // across both networks.
    ad->id = nextId_++;
    ad->format = format;
    ad->unit = unit;
    objects_.push_back(ad);
    return ad;
}

// The outcome is fixed here, at the call, and only announced after the latency. Jitter may thus
// swap the reports of two loads without changing which step of a fill sequence each got, and
// losing the connection later does not fail a load under way. With ri the result goes to that
// callback instead of the ad's handlers.
void AdNetworks::Load(const std::shared_ptr<Ad>& ad,
                      std::function<void(std::shared_ptr<Ad>, const AdError*)> ri) {
    if (ad->destroyed) return;
    const std::string unit = UnitText(ad->unit);
    Write("load " + unit);
    AdOutcome o;
    AdError err;
    if (ad->unit.empty()) {
        o = AdOutcome::Error;
        err = {1, "Invalid ad unit id."};
    } else if (!online_()) {
        o = AdOutcome::Error;
        err = {2, "Network error."};
    } else {
        o = NextOutcome(ad->unit);
        if (o == AdOutcome::NoFill) err = {3, "No fill."};
        if (o == AdOutcome::Error) err = {0, "Internal error."};
    }
    std::weak_ptr<Ad> weak = ad;
    At(settings_.latency, ThreadFor(*ad), [this, weak, o, err, unit, ri]() -> std::function<void()> {
        auto a = weak.lock();
        if (!a || a->destroyed) return nullptr;
        if (o == AdOutcome::Fill) {
            Write("loaded " + unit);
            a->loaded = true;
            // Unlike loaded, this stays set through a later failed load, so a banner goes on
            // showing the ad it has.
            a->hasAd = true;
            if (ri) return [ri, a] { ri(a, nullptr); };
            return Fire(*a, md::kLoaded);
        }
        Write((o == AdOutcome::NoFill ? "nofill " : "error ") + unit);
        a->loaded = false;
        if (ri) {
            // The caller gets a null ad on failure and so has no handle to destroy; objects_ has
            // to let go of it here.
            objects_.erase(std::remove(objects_.begin(), objects_.end(), a), objects_.end());
            // err lives inside the job, so the pointer is good only for the duration of the call.
            return [ri, err] { ri(nullptr, &err); };
        }
        Args args;
        args.error = err;
        return Fire(*a, md::kFailedToLoad, args);
    });
}

// Changes the ad's state at once but leaves the reports to Pump. An ad that is not loaded gives a
// kFailedToShow report for the rewarded formats, and nothing beyond the log line for an
// interstitial.
void AdNetworks::Show(const std::shared_ptr<Ad>& ad, std::function<void(MobileAds::Reward)> earned) {
    const std::string unit = UnitText(ad->unit);
    Write("show " + unit);
    if (ad->destroyed) return;
    std::weak_ptr<Ad> weak = ad;
    if (!ad->loaded) {
        if (ad->format == md::kInterstitial) return;  // nothing to show, nothing reported
        At(
            0, ThreadFor(*ad),
            [this, weak, unit]() -> std::function<void()> {
                auto a = weak.lock();
                if (!a || a->destroyed) return nullptr;
                Write("showfail " + unit);
                Args args;
                args.error = {0, "The ad is not ready to be shown."};
                return Fire(*a, md::kFailedToShow, args);
            },
            true);
        return;
    }
    ad->loaded = false;
    ad->onScreen = true;
    ad->earned = false;
    ad->earnedCallback = std::move(earned);
    At(
        0, ThreadFor(*ad),
        [this, weak, unit]() -> std::function<void()> {
            auto a = weak.lock();
            if (!a || a->destroyed || !a->onScreen) return nullptr;
            Write("open " + unit);
            return Fire(*a, md::kOpening);
        },
        true);
    // Comes after the opening is queued, so a viewer that acts after 0 seconds still does so
    // behind it.
    ScheduleViewer(ad, ad->earnedCallback);
}

// Plans what the viewer does with an ad now on screen. Calling it again for the same show replaces
// the plan: the new token voids the old reports, and closeAt is worked out afresh.
void AdNetworks::ScheduleViewer(const std::shared_ptr<Ad>& ad,
                                std::function<void(MobileAds::Reward)> earned) {
    const ViewerRule v = settings_.viewer;
    const int token = ++ad->showToken;
    // Jitter is drawn once and the reports below are queued as exact, so the reward, the payment
    // and the close keep the same due time and follow the order of queuing.
    const double closeIn = Delay(v.seconds);
    ad->closeAt = clock_() + closeIn;
    std::weak_ptr<Ad> weak = ad;
    const std::string unit = UnitText(ad->unit);
    // Gives the ad only while this very plan still holds: alive, not destroyed, on screen and with
    // an unchanged token.
    auto current = [weak, token]() -> std::shared_ptr<Ad> {
        auto a = weak.lock();
        return a && !a->destroyed && a->onScreen && a->showToken == token ? a : nullptr;
    };
    if (v.action == ViewerRule::Action::Click)
        At(
            std::min(1.0, closeIn), ThreadFor(*ad),
            [this, current, unit]() -> std::function<void()> {
                if (current()) Write("click " + unit);
                return nullptr;
            },
            true);
    if (v.action == ViewerRule::Action::Earn || v.action == ViewerRule::Action::Click ||
        v.action == ViewerRule::Action::Person) {
        At(
            closeIn, ThreadFor(*ad),
            [this, current, unit, earned]() -> std::function<void()> {
                auto a = current();
                // Interstitials carry no reward, so for them an earning viewer amounts to a plain
                // close.
                if (!a || a->format == md::kInterstitial) return nullptr;
                a->earned = true;
                Write("reward " + unit);
                MobileAds::Reward reward{"coins", 1};
                // This format's reward goes to the callback given to Show; a rewarded ad's goes to
                // its kReward handlers.
                if (a->format == md::kRewardedInterstitial)
                    return earned ? std::function<void()>([earned, reward] { earned(reward); }) : nullptr;
                Args args;
                args.reward = reward;
                return Fire(*a, md::kReward, args);
            },
            true);
    }
    // The close: a rewarded interstitial also reports what the impression paid, before or after
    // its dismissal as the settings say.
    auto paid = [this, weak, token, unit]() -> std::function<void()> {
        auto a = weak.lock();
        // Does not use current(), because with dismissed-first the close has already cleared
        // onScreen. By then objects_ has let go of the ad as well, so the payment is reported only
        // if the game still holds its handle.
        if (!a || a->destroyed || a->showToken != token || a->format != md::kRewardedInterstitial)
            return nullptr;
        Write("paid " + unit);
        Args args;
        args.value = {12000, "USD"};
        return Fire(*a, md::kPaid, args);
    };
    auto closed = [this, current, unit]() -> std::function<void()> {
        auto a = current();
        if (!a) return nullptr;
        Write("close " + unit);
        a->onScreen = false;
        auto work = Fire(*a, md::kClosed);
        // The rewarded formats leave objects_ at their close. The local pointer keeps the ad alive
        // until this function ends, and the job holds its own copy of the handlers.
        if (a->format == md::kRewarded || a->format == md::kRewardedInterstitial)
            objects_.erase(std::remove(objects_.begin(), objects_.end(), a), objects_.end());
        return work;
    };
    // A person closes it themselves, through the close button.
    if (v.action == ViewerRule::Action::Person) return;
    // Both reports share a due time, so whichever is queued first is delivered first.
    if (settings_.paidFirst) At(closeIn, ThreadFor(*ad), paid, true);
    At(closeIn, ThreadFor(*ad), closed, true);
    if (!settings_.paidFirst) At(closeIn, ThreadFor(*ad), paid, true);
}

// Silences the ad: no closed event is sent, and reports still queued find destroyed set. The ad
// itself lives on for as long as the caller's handle does, which is why destroyed() can still be
// asked afterwards.
void AdNetworks::Destroy(Ad& ad) {
    if (ad.destroyed) return;
    ad.destroyed = true;
    ad.onScreen = false;
    ad.loaded = false;
    Write("destroy " + UnitText(ad.unit));
    objects_.erase(
        std::remove_if(objects_.begin(), objects_.end(), [&](const auto& a) { return a.get() == &ad; }),
        objects_.end());
}

// op 0 shows, 1 hides and any other value moves; position is read only for a move. Showing or
// moving a banner that has no ad yet is remembered, but OnScreen lists it only once one has
// loaded.
void AdNetworks::Banner(Ad& ad, int op, int position) {
    if (ad.destroyed) return;
    const std::string unit = UnitText(ad.unit);
    if (op == 0) {
        ad.visible = true;
        Write("banner " + unit + " show " + std::to_string(ad.position));
    } else if (op == 1) {
        ad.visible = false;
        Write("banner " + unit + " hide");
    } else {
        ad.position = position;
        Write("banner " + unit + " move " + std::to_string(position));
    }
}

// ---- fallback network ---------------------------------------------------------------------------

void AdNetworks::FallbackInitialize(const std::string& gameId, bool testMode,
                                    std::shared_ptr<FallbackAds::InitializationListener> l) {
    Write("fallback init " + gameId + (testMode ? " test" : ""));
    // The answer is settled at the call and delivered after the delay. An empty game id fails with
    // INVALID_ARGUMENT even when the settings ask for success.
    bool ok = settings_.fallbackInitOk && !gameId.empty();
    auto error =
        gameId.empty() ? FallbackAds::InitializationError::INVALID_ARGUMENT : settings_.fallbackInitError;
    std::string message = gameId.empty() ? "Game id is empty" : settings_.fallbackInitMessage;
    At(settings_.initDelay, kFallbackThread, [this, l, ok, error, message]() -> std::function<void()> {
        // Until the first answer arrives both flags keep their starting values, so FallbackLoad
        // goes by the last answer delivered, not by a start still under way.
        fallbackReady_ = ok;
        fallbackFailed_ = !ok;
        Write(ok ? "fallback ready" : std::string("fallback initfail ") + FallbackAds::Name(error));
        if (!l) return nullptr;
        if (ok) return [l] { l->OnInitializationComplete(); };
        return [l, error, message] { l->OnInitializationFailed(error, message); };
    });
}

void AdNetworks::FallbackLoad(const std::string& placement, std::shared_ptr<FallbackAds::LoadListener> l) {
    const std::string unit = UnitText(placement);
    Write("fallback load " + unit);
    using E = FallbackAds::LoadError;
    bool fill = false;
    E err = E::INTERNAL_ERROR;
    std::string message;
    // Checked in this order, so a failed start hides an empty placement, which in turn hides a
    // missing connection. Only a load that passes all three consults the fill rules.
    if (fallbackFailed_) {
        err = E::INITIALIZE_FAILED;
        message = "The network did not start";
    } else if (placement.empty()) {
        err = E::INVALID_ARGUMENT;
        message = "Placement id is empty";
    } else if (!online_()) {
        err = E::TIMEOUT;
        message = "No answer from the ad server";
    } else {
        AdOutcome o = NextOutcome(placement);
        fill = o == AdOutcome::Fill;
        err = o == AdOutcome::NoFill ? E::NO_FILL : E::INTERNAL_ERROR;
        message = o == AdOutcome::NoFill ? "No fill for this placement" : "Internal error";
    }
    At(settings_.latency, kFallbackThread,
       [this, l, placement, unit, fill, err, message]() -> std::function<void()> {
           if (fill) {
               // Set when the report is released, so a show asked for before then is refused as
               // not ready. A failed load does not clear what an earlier one loaded.
               fallbackLoaded_[placement] = true;
               Write("fallback loaded " + unit);
               if (!l) return nullptr;
               return [l, placement] { l->OnAdLoaded(placement); };
           }
           Write((err == E::NO_FILL ? "fallback nofill "
                                    : std::string("fallback error ") + FallbackAds::Name(err) + " ") +
                 unit);
           if (!l) return nullptr;
           return [l, placement, err, message] { l->OnAdFailedToLoad(placement, err, message); };
       });
}

void AdNetworks::FallbackShow(const std::string& placement, std::shared_ptr<FallbackAds::ShowListener> l) {
    const std::string unit = UnitText(placement);
    Write("fallback show " + unit);
    using E = FallbackAds::ShowError;
    const bool ready = fallbackLoaded_[placement];
    const bool online = online_();
    // The first reason that applies is the one reported: not ready, then no connection, then
    // another fallback ad showing. A refusal leaves the loaded mark alone, so the same ad can be
    // shown once the obstacle is gone.
    if (!ready || !online || fallbackShowing_) {
        E err = !ready ? E::NOT_READY : !online ? E::NO_CONNECTION : E::INTERNAL_ERROR;
        std::string message = !ready    ? "Placement is not ready"
                              : !online ? "No connection"
                                        : "Another ad is showing";
        At(
            0, kFallbackThread,
            [this, l, placement, unit, err, message]() -> std::function<void()> {
                Write("fallback showfail " + unit);
                if (!l) return nullptr;
                return [l, placement, err, message] { l->OnShowFailure(placement, err, message); };
            },
            true);
        return;
    }
    fallbackLoaded_[placement] = false;
    auto show = std::make_shared<FallbackShowState>();
    show->id = nextId_++;
    show->placement = placement;
    show->listener = std::move(l);
    // Stays set until the show's close is released, which limits the fallback network to one ad at
    // a time.
    fallbackShowing_ = show;
    At(
        0, kFallbackThread,
        [this, show, unit]() -> std::function<void()> {
            Write("fallback start " + unit);
            if (!show->listener) return nullptr;
            return [l = show->listener, p = show->placement] { l->OnShowStart(p); };
        },
        true);
    ScheduleFallbackViewer(show);
}

// The fallback counterpart of ScheduleViewer, with the same token rule for replacing a plan. There
// is no separate reward report: the completion state tells the listener whether the ad was seen to
// its end.
void AdNetworks::ScheduleFallbackViewer(const std::shared_ptr<FallbackShowState>& show) {
    const ViewerRule v = settings_.viewer;
    const int token = ++show->token;
    const double closeIn = Delay(v.seconds);
    show->closeAt = clock_() + closeIn;
    const std::string unit = UnitText(show->placement);
    if (v.action == ViewerRule::Action::Person) {
        // Seen to its end, it completes when the person closes it; before, it is skipped.
        At(
            closeIn, kFallbackThread,
            [show, token]() -> std::function<void()> {
                if (!show->done && show->token == token) show->watched = true;
                return nullptr;
            },
            true);
        return;
    }
    if (v.action == ViewerRule::Action::Click)
        At(
            std::min(1.0, closeIn), kFallbackThread,
            [this, show, token, unit]() -> std::function<void()> {
                if (show->done || show->token != token) return nullptr;
                Write("fallback click " + unit);
                if (!show->listener) return nullptr;
                return [l = show->listener, p = show->placement] { l->OnShowClick(p); };
            },
            true);
    // A viewer set to close or skip gives SKIPPED, one that earns or clicks gives COMPLETED.
    const bool completed = v.action == ViewerRule::Action::Earn || v.action == ViewerRule::Action::Click;
    At(
        closeIn, kFallbackThread,
        [this, show, token, unit, completed]() -> std::function<void()> {
            if (show->done || show->token != token) return nullptr;
            show->done = true;
            // Cleared before the listener runs, so its OnShowComplete may show another fallback ad
            // at once.
            if (fallbackShowing_ == show) fallbackShowing_.reset();
            Write((completed ? "fallback complete " : "fallback skip ") + unit);
            if (!show->listener) return nullptr;
            auto state = completed ? FallbackAds::ShowCompletionState::COMPLETED
                                   : FallbackAds::ShowCompletionState::SKIPPED;
            return [l = show->listener, p = show->placement, state] { l->OnShowComplete(p, state); };
        },
        true);
}

// ---- screen -------------------------------------------------------------------------------------

std::vector<AdsOnScreen::Item> AdNetworks::OnScreen() const {
    // Lists full-screen ads first, then the fallback ad, then banners.
    std::vector<AdsOnScreen::Item> out;
    const double now = clock_();
    for (const auto& a : objects_) {
        if (!a->onScreen || a->format == md::kBanner) continue;
        AdsOnScreen::Item it;
        it.id = a->id;
        it.kind = a->format == md::kInterstitial ? AdsOnScreen::Kind::Interstitial
                  : a->format == md::kRewarded   ? AdsOnScreen::Kind::Rewarded
                                                 : AdsOnScreen::Kind::RewardedInterstitial;
        it.unit = a->unit;
        // Stays at 0 once the time is up, as happens with a person viewer, whose ad remains open
        // until ViewerClose.
        it.secondsLeft = float(std::max(0.0, a->closeAt - now));
        it.rewardEarned = a->earned;
        out.push_back(it);
    }
    if (fallbackShowing_) {
        AdsOnScreen::Item it;
        it.id = fallbackShowing_->id;
        it.kind = AdsOnScreen::Kind::Fallback;
        it.unit = fallbackShowing_->placement;
        it.secondsLeft = float(std::max(0.0, fallbackShowing_->closeAt - now));
        it.rewardEarned = fallbackShowing_->watched;
        out.push_back(it);
    }
    for (const auto& a : objects_) {
        if (a->format != md::kBanner || !a->visible || !a->hasAd) continue;
        AdsOnScreen::Item it;
        it.id = a->id;
        it.kind = AdsOnScreen::Kind::Banner;
        it.unit = a->unit;
        it.position = a->position;
        it.width = a->size == MobileAds::AdSize::Banner ? 320 : 300;
        it.height = a->size == MobileAds::AdSize::Banner ? 50 : 250;
        out.push_back(it);
    }
    return out;
}

// Reuses the normal planning with a rule of 0 seconds, which voids the old plan through the token.
// The close itself reaches the game from Pump, not from within this call. An id that matches no
// open full-screen ad changes nothing.
void AdNetworks::ViewerClose(int id) {
    // The close comes now: the viewer rule of this one show is "skip 0" (or "close 0" once the
    // reward was earned), exact whatever the jitter.
    const ViewerRule keepViewer = settings_.viewer;
    const double keepJitter = settings_.jitter;
    settings_.jitter = 0;
    if (fallbackShowing_ && fallbackShowing_->id == id) {
        // Earn makes a watched show report COMPLETED, and Skip makes an unwatched one report
        // SKIPPED.
        settings_.viewer = {fallbackShowing_->watched ? ViewerRule::Action::Earn : ViewerRule::Action::Skip,
                            0};
        ScheduleFallbackViewer(fallbackShowing_);
    } else {
        for (const auto& a : objects_)
            if (a->id == id && a->onScreen && a->format != md::kBanner) {
                // Neither action queues a reward, so one that was already given is not given
                // twice.
                settings_.viewer = {a->earned ? ViewerRule::Action::Close : ViewerRule::Action::Skip, 0};
                ScheduleViewer(a, a->earnedCallback);
                break;
            }
    }
    // The planning functions copy the rule and draw their delay during the call, so the real
    // settings can return at once without touching what was just queued.
    settings_.viewer = keepViewer;
    settings_.jitter = keepJitter;
}

// Only banners turn a click into events for the game: opening now and closed one second later. A
// click on a primary full-screen ad is just logged, while a fallback show passes it to its
// listener. The viewer's plan and its closing time stay as they are.
void AdNetworks::ViewerClick(int id) {
    if (fallbackShowing_ && fallbackShowing_->id == id && !fallbackShowing_->done) {
        auto show = fallbackShowing_;
        const std::string unit = UnitText(show->placement);
        At(
            0, kFallbackThread,
            [this, show, unit]() -> std::function<void()> {
                if (show->done) return nullptr;
                Write("fallback click " + unit);
                if (!show->listener) return nullptr;
                return [l = show->listener, p = show->placement] { l->OnShowClick(p); };
            },
            true);
        return;
    }
    for (const auto& a : objects_) {
        if (a->id != id || a->destroyed) continue;
        const std::string unit = UnitText(a->unit);
        std::weak_ptr<Ad> weak = a;
        At(
            0, ThreadFor(*a),
            [this, weak, unit]() -> std::function<void()> {
                auto ad = weak.lock();
                if (!ad || ad->destroyed) return nullptr;
                Write("click " + unit);
                return ad->format == md::kBanner ? Fire(*ad, md::kOpening) : nullptr;
            },
            true);
        if (a->format == md::kBanner)
            At(
                1, ThreadFor(*a),
                [weak]() -> std::function<void()> {
                    auto ad = weak.lock();
                    if (!ad || ad->destroyed) return nullptr;
                    return Fire(*ad, md::kClosed);
                },
                true);
        return;
    }
}

}  // namespace ws::sdk

// ---- platform/ calls, served by the current runtime's networks ----------------------------------

namespace ws {

namespace {
sdk::AdNetworks& Net() { return sdk::AdNetworks::Current(); }
}  // namespace

namespace MobileAds {

std::string AdError::ToString() const { return "Code: " + std::to_string(code) + ", Message: " + message; }

void Initialize(std::function<void(AdapterStatusMap)> done) { Net().Initialize(std::move(done)); }
// Handlers run on worker threads; this is how they pass work back to the runtime.
void RunOnMainLoop(std::function<void()> work) { engine::Runtime::Current().Post(std::move(work)); }

const std::string& AdObject::unitId() const { return ad_->unit; }
bool AdObject::IsLoaded() const { return ad_->loaded && !ad_->destroyed; }
void AdObject::Destroy() { Net().Destroy(*ad_); }
bool AdObject::destroyed() const { return ad_->destroyed; }
bool AdObject::onScreen() const { return ad_->onScreen; }

namespace {
// Wraps a handler of any supported signature into the common form stored in Ad::handlers. The
// signature is tested at compile time, and what takes neither nothing, an AdError nor a Reward is
// called with the AdValue. Empty handlers are dropped here because calling one would throw.
template <class F>
void Add(detail::Ad& ad, detail::Event e, F h) {
    if (!h) return;
    ad.handlers[e].push_back([h = std::move(h)](const detail::Args& a) {
        if constexpr (std::is_invocable_v<F>)
            h();
        else if constexpr (std::is_invocable_v<F, AdError>)
            h(a.error);
        else if constexpr (std::is_invocable_v<F, Reward>)
            h(a.reward);
        else
            h(a.value);
    });
}
}  // namespace

InterstitialAd::InterstitialAd(const std::string& unitId)
    : AdObject(Net().Make(detail::kInterstitial, unitId)) {}
void InterstitialAd::AddOnAdLoaded(std::function<void()> h) { Add(*ad_, detail::kLoaded, std::move(h)); }
void InterstitialAd::AddOnAdFailedToLoad(std::function<void(AdError)> h) {
    Add(*ad_, detail::kFailedToLoad, std::move(h));
}
void InterstitialAd::AddOnAdOpening(std::function<void()> h) { Add(*ad_, detail::kOpening, std::move(h)); }
void InterstitialAd::AddOnAdClosed(std::function<void()> h) { Add(*ad_, detail::kClosed, std::move(h)); }
void InterstitialAd::LoadAd(const AdRequest&) { Net().Load(ad_); }
void InterstitialAd::Show() { Net().Show(ad_); }

RewardedAd::RewardedAd(const std::string& unitId) : AdObject(Net().Make(detail::kRewarded, unitId)) {}
void RewardedAd::AddOnAdLoaded(std::function<void()> h) { Add(*ad_, detail::kLoaded, std::move(h)); }
void RewardedAd::AddOnAdFailedToLoad(std::function<void(AdError)> h) {
    Add(*ad_, detail::kFailedToLoad, std::move(h));
}
void RewardedAd::AddOnAdOpening(std::function<void()> h) { Add(*ad_, detail::kOpening, std::move(h)); }
void RewardedAd::AddOnAdFailedToShow(std::function<void(AdError)> h) {
    Add(*ad_, detail::kFailedToShow, std::move(h));
}
void RewardedAd::AddOnUserEarnedReward(std::function<void(Reward)> h) {
    Add(*ad_, detail::kReward, std::move(h));
}
void RewardedAd::AddOnAdClosed(std::function<void()> h) { Add(*ad_, detail::kClosed, std::move(h)); }
void RewardedAd::LoadAd(const AdRequest&) { Net().Load(ad_); }
void RewardedAd::Show() { Net().Show(ad_); }

// The game gets its object only through done, on a worker thread, with either an ad or an error.
// Until then objects_ holds the only lasting share, and the queued report finds the ad through it.
void RewardedInterstitialAd::Load(const std::string& unitId, const AdRequest&, LoadCallback done) {
    auto ad = Net().Make(detail::kRewardedInterstitial, unitId);
    Net().Load(ad, [done = std::move(done)](std::shared_ptr<detail::Ad> a, const AdError* err) {
        if (!done) return;
        if (err)
            done(nullptr, *err);
        else
            done(std::make_shared<RewardedInterstitialAd>(std::move(a)), std::nullopt);
    });
}
void RewardedInterstitialAd::AddOnAdFailedToPresent(std::function<void(AdError)> h) {
    Add(*ad_, detail::kFailedToShow, std::move(h));
}
// This format's present, dismiss and failed-to-present events are the shared kOpening, kClosed and
// kFailedToShow under other names.
void RewardedInterstitialAd::AddOnAdDidPresent(std::function<void()> h) {
    Add(*ad_, detail::kOpening, std::move(h));
}
void RewardedInterstitialAd::AddOnAdDidDismiss(std::function<void()> h) {
    Add(*ad_, detail::kClosed, std::move(h));
}
void RewardedInterstitialAd::AddOnPaidEvent(std::function<void(AdValue)> h) {
    Add(*ad_, detail::kPaid, std::move(h));
}
void RewardedInterstitialAd::Show(std::function<void(Reward)> earned) { Net().Show(ad_, std::move(earned)); }

BannerView::BannerView(const std::string& unitId, AdSize size, int position)
    : AdObject(Net().Make(detail::kBanner, unitId)) {
    ad_->size = size;
    ad_->position = position;
}
void BannerView::AddOnAdLoaded(std::function<void()> h) { Add(*ad_, detail::kLoaded, std::move(h)); }
void BannerView::AddOnAdFailedToLoad(std::function<void(AdError)> h) {
    Add(*ad_, detail::kFailedToLoad, std::move(h));
}
void BannerView::AddOnAdOpening(std::function<void()> h) { Add(*ad_, detail::kOpening, std::move(h)); }
void BannerView::AddOnAdClosed(std::function<void()> h) { Add(*ad_, detail::kClosed, std::move(h)); }
void BannerView::LoadAd(const AdRequest&) { Net().Load(ad_); }
void BannerView::Show() { Net().Banner(*ad_, 0, 0); }
void BannerView::Hide() { Net().Banner(*ad_, 1, 0); }
void BannerView::SetPosition(int position) { Net().Banner(*ad_, 2, position); }

}  // namespace MobileAds

namespace FallbackAds {

// These spellings also serve as input: ParseEnum compares the fallback-init setting with them. The
// final return covers a value outside the enum.
const char* Name(InitializationError e) {
    switch (e) {
        case InitializationError::INTERNAL_ERROR:
            return "INTERNAL_ERROR";
        case InitializationError::INVALID_ARGUMENT:
            return "INVALID_ARGUMENT";
        case InitializationError::AD_BLOCKER_DETECTED:
            return "AD_BLOCKER_DETECTED";
    }
    return "INTERNAL_ERROR";
}
// The text appears in the log line of a failed fallback load, except for NO_FILL, which
// FallbackLoad words as "nofill".
const char* Name(LoadError e) {
    switch (e) {
        case LoadError::NO_FILL:
            return "NO_FILL";
        case LoadError::TIMEOUT:
            return "TIMEOUT";
        case LoadError::INTERNAL_ERROR:
            return "INTERNAL_ERROR";
        case LoadError::INVALID_ARGUMENT:
            return "INVALID_ARGUMENT";
        case LoadError::INITIALIZE_FAILED:
            return "INITIALIZE_FAILED";
    }
    return "INTERNAL_ERROR";
}
const char* Name(ShowError e) {
    switch (e) {
        case ShowError::NOT_READY:
            return "NOT_READY";
        case ShowError::NO_CONNECTION:
            return "NO_CONNECTION";
        case ShowError::INTERNAL_ERROR:
            return "INTERNAL_ERROR";
        case ShowError::INVALID_ARGUMENT:
            return "INVALID_ARGUMENT";
        case ShowError::NOT_INITIALIZED:
            return "NOT_INITIALIZED";
    }
    return "INTERNAL_ERROR";
}

void Initialize(const std::string& gameId, bool testMode, std::shared_ptr<InitializationListener> listener) {
    Net().FallbackInitialize(gameId, testMode, std::move(listener));
}
void Load(const std::string& placementId, std::shared_ptr<LoadListener> listener) {
    Net().FallbackLoad(placementId, std::move(listener));
}
void Show(const std::string& placementId, std::shared_ptr<ShowListener> listener) {
    Net().FallbackShow(placementId, std::move(listener));
}

}  // namespace FallbackAds

namespace AdsOnScreen {
// Asks Exists first, since Net() would build the networks merely to report an empty screen.
std::vector<Item> List() { return sdk::AdNetworks::Exists() ? Net().OnScreen() : std::vector<Item>{}; }
void Close(int id) { Net().ViewerClose(id); }
void Click(int id) { Net().ViewerClick(id); }
}  // namespace AdsOnScreen

}  // namespace ws
