#pragma once
// The analytics events kept on the device: one SQLite file, one row per event
//
//   events(seq INTEGER PRIMARY KEY AUTOINCREMENT, time REAL NOT NULL, name TEXT NOT NULL)
//
// `seq` counts up from 1 in the order the events were sent and is never reused; `time` is the
// wall-clock time of sending in seconds since 1970-01-01 UTC.
//
// Append only queues the event: the store's writer thread commits everything queued since its
// last commit as one transaction (a group commit; WAL, synchronous=NORMAL), so the main loop
// never waits for the disk. An event is stored, and survives the game being killed, once its
// group commit is done: TakeStored hands out the names of those, in sending order, and that is
// the moment the game may call an event done. The flush that makes stored events survive a power
// cut follows on the same thread (see SqliteWriter).
//
// A commit that fails (another process holds the file, the disk is full) keeps its events queued
// and is tried again with a growing pause, with one log line while it fails and one when it works
// again; the main loop never waits for it. A damaged file is moved aside to "<path>.corrupt-<N>"
// with one log line, and a fresh store starts. Its pages are checked at open only when there is a
// reason to (the last run ended with the system going down, or met damage: see
// SqliteFile::NeedsCheck); otherwise the open reads just the header and the schema. A healthy file that
// cannot be written is opened read-only with one log line: collection is off for the run (`collecting` is
// false, Append keeps nothing) and the events already in it can still be read.
//
// Main loop only; the writer thread touches only the connection and the queues.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ws {

class SqliteWriter;

class EventStore {
public:
    using Log = std::function<void(const std::string&)>;
    struct Event {
        int64_t seq = 0;
        double time = 0;
        std::string name;
    };

    // Throws std::runtime_error only when not even a fresh store can be created at `path`, or
    // when another process keeps the file locked past the busy timeout (a healthy file is never
    // moved aside).
    EventStore(std::string path, Log log);
    ~EventStore();  // commits and flushes what is queued
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    // Queues the event for the next group commit.
    void Append(std::string_view name, double time);
    // Names of the events stored since the last call, in sending order. Events that could not be
    // stored are never handed out; their failure is logged instead.
    std::vector<std::string> TakeStored();
    // Waits for the group commit of everything appended so far (headless runs, tests, export).
    void Drain();
    // Asks for the flush to the disk without waiting (scene changes, pause, focus loss); `last`
    // when the store closes next (see SqliteWriter::RequestFlush).
    void RequestFlush(bool last = false);
    // Every stored event, in sending order: the export. Waits for what is queued first.
    std::vector<Event> All();

    const std::string& Path() const { return path_; }
    bool collecting() const { return writer_ != nullptr; }

    // Events kept in memory while the file cannot be written; past this the oldest go.
    static constexpr size_t kMaxQueued = 100000;

private:
    struct Pending {
        std::string name;
        double time;
    };
    bool Open(bool fullCheck, int& rc, std::string& error);
    bool OpenReadOnly(int& rc, std::string& error);
    void Close();
    void Report(const std::string& line) const;
    void ReportFailures();
    void CommitQueued(sqlite3* db);  // on the writer thread

    std::string path_;
    Log log_;
    sqlite3* db_ = nullptr;  // the writer's once it runs
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
    std::mutex m_;                // the three queues below
    std::deque<Pending> queued_;  // the oldest go first, in constant time, when it is full
    std::vector<std::string> stored_;
    std::vector<std::string> failures_;
    bool failing_ = false, retryQueued_ = false, closing_ = false;
    int failedTries_ = 0;  // commits failed in a row
    size_t dropped_ = 0;
    std::chrono::milliseconds pause_{0};
    std::unique_ptr<SqliteWriter> writer_;
};

}  // namespace ws
