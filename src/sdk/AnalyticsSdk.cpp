/*
 * Runs the analytics service that the Analytics functions at the end forward to. The first use
 * builds one AnalyticsSdk, hooks it into the runtime's frame, flush and shutdown callbacks, and
 * wires its output to the runtime. An event goes from LogEvent into the event store, and
 * ReportStored later passes its name to the transcript; a separate delivery reads the same
 * database file to send the rows on. Dependency checks run on threads of their own and post their
 * result back to the main loop.
 */
#include "sdk/AnalyticsSdk.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/Runtime.h"
#include "engine/SqliteFile.h"

namespace ws {
namespace {

// Read in both directions: a status without a row here would be named "UnavailableOther" by
// StatusName and could not be parsed by ParseStatus.
constexpr struct {
    Analytics::DependencyStatus status;
    const char* name;
} kStatusNames[] = {
    {Analytics::DependencyStatus::Available, "Available"},
    {Analytics::DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {Analytics::DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {Analytics::DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {Analytics::DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {Analytics::DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {Analytics::DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"},
    {Analytics::DependencyStatus::UnavailableOther, "UnavailableOther"},
};

constexpr const char* kStatusVariable = "WS_ANALYTICS_STATUS";

// Owned here: Current() creates the service and the shutdown hook deletes it. No lock guards the
// pointer, so its users belong on one thread.
AnalyticsSdk* g_current = nullptr;

// Wall time rather than a steady clock, because event times are kept in the database and compared
// with the session starts of other runs.
double WallClock() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

const char* Analytics::StatusName(DependencyStatus s) {
    for (const auto& e : kStatusNames)
        if (e.status == s) return e.name;
    return "UnavailableOther";
}

// The match is exact, case included: "available" gives nullopt.
std::optional<Analytics::DependencyStatus> AnalyticsSdk::ParseStatus(std::string_view name) {
    for (const auto& e : kStatusNames)
        if (name == e.name) return e.status;
    return std::nullopt;
}

AnalyticsSdk::AnalyticsSdk(Settings settings, Post post, Log log, Sent sent, Clock clock)
    : settings_(std::move(settings)),
      post_(std::move(post)),
      log_(std::move(log)),
      sent_(std::move(sent)),
      clock_(clock ? std::move(clock) : Clock(WallClock)),
      storePath_(settings_.dataDir / "analytics.db") {
    // This run's events are those stored from now on; the id names the run at the collector.
    sessionStart_ = clock_();
    std::random_device seed;
    // Eight hex digits and the closing zero. Four rounds make a 32-character id; a draw of 0xab
    // adds "000000ab".
    char b[9];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(b, sizeof b, "%08x", unsigned(seed()));
        sessionId_ += b;
    }
}

AnalyticsSdk::~AnalyticsSdk() {
    // Destroying a thread that is still joinable ends the process, so running checks are waited
    // for first.
    SettleChecks();
    if (store_) {
        // Waits for the queued events, so that ReportStored can still name them before sent_ goes.
        store_->Drain();
        ReportStored();
    }
    delivery_.reset();  // its last send reads the rows drained above
}

AnalyticsSdk& AnalyticsSdk::Current() {
    if (g_current) return *g_current;
    engine::Runtime& rt = engine::Runtime::Current();
    Settings s;
    s.dataDir = rt.config().dataDir;
    s.packageId = rt.config().packageId;
    s.lockstep = rt.config().lockstepEvents;
    s.version = rt.config().version;
    std::string badSetting;
    if (const char* forced = std::getenv(kStatusVariable); forced && *forced) {
        s.forcedStatus = ParseStatus(forced);
        // The bad text is kept until the service exists, since its log is needed to report it.
        if (!s.forcedStatus) badSetting = forced;
        if (s.forcedStatus == Analytics::DependencyStatus::Available) s.forcedStatus.reset();
    }
    engine::Runtime* owner = &rt;
    g_current = new AnalyticsSdk(
        std::move(s), [owner](std::function<void()> w) { owner->Post(std::move(w)); },
        [owner](const std::string& line) { owner->Log(line); },
        [owner](std::string_view name) { owner->Write("event", name); });
    // The exchange clears the pointer before the destructor runs, so the callbacks below find null
    // instead of a service being torn down.
    rt.AtShutdown([] { delete std::exchange(g_current, nullptr); });
    // Events stored during a frame reach the transcript at the start of the next one.
    rt.AddInputPoll([] {
        if (g_current) g_current->ReportStored();
    });
    rt.AtFlush([](bool last) {
        if (g_current) g_current->RequestFlush(last);
    });
    if (!badSetting.empty()) {
        std::string names;
        for (const auto& e : kStatusNames) names += std::string(names.empty() ? "" : ", ") + e.name;
        g_current->log_(std::string("Analytics: ") + kStatusVariable + "=\"" +
                        SqliteFile::OneLine(badSetting) + "\" is not a status (" + names + "); ignored");
    }
    return *g_current;
}

Analytics::DependencyStatus AnalyticsSdk::RunCheck(const std::filesystem::path& dir) {
    // What the service needs on the device is a writable place for its events; make it if missing.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // With an error code nothing throws. A path that exists but is not a directory also ends here.
    if (ec || !std::filesystem::is_directory(dir, ec)) return Analytics::DependencyStatus::UnavailableMissing;
    // Creating files in a directory takes both write and search permission.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return Analytics::DependencyStatus::UnavailablePermission;
    return Analytics::DependencyStatus::Available;
}

void AnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(Analytics::DependencyStatus)> done) {
    // Workers that have finished are joined here, so repeated checks do not pile up threads.
    std::erase_if(workers_, [](Worker& w) {
        // The acquire pairs with the worker's release store, so the join waits only for the
        // thread's last moments.
        if (!w.finished->load(std::memory_order_acquire)) return false;
        w.thread.join();
        return true;
    });
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // The settings are copied at the start, so a later ForceStatus leaves a check under way
    // unchanged.
    std::thread t([dir = settings_.dataDir, forced = settings_.forcedStatus, post = post_, finished,
                   done = std::move(done)]() mutable {
        const Analytics::DependencyStatus status = forced ? *forced : RunCheck(dir);
        post([done = std::move(done), status] {
            if (done) done(status);
        });
        finished->store(true, std::memory_order_release);
    });
    workers_.push_back({std::move(t), std::move(finished)});
}

// On return the results are posted, but their callbacks run only when the main loop takes them
// from its queue.
void AnalyticsSdk::SettleChecks() {
    for (auto& w : workers_) w.thread.join();
    workers_.clear();
}

const Analytics::App& AnalyticsSdk::DefaultApp() {
    if (!app_) app_ = std::make_unique<Analytics::App>(Analytics::App{"[DEFAULT]", settings_.packageId});
    return *app_;
}

EventStore* AnalyticsSdk::store() {
    if (!store_ && !storeFailed_) {
        try {
            // The store comes first: the delivery opens the file without the create flag and reads
            // its events table.
            store_ = std::make_unique<EventStore>(storePath_.string(), log_);
            // Its worker's lines reach the log through the main loop.
            delivery_ = std::make_unique<EventDelivery>(storePath_.string(), settings_.delivery, sessionId_,
                                                        settings_.version, sessionStart_,
                                                        [post = post_, log = log_](const std::string& line) {
                                                            // The line is copied, as the worker's string may be
                                                            // gone when the main loop logs it.
                                                            if (post && log) post([log, line] { log(line); });
                                                        });
        } catch (const std::runtime_error& e) {
            // Reported once; the game goes on and its events still reach the transcript.
            storeFailed_ = true;
            if (log_) log_(std::string(e.what()) + "; events are not kept this run");
        }
    }
    return store_.get();
}

void AnalyticsSdk::LogEvent(std::string_view name) {
    if (!collecting_) {
        if (off_) off_(name);
        return;
    }
    EventStore* s = store();
    // With no store, or one that cannot be written, the events still reach the transcript.
    if (!s || !s->collecting()) {
        if (sent_) sent_(name);
        return;
    }
    // Delivery assigns an event to the latest session that started at or before this time: with
    // starts at 100 and 200, an event at 150 belongs to the first.
    s->Append(name, clock_());
    if (settings_.lockstep) s->Drain();
    ReportStored();
}

void AnalyticsSdk::ReportStored() {
    if (!store_) return;
    for (const std::string& name : store_->TakeStored())
        if (sent_) sent_(name);
}

// Does nothing until the store is open. SendNow also cuts short a wait after a failed send.
void AnalyticsSdk::RequestFlush(bool last) {
    if (store_) store_->RequestFlush(last);
    if (delivery_) delivery_->SendNow();
}

// ---- platform/Analytics.h ------------------------------------------------------------------

void Analytics::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    AnalyticsSdk::Current().CheckAndFixDependenciesAsync(std::move(done));
}

const Analytics::App& Analytics::DefaultApp() { return AnalyticsSdk::Current().DefaultApp(); }

void Analytics::LogEvent(std::string_view name) { AnalyticsSdk::Current().LogEvent(name); }

// The sink is used only while collection is off. Events already queued are still reported as
// stored.
void Analytics::SetCollectionEnabled(bool on) {
    engine::Runtime* owner = &engine::Runtime::Current();
    AnalyticsSdk::Current().SetCollection(
        on, [owner](std::string_view name) { owner->Write("event-off", name); });
}

bool Analytics::CollectionEnabled() { return AnalyticsSdk::Current().collecting(); }

}  // namespace ws
