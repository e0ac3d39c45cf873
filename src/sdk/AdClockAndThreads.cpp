// The networks' clock and threads: reports scheduled on the run's real clock, released at the
// start of a frame, each run on its network thread.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/Runtime.h"
#include "sdk/AdNetworksInternal.h"

namespace ws::sdk {

using MobileAds::AdError;
using MobileAds::detail::Ad;
using MobileAds::detail::Args;

namespace {
// The one instance in use: set by Current(), cleared by the destructor.
AdNetworks* g_current = nullptr;
}  // namespace

// One thread that runs one job at a time. `busy` is true from the handing over of a job until it
// has finished, and one condition variable serves both directions, so each wait tests its own
// condition.
struct AdNetworks::Worker {
    std::mutex m;
    std::condition_variable cv;
    std::function<void()> job;
    bool busy = false;
    bool stop = false;
    // Declared last: members are initialised in order, so the mutex, the condition variable and
    // the flags exist before Run() starts using them.
    std::thread thread;

    Worker() : thread([this] { Run(); }) {}
    ~Worker() {
        Stop();
        thread.join();
    }
    // Asks the thread to end without waiting for it.
    void Stop() {
        {
            std::lock_guard lock(m);
            stop = true;
        }
        cv.notify_all();
    }
    // Holds the lock except while a job runs, so Stop() can set its flag meanwhile; the flag is
    // then seen at the next wait.
    void Run() {
        std::unique_lock lock(m);
        for (;;) {
            cv.wait(lock, [this] { return stop || busy; });
            if (stop) return;
            std::function<void()> j = std::move(job);
            lock.unlock();
            j();
            lock.lock();
            busy = false;
            cv.notify_all();
        }
    }
    // Runs `work` on this thread and waits until it is done.
    void RunAndWait(std::function<void()> work) {
        std::unique_lock lock(m);
        job = std::move(work);
        busy = true;
        cv.notify_all();
        cv.wait(lock, [this] { return !busy; });
    }
};

AdNetworks::AdNetworks(uint64_t seed, Post post, Line line, Clock clock, Online online)
    : post_(std::move(post)),
      line_(std::move(line)),
      clock_(std::move(clock)),
      online_(std::move(online)),
      rng_(seed ^ 0xad5eedULL) {}

AdNetworks::~AdNetworks() {
    // All are told first, so the threads end together rather than one after the other.
    for (auto& w : workers_) w->Stop();
    // Each Worker's destructor joins its thread, so a job still running finishes before the other
    // members go.
    workers_.clear();
    if (g_current == this) g_current = nullptr;
}

bool AdNetworks::Exists() { return g_current != nullptr; }

// Created on first use and tied to the runtime current at that moment, which supplies clock,
// posting, log and reachability, pumps it through an input poll and deletes it at shutdown.
AdNetworks& AdNetworks::Current() {
    if (g_current) return *g_current;
    engine::Runtime& rt = engine::Runtime::Current();
    engine::Runtime* owner = &rt;
    g_current = new AdNetworks(
        rt.config().seed, [owner](std::function<void()> w) { owner->Post(std::move(w)); },
        [owner](const std::string& l) { owner->Write("ad", l); }, [owner] { return owner->time.unscaled; },
        [owner] { return owner->reachability != Device::Reachability::NotReachable; });
    AdNetworks* self = g_current;
    rt.AddInputPoll([self] {
        // Compares the pointer before using it, so the poll does nothing once the destructor has
        // cleared g_current.
        if (g_current == self) self->Pump();
    });
    rt.AtShutdown([self] { delete self; });
    return *g_current;
}

std::string AdNetworks::UnitText(const std::string& id) const {
    std::string name = namer_ ? namer_(id) : std::string();
    return name.empty() ? id : name + " " + id;
}

// Each part brings its own leading space, to be appended to a line: refused consent for a child
// gives " non-personalized child-directed", and nothing set gives an empty string.
std::string AdNetworks::PrivacyText(const AdPrivacy& p) {
    std::string out = p.consent == AdPrivacy::Consent::Granted   ? " personalized"
                      : p.consent == AdPrivacy::Consent::Refused ? " non-personalized"
                                                                 : "";
    if (p.childDirected) out += " child-directed";
    return out;
}

void AdNetworks::Write(const std::string& what) {
    if (line_) line_(what);
}

int AdNetworks::liveObjects() const {
    return int(std::count_if(objects_.begin(), objects_.end(), [](const auto& a) {
        return a->format == md::kInterstitial || a->format == md::kBanner;
    }));
}

double AdNetworks::Delay(double base) {
    if (settings_.jitter <= 0) return base;
    std::uniform_real_distribution<double> d(-settings_.jitter, settings_.jitter);
    return std::max(0.0, base + d(rng_));
}

// Keyed by due time and then by a running number, so reports due at the same instant are released
// in the order they were scheduled. `exact` leaves out the jitter.
void AdNetworks::At(double delay, int thread, std::function<std::function<void()>()> release, bool exact) {
    double due = clock_() + (exact ? delay : Delay(delay));
    uint64_t seq = seq_++;
    schedule_.emplace(std::make_pair(due, seq), Report{due, seq, thread, std::move(release)});
}

// The four threads start with the first delivery, so `thread` must be 0 to 3. The caller blocks
// until the work is done, which keeps reports from overlapping even across threads.
void AdNetworks::Deliver(int thread, std::function<void()> work) {
    if (workers_.empty())
        for (int i = 0; i < 4; ++i) workers_.push_back(std::make_unique<Worker>());
    workers_[size_t(thread)]->RunAndWait(std::move(work));
}

void AdNetworks::Pump() {
    // The tiny allowance lets a report through whose due time is off by floating-point rounding.
    const double now = clock_() + 1e-9;
    while (!schedule_.empty() && schedule_.begin()->first.first <= now) {
        Report r = std::move(schedule_.begin()->second);
        // Taken out before release() is called, so that the callback may schedule more. The loop
        // looks at the front afresh each time, and a new report already due by `now` goes out in
        // this same call.
        schedule_.erase(schedule_.begin());
        // release() runs here on the pumping thread; only the work it returns goes to the network
        // thread, and an empty result delivers nothing.
        if (std::function<void()> work = r.release()) Deliver(r.thread, std::move(work));
    }
}

// Decides how the next request for a unit ends; a unit without a rule fills.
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
            return std::uniform_real_distribution<double>(0, 1)(rng_) < r.probability ? AdOutcome::Fill
                                                                                      : AdOutcome::NoFill;
        case FillRule::Kind::Sequence:
            break;
    }
    // Past its end a sequence repeats its last entry: with NoFill, Fill the calls give NoFill,
    // Fill, Fill and so on, as `next` stops at 2 and the index is held at 1.
    AdOutcome o = r.sequence[std::min(r.next, r.sequence.size() - 1)];
    if (r.next < r.sequence.size()) r.next++;
    return o;
}

}  // namespace ws::sdk
