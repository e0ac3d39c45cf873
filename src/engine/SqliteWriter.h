#pragma once
// A thread of its own with a connection of its own to one SQLite file, so that nothing on the
// main loop waits for the disk.
//
// It runs the jobs handed to it (the event store's group commits) in order, and flushes: a
// checkpoint of the WAL, which syncs the WAL and then the database file, so every commit made
// before it (on this connection or on another one to the same file) survives power loss. A flush
// runs `flushDelay` after the first commit it has not covered, at once when asked for (scene
// changes, pause, focus loss), and when the writer ends (quit).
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

    // Takes over `db`, a connection already opened and checked, and closes it when it ends.
    // `owner` names the store in its log lines ("PrefsStore", "Analytics").
    SqliteWriter(sqlite3* db, std::string owner, std::string path, std::chrono::milliseconds flushDelay);
    // Runs what is queued, flushes, closes the connection and joins the thread.
    ~SqliteWriter();
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;

    // Runs `job` on the writer thread after every job posted before it.
    void Post(Job job);
    // A commit landed (on any connection to the file) and waits for a flush.
    void Committed();
    // Flush as soon as the queued jobs are done, without waiting for it.
    void RequestFlush();
    // Waits until every job posted so far has run and every commit reported so far is flushed.
    void Settle();
    // Waits until every job posted so far has run (no flush).
    void Drain();

    // Log lines of failures on the writer thread since the last call.
    std::vector<std::string> TakeErrors();

private:
    void Run();
    void Checkpoint();

    sqlite3* db_;
    const std::string owner_, path_;
    const std::chrono::milliseconds flushDelay_;

    std::mutex m_;
    std::condition_variable wake_;  // to the thread: work, a flush asked for, or the end
    std::condition_variable done_;  // from the thread: a job ran or a flush finished
    std::vector<Job> jobs_;
    uint64_t posted_ = 0, ran_ = 0;         // jobs
    uint64_t committed_ = 0, flushed_ = 0;  // commits reported / covered by a finished flush
    bool flushNow_ = false;
    bool stop_ = false;
    std::chrono::steady_clock::time_point firstUnflushed_;
    std::vector<std::string> errors_;
    std::thread thread_;  // last: starts when everything above is ready
};

}  // namespace ws
