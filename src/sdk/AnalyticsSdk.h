#pragma once
// The analytics service behind platform/Analytics.h, one per runtime.
//
// Events: each one is queued for the event store `analytics.db` in the data directory (see
// EventStore.h), which opens with the first event, and written to the transcript as `event NAME`
// once its group commit is done, so a line always has its row, even when the game is killed
// right after it. In play the lines come at the start of the frame after the commit (the main
// loop never waits); with `lockstep` (headless runs) each event waits for its commit, so the line
// follows the call that sent it and a run repeats exactly. A store that cannot be opened at all
// is reported once in the debug log; events then still reach the transcript, at once.
//
// The dependency check runs on a worker thread: it makes sure the data directory exists and is
// writable. The worker touches nothing of the game: it takes a copy of the directory's path and
// hands its status back through the main-loop queue, where the caller's completion runs. Threads
// are joined when the service goes, with its runtime.
//
// For tests the check can be told to fail: the environment variable WS_ANALYTICS_STATUS set to a
// status name ("UnavailableOther", "UnavailableMissing", ...) is the result of every check of the
// run. "Available" or unset runs the real check; any other text is reported and ignored.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Analytics.h"
#include "sdk/EventDelivery.h"
#include "sdk/EventStore.h"

namespace ws {

class AnalyticsSdk {
public:
    struct Settings {
        std::filesystem::path dataDir;
        std::string packageId;
        // The status every check reports; unset for the real check.
        std::optional<Analytics::DependencyStatus> forcedStatus;
        // Each event waits for its commit before LogEvent returns.
        bool lockstep = false;
        // Delivery to a collector and the store's cap (EventDelivery.h); the app's version is
        // sent with each event.
        EventDelivery::Settings delivery = EventDelivery::Configured();
        std::string version = "";
    };
    using Post = std::function<void(std::function<void()>)>;  // thread-safe, to the main loop
    using Log = std::function<void(const std::string&)>;
    using Sent = std::function<void(std::string_view name)>;  // the transcript line of an event
    using Clock = std::function<double()>;                    // seconds since 1970 UTC

    AnalyticsSdk(Settings settings, Post post, Log log, Sent sent, Clock clock = {});
    ~AnalyticsSdk();  // joins the workers
    AnalyticsSdk(const AnalyticsSdk&) = delete;
    AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

    // The current runtime's service, created on first use and stopped with the runtime.
    static AnalyticsSdk& Current();
    // The status named exactly `name`, if there is one.
    static std::optional<Analytics::DependencyStatus> ParseStatus(std::string_view name);

    void CheckAndFixDependenciesAsync(std::function<void(Analytics::DependencyStatus)> done);
    const Analytics::App& DefaultApp();
    void LogEvent(std::string_view name);
    // Off: LogEvent keeps nothing and writes `event-off NAME` (through `off`) instead.
    void SetCollection(bool on, Sent off) {
        collecting_ = on;
        off_ = std::move(off);
    }
    bool collecting() const { return collecting_; }

    // Replaces the status later checks report (unset: the real check). Main loop.
    void ForceStatus(std::optional<Analytics::DependencyStatus> status) { settings_.forcedStatus = status; }
    // Blocks until every check under way has handed its result to the main loop (tests, scenarios).
    void SettleChecks();

    // The event store, opened on first use; null when it cannot be used.
    EventStore* store();
    // Writes the transcript lines of the events stored since the last call.
    void ReportStored();
    // Asks the store for its flush to the disk, without waiting, and the delivery to send now;
    // `last` when the game is quitting.
    void RequestFlush(bool last = false);
    // The delivery of the stored events, running once the store is open; null before.
    EventDelivery* delivery() { return delivery_.get(); }

private:
    static Analytics::DependencyStatus RunCheck(const std::filesystem::path& dir);

    Settings settings_;
    Post post_;
    Log log_;
    Sent sent_;
    Sent off_;
    bool collecting_ = true;
    Clock clock_;
    std::filesystem::path storePath_;
    std::unique_ptr<Analytics::App> app_;
    std::unique_ptr<EventStore> store_;
    std::string sessionId_;
    double sessionStart_ = 0;
    std::unique_ptr<EventDelivery> delivery_;  // after store_: it goes first
    bool storeFailed_ = false;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;  // set by the worker as its last step
    };
    std::vector<Worker> workers_;  // started and joined on the main loop only
};

}  // namespace ws
