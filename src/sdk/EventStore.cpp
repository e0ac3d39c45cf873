#include "sdk/EventStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/SqliteFile.h"
#include "engine/SqliteWriter.h"

namespace ws {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    "seq INTEGER PRIMARY KEY AUTOINCREMENT, time REAL NOT NULL, name TEXT NOT NULL)";

// How long the first try of a group waits for a lock another connection holds.
constexpr int kFirstTryWaitMs = 1000;

// Stored events are flushed to survive a power cut this long after their commit at the latest.
constexpr std::chrono::milliseconds kFlushDelay{1000};

}  // namespace

EventStore::EventStore(std::string path, Log log) : path_(std::move(path)), log_(std::move(log)) {
    const bool existed = SqliteFile::Exists(path_);
    int rc = SQLITE_OK;
    std::string error;
    // The pages are checked only when the last run ended with the system going down or met damage.
    bool ok = Open(existed && SqliteFile::NeedsCheck(path_), rc, error);
    if (!ok && existed) {
        // Moving a file aside because another process holds it would lose its events.
        if (SqliteFile::IsBusy(rc))
            throw std::runtime_error("Analytics: event store " + path_ +
                                     " is locked by another process: " + error);
        // A healthy file that cannot be written keeps its events; this run collects none.
        int readRc = SQLITE_OK;
        std::string readError;
        if (OpenReadOnly(readRc, readError)) {
            const std::string why = SqliteFile::WhyNotWritable(path_);
            Report("Analytics: " + path_ + " cannot be written (" + (why.empty() ? error : why) +
                   "): analytics collection is off this run; the events in it are kept");
            return;
        }
        if (SqliteFile::IsBusy(readRc))
            throw std::runtime_error("Analytics: event store " + path_ +
                                     " is locked by another process: " + readError);
        error = readError.empty() ? error : readError;
        const std::string aside = SqliteFile::MoveAside(path_, "Analytics");
        Report("Analytics: unreadable event store " + path_ + " (" + error + ") moved aside to " + aside +
               "; starting fresh");
        ok = Open(false, rc, error);
    }
    if (!ok) {
        const std::string why = SqliteFile::WhyNotWritable(path_);
        throw std::runtime_error("Analytics: cannot create an event store at " + path_ + ": " +
                                 (why.empty() ? error : why));
    }
    // From here on the connection is the writer thread's.
    writer_ = std::make_unique<SqliteWriter>(db_, "Analytics", path_, kFlushDelay);
}

EventStore::~EventStore() {
    if (!writer_) {
        Close();
        return;
    }
    // A last commit; a file held elsewhere gets a few more tries before the game lets go.
    constexpr int kLastTries = 10;
    constexpr auto kLastPause = std::chrono::milliseconds(200);
    size_t left = 0;
    for (int i = 0; i < kLastTries; ++i) {
        if (i > 0) std::this_thread::sleep_for(kLastPause);
        writer_->Post([this](sqlite3* db) { CommitQueued(db); });
        writer_->Settle(true);
        std::lock_guard lock(m_);
        left = queued_.size();
        if (left == 0) break;
    }
    {
        std::lock_guard lock(m_);
        closing_ = true;
        if (left > 0)
            failures_.push_back("Analytics: " + std::to_string(left) + " events could not be stored in " +
                                path_ + " before the game ended");
    }
    ReportFailures();
    // The writer closes the connection; the statements go first.
    writer_->Post([this](sqlite3*) {
        sqlite3_finalize(insert_);
        sqlite3_finalize(all_);
    });
    writer_.reset();
}

bool EventStore::OpenReadOnly(int& rc, std::string& error) {
    db_ = SqliteFile::OpenReadOnly(path_, rc, error);
    if (!db_) return false;
    // Of the right shape, or it is not a store of ours after all.
    rc = sqlite3_prepare_v3(db_, "SELECT seq, time, name FROM events ORDER BY seq", -1,
                            SQLITE_PREPARE_PERSISTENT, &all_, nullptr);
    if (rc != SQLITE_OK) {
        error = SqliteFile::Describe(db_, rc);
        Close();
        return false;
    }
    return true;
}

void EventStore::Close() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(all_);
    sqlite3_close(db_);
    insert_ = all_ = nullptr;
    db_ = nullptr;
}

bool EventStore::Open(bool fullCheck, int& rc, std::string& error) {
    db_ = SqliteFile::OpenChecked(path_, fullCheck, rc, error);
    if (!db_) return false;
    SqliteFile::MarkRunning(path_);
    auto fail = [&](int code) {
        rc = code;
        error = SqliteFile::Describe(db_, code);
        Close();
        return false;
    };
    rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    // Fails on a database of another shape that merely has a table of the same name.
    rc = sqlite3_prepare_v3(db_, "INSERT INTO events (time, name) VALUES (?1, ?2)", -1,
                            SQLITE_PREPARE_PERSISTENT, &insert_, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_prepare_v3(db_, "SELECT seq, time, name FROM events ORDER BY seq", -1,
                            SQLITE_PREPARE_PERSISTENT, &all_, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    std::string mode;
    rc = SqliteFile::MakeDurable(db_, mode, error);
    if (rc != SQLITE_OK) {
        Close();
        return false;
    }
    if (mode != "wal") Report("Analytics: " + path_ + " runs in journal mode '" + mode + "' instead of WAL");
    return true;
}

void EventStore::Report(const std::string& line) const {
    if (log_) log_(line);
}

void EventStore::Append(std::string_view name, double time) {
    if (!writer_) return;  // collection is off this run
    bool first;
    {
        std::lock_guard lock(m_);
        first = queued_.empty();
        if (queued_.size() >= kMaxQueued) {
            queued_.pop_front();
            ++dropped_;
        }
        queued_.push_back({std::string(name), time});
    }
    // One commit job per group: events queued while it waits or runs join it or the next one.
    if (first) writer_->Post([this](sqlite3* db) { CommitQueued(db); });
}

void EventStore::CommitQueued(sqlite3* db) {
    std::deque<Pending> batch;
    {
        std::lock_guard lock(m_);
        batch.swap(queued_);
    }
    if (batch.empty()) return;
    // The event sender's commits hold the file for moments: the first try of a group waits out
    // such a lock (a headless run then stores every event in order, whatever the load); once a
    // lock has outlasted that, tries are short and the main loop never waits on them.
    int tries;
    {
        std::lock_guard lock(m_);
        tries = failedTries_;
    }
    SqliteFile::SetBusyWait(db, tries == 0 ? kFirstTryWaitMs : SqliteWriter::kBusyTimeoutMs);
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (size_t i = 0; i < batch.size() && rc == SQLITE_OK; ++i) {
        SqliteStatementReset reset{insert_};
        rc = sqlite3_bind_double(insert_, 1, batch[i].time);
        // Bound as a parameter, never spliced into SQL.
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text64(insert_, 2, batch[i].name.data(), batch[i].name.size(), SQLITE_STATIC,
                                     SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = sqlite3_step(insert_);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const std::string why = rc == SQLITE_OK ? "" : SqliteFile::Describe(db, rc);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // The names are gathered before the lock: the main loop takes them at every event.
    std::vector<std::string> names;
    if (rc == SQLITE_OK) {
        names.reserve(batch.size());
        for (Pending& p : batch) names.push_back(std::move(p.name));
    }
    std::lock_guard lock(m_);
    if (rc == SQLITE_OK) {
        if (stored_.empty())
            stored_.swap(names);
        else
            stored_.insert(stored_.end(), std::make_move_iterator(names.begin()),
                           std::make_move_iterator(names.end()));
        writer_->Committed();
        pause_ = std::chrono::milliseconds(0);
        failedTries_ = 0;
        if (failing_) {
            failing_ = false;
            failures_.push_back(
                "Analytics: storing events in " + path_ + " works again" +
                (dropped_ > 0 ? "; the oldest " + std::to_string(dropped_) + " events waiting were dropped"
                              : ""));
            dropped_ = 0;
        }
        return;
    }
    if (SqliteFile::IsDamage(rc)) SqliteFile::MarkForCheck(path_);
    // Nothing is lost while the game runs: the events wait, ahead of newer ones, for the next try.
    const size_t n = batch.size();
    const std::string first = SqliteFile::OneLine(batch.front().name);
    batch.insert(batch.end(), std::make_move_iterator(queued_.begin()),
                 std::make_move_iterator(queued_.end()));
    queued_ = std::move(batch);
    if (queued_.size() > kMaxQueued) {
        dropped_ += queued_.size() - kMaxQueued;
        queued_.erase(queued_.begin(), queued_.begin() + std::ptrdiff_t(queued_.size() - kMaxQueued));
    }
    ++failedTries_;
    if (!failing_) {
        failing_ = true;
        failures_.push_back(
            "Analytics: " +
            (n == 1 ? "event '" + first + "'" : std::to_string(n) + " events from '" + first + "' on") +
            " not yet stored in " + path_ + ": " + why + "; kept, trying again");
    }
    if (closing_ || retryQueued_) return;
    // A failed commit is tried again after a pause that doubles from 100 ms to 5 s.
    pause_ = std::clamp(pause_ * 2, std::chrono::milliseconds(100), std::chrono::milliseconds(5000));
    retryQueued_ = true;
    writer_->PostAfter(pause_, [this](sqlite3* d) {
        {
            std::lock_guard again(m_);
            retryQueued_ = false;
            if (closing_) return;
        }
        CommitQueued(d);
    });
}

void EventStore::ReportFailures() {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(m_);
        lines.swap(failures_);
    }
    if (writer_)
        for (std::string& l : writer_->TakeErrors()) lines.push_back(std::move(l));
    for (const std::string& l : lines) Report(l);
}

std::vector<std::string> EventStore::TakeStored() {
    ReportFailures();
    std::lock_guard lock(m_);
    return std::exchange(stored_, {});
}

void EventStore::Drain() {
    if (writer_) writer_->Drain();
}

void EventStore::RequestFlush(bool last) {
    if (writer_) writer_->RequestFlush(last);
}

namespace {
// Every row of `all` (sequence, time, name) appended to `out`; SQLITE_DONE when all were read.
int ReadRows(sqlite3_stmt* all, std::vector<EventStore::Event>& out) {
    SqliteStatementReset reset{all};
    int rc;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(all, 2);
        const int bytes = sqlite3_column_bytes(all, 2);
        out.push_back(
            {sqlite3_column_int64(all, 0), sqlite3_column_double(all, 1),
             text ? std::string(reinterpret_cast<const char*>(text), size_t(bytes)) : std::string()});
    }
    return rc;
}
}  // namespace

std::vector<EventStore::Event> EventStore::All() {
    std::vector<Event> out;
    std::string error;
    if (!writer_) {
        const int rc = ReadRows(all_, out);
        if (rc != SQLITE_DONE)
            Report("Analytics: reading " + path_ + " failed: " + SqliteFile::Describe(db_, rc));
        return out;
    }
    // Read on the writer thread, after what is queued: the connection is its own.
    writer_->Post([this](sqlite3* db) { CommitQueued(db); });
    writer_->Post([&](sqlite3* db) {
        const int rc = ReadRows(all_, out);
        if (rc != SQLITE_DONE) error = SqliteFile::Describe(db, rc);
        if (SqliteFile::IsDamage(rc)) SqliteFile::MarkForCheck(path_);
    });
    writer_->Drain();
    if (!error.empty()) Report("Analytics: reading " + path_ + " failed: " + error);
    return out;
}

}  // namespace ws
