#pragma once
// The analytics events kept on the device: one SQLite file, one row per event
//
//   events(seq INTEGER PRIMARY KEY AUTOINCREMENT, time REAL NOT NULL, name TEXT NOT NULL)
//
// `seq` counts up from 1 in the order the events were sent and is never reused; `time` is the
// wall-clock time of sending in seconds since 1970-01-01 UTC. Every Append is its own committed
// transaction (WAL, synchronous=FULL): an event whose Append returned survives the process being
// killed. A file that cannot be used is moved aside to "<path>.corrupt-<N>" with one log line,
// and a fresh store starts.
//
// Not thread-safe by design: one instance, used from the main loop only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ws {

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
    ~EventStore();
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    // False (and a log line) when the row could not be written.
    bool Append(std::string_view name, double time);
    // Every event, in sending order: the export.
    std::vector<Event> All();

    const std::string& Path() const { return path_; }

private:
    bool Open(int& rc, std::string& error);
    void Close();
    void Report(const std::string& line) const;

    std::string path_;
    Log log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
};

}  // namespace ws
