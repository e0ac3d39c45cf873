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

namespace ws {
namespace {

// Long enough to ride out another process's write or WAL recovery, short enough not to hang startup.
constexpr int kBusyTimeoutMs = 2000;

// Files SQLite keeps next to the database. A stale WAL left beside a fresh database could be replayed
// into it, so they move together with the main file.
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

// The value column has no declared type, so each value keeps its own storage class: INTEGER for
// SetInt, REAL for SetFloat. SQLite turns NaN into NULL, so NULL is the float NaN.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

bool Exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Log lines stay single lines whatever a key or an SQLite message holds.
std::string OneLine(std::string_view s) {
    constexpr std::size_t kMax = 200;
    std::string out(s.substr(0, kMax));
    for (char& ch : out) {
        if (ch == '\n' || ch == '\r') ch = ' ';
    }
    if (s.size() > kMax) out += "...";
    return out;
}

std::string Describe(sqlite3* db, int rc) {
    std::string text = (db && sqlite3_extended_errcode(db) == rc) ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int sys = db ? sqlite3_system_errno(db) : 0;
    if (sys != 0 &&
        ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_FULL)) {
        text += " (";
        text += std::strerror(sys);
        text += ")";
    }
    return OneLine(text);
}

int BindKey(sqlite3_stmt* st, std::string_view key) {
    // An empty string_view may carry a null pointer, which SQLite would bind as NULL, not "".
    const char* data = key.data() ? key.data() : "";
    // The statement is reset and its bindings cleared before the caller returns, so no copy is needed.
    return sqlite3_bind_text64(st, 1, data, key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Resets a statement on scope exit so its read lock and bound key never outlive the call.
struct ResetOnExit {
    sqlite3_stmt* st;
    ~ResetOnExit() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

std::string MoveAside(const std::string& path) {
    for (int n = 1; n < 100000; ++n) {
        const std::string target = path + ".corrupt-" + std::to_string(n);
        bool used = Exists(target);
        for (const char* side : kSideFiles) used = used || Exists(target + side);
        if (used) continue;

        if (std::rename(path.c_str(), target.c_str()) != 0) {
            throw std::runtime_error("PrefsStore: cannot create a database at " + path +
                                     ": the unreadable file there cannot be moved aside to " + target + " (" +
                                     std::strerror(errno) + ")");
        }
        for (const char* side : kSideFiles) {
            const std::string from = path + side;
            if (!Exists(from)) continue;
            if (std::rename(from.c_str(), (target + side).c_str()) != 0 && ::unlink(from.c_str()) != 0) {
                throw std::runtime_error("PrefsStore: cannot create a database at " + path + ": stale " +
                                         from + " cannot be moved or removed (" + std::strerror(errno) + ")");
            }
        }
        return target;
    }
    throw std::runtime_error("PrefsStore: cannot create a database at " + path +
                             ": no free name to move the unreadable file aside to");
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
        // The handle is kept even when opening fails: it holds the error and must still be closed.
        rc = sqlite3_open_v2(path.c_str(), &c->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (!c->db) return fail(rc, sqlite3_errstr(rc));
        sqlite3_extended_result_codes(c->db, 1);
        if (rc != SQLITE_OK) return fail(rc, Describe(c->db, sqlite3_extended_errcode(c->db)));
        sqlite3_busy_timeout(c->db, kBusyTimeoutMs);
        // Closing a rejected file must not checkpoint its WAL into it: it moves aside as found.
        sqlite3_db_config(c->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

        // Checks come before anything that writes, so a file found unusable is moved aside exactly as
        // it was found. The first read of the header is where a file that is not a database shows;
        // a damaged page would otherwise show only when some later read happens to touch it.
        sqlite3_stmt* st = nullptr;
        std::string check;
        rc = sqlite3_prepare_v2(c->db, "PRAGMA quick_check", -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* row = sqlite3_column_text(st, 0);
            check = check.empty() ? (row ? reinterpret_cast<const char*>(row) : "?") : "several problems";
            rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return fail(rc, Describe(c->db, rc));
        if (check != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + OneLine(check));
        // Writes would fail one by one later; better to know now and start on a usable file.
        if (sqlite3_db_readonly(c->db, "main") == 1) return fail(SQLITE_READONLY, "file is read-only");

        rc = sqlite3_exec(c->db, kSchema, nullptr, nullptr, nullptr);  // no write when the table exists
        if (rc != SQLITE_OK) return fail(rc, Describe(c->db, rc));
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
            if (rc != SQLITE_OK) return fail(rc, Describe(c->db, rc));
        }

        rc = sqlite3_prepare_v2(c->db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* mode = sqlite3_column_text(st, 0);
            c->journalMode = mode ? reinterpret_cast<const char*>(mode) : "";
            rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_OK) return fail(rc, Describe(c->db, rc));
        // FULL also syncs the WAL on every commit, so a write that returned survives power loss.
        rc = sqlite3_exec(c->db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, Describe(c->db, rc));
        // Accepted: a clean close may fold the WAL back into the file again.
        sqlite3_db_config(c->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        rc = SQLITE_OK;
        return c;
    }
};

SqlitePrefsStore::SqlitePrefsStore(std::string path, Log log) : path_(std::move(path)), log_(std::move(log)) {
    const bool existed = Exists(path_);
    int rc = SQLITE_OK;
    std::string error;
    c_ = Connection::Open(path_, rc, error);
    if (!c_ && existed) {
        // Moving a healthy file aside because someone else holds it would lose the player's progress.
        if (IsBusy(rc)) {
            throw std::runtime_error("PrefsStore: database " + path_ +
                                     " is locked by another process: " + error);
        }
        const std::string aside = MoveAside(path_);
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
        Report("PrefsStore: reading '" + OneLine(key) + "' from " + path_ +
               " failed: " + Describe(c_->db, rc));
    }
    return 0;
}

int SqlitePrefsStore::GetInt(std::string_view key) {
    ResetOnExit reset{c_->get};
    if (Lookup(key) != SQLITE_INTEGER) return 0;
    const sqlite3_int64 v = sqlite3_column_int64(c_->get, 0);
    // Only an edited file holds a wider integer; it is not a value this store wrote.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(v);
}

float SqlitePrefsStore::GetFloat(std::string_view key) {
    ResetOnExit reset{c_->get};
    const int type = Lookup(key);
    if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    if (type != SQLITE_FLOAT) return 0.0f;
    const double v = sqlite3_column_double(c_->get, 0);
    if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return 0.0f;  // as above: not something we wrote
    return static_cast<float>(v);
}

bool SqlitePrefsStore::HasKey(std::string_view key) {
    ResetOnExit reset{c_->get};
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
    ResetOnExit reset{st};
    // Autocommit: the step is a whole transaction, durable once it reports DONE.
    const int rc = bindRc == SQLITE_OK ? sqlite3_step(st) : bindRc;
    if (rc == SQLITE_DONE) return;
    std::string what = op;
    if (st == c_->put) what += "('" + OneLine(key) + "')";
    Report("PrefsStore: " + what + " on " + path_ + " failed, not saved: " + Describe(c_->db, rc));
}

}  // namespace ws
