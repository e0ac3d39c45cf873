#pragma once
// A thread of its own with a connection of its own to one SQLite file, so that nothing on the
// main loop waits for the disk.
//
// It runs the jobs handed to it (the stores' commits) in order, and flushes: a checkpoint of the
// WAL, which syncs the WAL and then the database file, so every commit made before it survives
// power loss. A flush runs `flushDelay` after the first commit it has not covered, at once when
// asked for (scene changes, pause, focus loss), and when the writer ends (quit). A flush that
// fails (another process reading an old snapshot, an I/O error) is not counted as done: it is
// tried again with a growing pause, and reported once until one succeeds.
//
// The connection is the only one that writes the file, so it is also the one that starts the WAL
// over after a checkpoint; at synchronous=NORMAL that start syncs the new WAL header before any
// frame overwrites the old ones (an old frame coming back after a power cut would roll a value
// back). It starts it over right after each flush that took in the whole WAL, with a commit of
// one page, so that sync is the thread's and not the next commit's, which a headless run's main
// loop makes and waits for; not after the owner's last flush, where the close would only have
// that page to fold in.
//
// The store's run marker (SqliteFile::MarkRunning) is synced before the first flush, and removed
// when the writer ends with every commit flushed and the connection closed.
//
// Errors on the thread are kept as log lines for the owner to collect on the main loop
// (`TakeErrors`): no callback of the owner ever runs on the writer thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace ws {

class SqliteWriter {
public:
    using Job = std::function<void(sqlite3*)>;
    using Clock = std::chrono::steady_clock;

    // Takes over `db`, a connection already opened and checked, and closes it when it ends.
    // `owner` names the store in its log lines ("PrefsStore", "Analytics").
    SqliteWriter(sqlite3* db, std::string owner, std::string path, std::chrono::milliseconds flushDelay);
    // Runs what is queued, flushes, closes the connection and joins the thread.
    ~SqliteWriter();
    // The same end without waiting for it: the thread runs what is queued, flushes, closes the
    // connection (removing the run marker when every commit is flushed) and ends. Nothing may be
    // posted after it; the destructor then only joins.
    void Finish();
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;

    // Runs `job` on the writer thread after every job posted before it.
    void Post(Job job);
    // Runs `job` once `delay` has passed (a commit tried again after a failure). Drain and Settle
    // do not wait for it; the writer's end runs it at once.
    void PostAfter(std::chrono::milliseconds delay, Job job);
    // A commit landed and waits for a flush (on the writer thread or the owner's).
    void Committed();
    // Flush as soon as the queued jobs are done, without waiting for it. `last`: the owner closes
    // next, so the WAL is not started over after it (that would leave the close a page to fold in).
    void RequestFlush(bool last = false);
    // Waits until every job posted so far has run and a flush has been tried since (or nothing
    // needed one). `last` as for RequestFlush.
    void Settle(bool last = false);
    // Waits until every job posted so far has run (no flush). While the thread is idle the caller
    // runs the queued jobs itself, in order, instead of waking the thread and waiting for it.
    void Drain();

    // Log lines of failures on the writer thread since the last call.
    std::vector<std::string> TakeErrors();
    // Adds a log line from a job.
    void Error(std::string line);

    // How long the writer's connection waits for a lock another process holds before a job gives
    // up and tries again later.
    static constexpr int kBusyTimeoutMs = 50;

private:
    struct Delayed {
        Clock::time_point due;
        Job job;
    };
    void Run();
    // `startOver`: the WAL is started over at once when the checkpoint took it all in (below).
    bool Checkpoint(bool startOver);
    // The first commit after a checkpoint that took in the whole WAL starts the WAL over, and at
    // synchronous=NORMAL syncs its new header first. Done on this thread right after the flush,
    // that sync is not the next commit's, which a headless run's main loop waits for.
    void StartWalOver();

    sqlite3* db_;
    const std::string owner_, path_;
    const std::chrono::milliseconds flushDelay_;

    std::mutex m_;
    std::condition_variable wake_;  // to the thread: work, a flush asked for, or the end
    std::condition_variable done_;  // from the thread: a job ran or a flush finished
    std::vector<Job> jobs_;
    std::vector<Delayed> delayed_;
    uint64_t posted_ = 0, ran_ = 0;         // jobs
    uint64_t committed_ = 0, flushed_ = 0;  // commits reported / covered by a successful flush
    uint64_t triedUpTo_ = 0;                // commits covered by a finished flush, successful or not
    bool flushNow_ = false;
    bool lastFlush_ = false;  // RequestFlush(last): no more starting over
    bool stop_ = false;
    bool working_ = false;       // the thread runs jobs or a flush (the connection is its)
    bool helping_ = false;       // a Drain runs jobs on its caller's thread (the connection is its)
    bool failing_ = false;       // the last flush failed; reported once until one succeeds
    bool markerSynced_ = false;  // the file's run marker (SqliteFile::MarkRunning), on the thread
    std::chrono::milliseconds retryPause_{0};
    Clock::time_point firstUnflushed_, retryAt_;
    std::vector<std::string> errors_;
    std::thread thread_;  // last: starts when everything above is ready
};

}  // namespace ws
