#pragma once
// Delivery of the stored analytics events to a collector, and the store's cap.
//
// The events of `analytics.db` (EventStore.h) go in batches to the collector at `endpoint` as
// OpenTelemetry logs over OTLP/HTTP with JSON encoding: a POST of one `resourceLogs` entry per
// batch, one log record per event (its name as the string body, its time, and the attributes
// `event.id` (unique per device: the store's own id and the row's number), `session.id` and
// `app.version` of the run that stored it). A batch holds at most `batchMax` events and goes at
// most every `interval` seconds, and at once when the game asks (pause, focus loss, quit).
//
//   2xx                    the batch's rows are deleted: exactly those
//   400, 413, 415, 422     the collector says the batch itself is bad: its rows are dropped,
//                          with one log line, rather than sent again forever
//   anything else, or no   the rows stay; the next try waits min(interval x 2^(failures - 1),
//   answer at all          maxBackoff) seconds, each wait cut by a random part of up to a half
//                          (so devices that failed together do not retry together), or longer
//                          when the collector's Retry-After says so
//
// Killed during a send, the game sends the batch again at the next start: the collector sees it
// twice and keeps each `event.id` once. A batch holds only rows already synced to the disk, so a
// power cut never takes back rows the collector has, and with them their numbers.
//
// The cap: when the store's rows take more than `capBytes`, the oldest are deleted until they
// take 90% of it, with one log line counting them, so a device offline for months does not fill
// its disk. It holds with no endpoint too.
//
// A store this process cannot write (a read-only file or folder) sends nothing, with one log
// line when an endpoint is set: a batch sent from it could not be taken out of it and would go
// again at every try. Its rows wait for a run that can write them. Likewise a batch whose rows
// cannot be deleted after its 2xx stops the sending for the run.
//
// All of this runs on one worker thread with its own connection to the store; the main loop only
// asks (SendNow) and, at the end, waits at most `quitBudget` seconds for a last send. The batches
// go through a sender (EventSender.h): libcurl on the desktop, the browser's XMLHttpRequest in a
// web page, where a request under way at the end runs to its own time limit (`timeout`).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ws {

class EventDelivery {
public:
    struct Settings {
        std::string endpoint;  // http:// or https:// URL; empty: nothing is sent
        int64_t capBytes = 5 * 1024 * 1024;
        int batchMax = 500;
        double interval = 8;      // seconds between batches
        double maxBackoff = 600;  // seconds
        double timeout = 10;      // seconds a request may take
        double quitBudget = 2;    // seconds the last send at quit may take
    };
    struct Stats {
        std::atomic<int64_t> sent{0};        // events the collector took (2xx)
        std::atomic<int64_t> batches{0};     // requests answered 2xx
        std::atomic<int64_t> failures{0};    // requests that failed and will be tried again
        std::atomic<int64_t> droppedBad{0};  // events of batches the collector called bad
        std::atomic<int64_t> droppedCap{0};  // events dropped for the cap
    };
    using Log = std::function<void(const std::string&)>;  // thread-safe

    // The settings of the runs started from now on (the command line and settings file set them).
    static void Configure(Settings settings);
    static Settings Configured();
    // Empty when `url` is an address a batch can go to, else why not.
    static std::string CheckEndpoint(const std::string& url);

    // Starts the worker on the store at `path` (the EventStore has made it). `sessionStart` is the
    // wall-clock time from which this run's events are stored.
    EventDelivery(std::string path, Settings settings, std::string sessionId, std::string version,
                  double sessionStart, Log log);
    ~EventDelivery();  // the last send (within quitBudget), then the worker is joined
    EventDelivery(const EventDelivery&) = delete;
    EventDelivery& operator=(const EventDelivery&) = delete;

    // The next batch goes now, whatever the interval or back-off says.
    void SendNow();
    const Stats& stats() const { return stats_; }
    // The OTLP/HTTP JSON body of a batch (for tests): rows as (seq, time, name, session, version).
    struct Row {
        int64_t seq;
        double time;
        std::string name, session, version;
    };
    static std::string Body(const std::string& storeId, const std::vector<Row>& rows);
    // Seconds to wait after the `failures`-th failure in a row; `random01` in [0, 1) cuts it by up
    // to a half.
    static double Backoff(int failures, const Settings& s, double random01);

private:
    void Run();

    std::string path_;
    Settings settings_;
    std::string sessionId_, version_;
    double sessionStart_;
    Log log_;
    Stats stats_;
    std::mutex m_;
    std::condition_variable wake_;
    bool now_ = false;
    bool stop_ = false;
    // Once stop_ is set: a request still running then is given up at this time.
    std::atomic<int64_t> giveUpAt_{std::numeric_limits<int64_t>::max()};
    std::thread worker_;
};

}  // namespace ws
