#include "sdk/EventStore.h"

#include <sqlite3.h>

#include <stdexcept>
#include <utility>

#include "engine/SqliteFile.h"

namespace ws {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    "seq INTEGER PRIMARY KEY AUTOINCREMENT, time REAL NOT NULL, name TEXT NOT NULL)";

}  // namespace

EventStore::EventStore(std::string path, Log log) : path_(std::move(path)), log_(std::move(log)) {
    const bool existed = SqliteFile::Exists(path_);
    int rc = SQLITE_OK;
    std::string error;
    bool ok = Open(rc, error);
    if (!ok && existed) {
        // Moving a file aside because another process holds it would lose its events.
        if (SqliteFile::IsBusy(rc))
            throw std::runtime_error("Analytics: event store " + path_ +
                                     " is locked by another process: " + error);
        const std::string aside = SqliteFile::MoveAside(path_, "Analytics");
        Report("Analytics: unreadable event store " + path_ + " (" + error + ") moved aside to " + aside +
               "; starting fresh");
        ok = Open(rc, error);
    }
    if (!ok) throw std::runtime_error("Analytics: cannot create an event store at " + path_ + ": " + error);
}

EventStore::~EventStore() { Close(); }

void EventStore::Close() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(all_);
    sqlite3_close(db_);
    insert_ = all_ = nullptr;
    db_ = nullptr;
}

bool EventStore::Open(int& rc, std::string& error) {
    db_ = SqliteFile::OpenChecked(path_, rc, error);
    if (!db_) return false;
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

bool EventStore::Append(std::string_view name, double time) {
    SqliteStatementReset reset{insert_};
    // An empty string_view may carry a null pointer, which SQLite would bind as NULL, not "".
    const char* text = name.data() ? name.data() : "";
    int rc = sqlite3_bind_double(insert_, 1, time);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text64(insert_, 2, text, name.size(), SQLITE_STATIC, SQLITE_UTF8);
    // Autocommit: the step is a whole transaction, durable once it reports DONE.
    if (rc == SQLITE_OK) rc = sqlite3_step(insert_);
    if (rc == SQLITE_DONE) return true;
    Report("Analytics: event '" + SqliteFile::OneLine(name) + "' not kept in " + path_ + ": " +
           SqliteFile::Describe(db_, rc));
    return false;
}

std::vector<EventStore::Event> EventStore::All() {
    SqliteStatementReset reset{all_};
    std::vector<Event> out;
    int rc;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(all_, 2);
        const int bytes = sqlite3_column_bytes(all_, 2);
        out.push_back(
            {sqlite3_column_int64(all_, 0), sqlite3_column_double(all_, 1),
             text ? std::string(reinterpret_cast<const char*>(text), size_t(bytes)) : std::string()});
    }
    if (rc != SQLITE_DONE)
        Report("Analytics: reading " + path_ + " failed: " + SqliteFile::Describe(db_, rc));
    return out;
}

}  // namespace ws
