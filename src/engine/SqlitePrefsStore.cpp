#include "engine/SqlitePrefsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/SqliteFile.h"

namespace ws {
namespace {

// The value column has no declared type, so each value keeps its own storage class: INTEGER for
// SetInt, REAL for SetFloat. SQLite turns NaN into NULL, so NULL is the float NaN.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

int BindKey(sqlite3_stmt* st, std::string_view key) {
    // An empty string_view may carry a null pointer, which SQLite would bind as NULL, not "".
    const char* data = key.data() ? key.data() : "";
    // The statement is reset and its bindings cleared before the caller returns, so no copy is needed.
    return sqlite3_bind_text64(st, 1, data, key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace

struct SqlitePrefsStore::Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* clear = nullptr;
    std::string journalMode;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        sqlite3_finalize(get);
        sqlite3_finalize(put);
        sqlite3_finalize(clear);
        sqlite3_close(db);
    }

    // Opens and checks the database at `path`. On failure returns null and sets `rc` / `error`.
    static std::unique_ptr<Connection> Open(const std::string& path, int& rc, std::string& error) {
        auto c = std::make_unique<Connection>();
        auto fail = [&](int code, std::string why) {
            rc = code;
            error = std::move(why);
            return nullptr;
        };
        c->db = SqliteFile::OpenChecked(path, rc, error);
        if (!c->db) return nullptr;

        rc = sqlite3_exec(c->db, kSchema, nullptr, nullptr, nullptr);  // no write when the table exists
        if (rc != SQLITE_OK) return fail(rc, SqliteFile::Describe(c->db, rc));
        const struct {
            sqlite3_stmt** out;
            const char* sql;
        } statements[] = {
            {&c->get, "SELECT value FROM prefs WHERE key = ?1"},
            {&c->put, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)"},
            {&c->clear, "DELETE FROM prefs"},
        };
        for (const auto& s : statements) {
            rc = sqlite3_prepare_v3(c->db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.out, nullptr);
            // Fails on a database of another shape that merely has a table of the same name.
            if (rc != SQLITE_OK) return fail(rc, SqliteFile::Describe(c->db, rc));
        }

        rc = SqliteFile::MakeDurable(c->db, c->journalMode, error);
        if (rc != SQLITE_OK) return nullptr;
        rc = SQLITE_OK;
        return c;
    }
};

SqlitePrefsStore::SqlitePrefsStore(std::string path, Log log) : path_(std::move(path)), log_(std::move(log)) {
    const bool existed = SqliteFile::Exists(path_);
    int rc = SQLITE_OK;
    std::string error;
    c_ = Connection::Open(path_, rc, error);
    if (!c_ && existed) {
        // Moving a healthy file aside because someone else holds it would lose the player's progress.
        if (SqliteFile::IsBusy(rc)) {
            throw std::runtime_error("PrefsStore: database " + path_ +
                                     " is locked by another process: " + error);
        }
        const std::string aside = SqliteFile::MoveAside(path_, "PrefsStore");
        Report("PrefsStore: unreadable database " + path_ + " (" + error + ") moved aside to " + aside +
               "; starting fresh");
        c_ = Connection::Open(path_, rc, error);
    }
    if (!c_) throw std::runtime_error("PrefsStore: cannot create a database at " + path_ + ": " + error);
    if (c_->journalMode != "wal") {
        // Still durable in a rollback-journal mode, only slower and blocking readers while writing.
        Report("PrefsStore: " + path_ + " runs in journal mode '" + c_->journalMode + "' instead of WAL");
    }
}

SqlitePrefsStore::~SqlitePrefsStore() = default;

void SqlitePrefsStore::Report(const std::string& line) const {
    if (log_) log_(line);
}

int SqlitePrefsStore::Lookup(std::string_view key) {
    int rc = BindKey(c_->get, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(c_->get);
    if (rc == SQLITE_ROW) return sqlite3_column_type(c_->get, 0);
    if (rc != SQLITE_DONE) {
        Report("PrefsStore: reading '" + SqliteFile::OneLine(key) + "' from " + path_ +
               " failed: " + SqliteFile::Describe(c_->db, rc));
    }
    return 0;
}

int SqlitePrefsStore::GetInt(std::string_view key) {
    SqliteStatementReset reset{c_->get};
    if (Lookup(key) != SQLITE_INTEGER) return 0;
    const sqlite3_int64 v = sqlite3_column_int64(c_->get, 0);
    // Only an edited file holds a wider integer; it is not a value this store wrote.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(v);
}

float SqlitePrefsStore::GetFloat(std::string_view key) {
    SqliteStatementReset reset{c_->get};
    const int type = Lookup(key);
    if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    if (type != SQLITE_FLOAT) return 0.0f;
    const double v = sqlite3_column_double(c_->get, 0);
    if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return 0.0f;  // as above: not something we wrote
    return static_cast<float>(v);
}

bool SqlitePrefsStore::HasKey(std::string_view key) {
    SqliteStatementReset reset{c_->get};
    return Lookup(key) != 0;
}

void SqlitePrefsStore::SetInt(std::string_view key, int value) {
    int rc = BindKey(c_->put, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(c_->put, 2, value);
    RunWrite(c_->put, rc, "SetInt", key);
}

void SqlitePrefsStore::SetFloat(std::string_view key, float value) {
    int rc = BindKey(c_->put, key);
    if (rc == SQLITE_OK) {
        // float -> double is exact, so the value reads back bit for bit (NaN payloads aside).
        rc = std::isnan(value) ? sqlite3_bind_null(c_->put, 2) : sqlite3_bind_double(c_->put, 2, value);
    }
    RunWrite(c_->put, rc, "SetFloat", key);
}

void SqlitePrefsStore::DeleteAll() { RunWrite(c_->clear, SQLITE_OK, "DeleteAll", {}); }

void SqlitePrefsStore::RunWrite(sqlite3_stmt* st, int bindRc, const char* op, std::string_view key) {
    SqliteStatementReset reset{st};
    // Autocommit: the step is a whole transaction, durable once it reports DONE.
    const int rc = bindRc == SQLITE_OK ? sqlite3_step(st) : bindRc;
    if (rc == SQLITE_DONE) return;
    std::string what = op;
    if (st == c_->put) what += "('" + SqliteFile::OneLine(key) + "')";
    Report("PrefsStore: " + what + " on " + path_ +
           " failed, not saved: " + SqliteFile::Describe(c_->db, rc));
}

}  // namespace ws
