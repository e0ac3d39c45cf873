#include "engine/SqlitePrefsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/SqliteFile.h"
#include "engine/SqliteWriter.h"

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

// A write is flushed to survive a power cut about this long after it was made, unless something
// (a scene change, pause, focus loss, quit) asks for it sooner.
constexpr std::chrono::milliseconds kFlushDelay{1000};

}  // namespace

struct SqlitePrefsStore::Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* clear = nullptr;
    std::string journalMode;
    std::unique_ptr<SqliteWriter> writer;  // null when read-only

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        writer.reset();  // its last flush, before this connection closes
        sqlite3_finalize(put);
        sqlite3_finalize(clear);
        // The close may checkpoint what is left (nothing, after the writer's flush); if it does,
        // it syncs like the writer.
        if (db) sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // Reads every row into `out`; false (and `rc` / `error`) when the table cannot be read.
    bool Load(std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>& out, int& rc,
              std::string& error) {
        sqlite3_stmt* st = nullptr;
        // Fails on a database of another shape that merely has a table of the same name.
        rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* key = sqlite3_column_text(st, 0);
            const std::string k(key ? reinterpret_cast<const char*>(key) : "",
                                size_t(sqlite3_column_bytes(st, 0)));
            Value v;
            switch (sqlite3_column_type(st, 1)) {
                case SQLITE_INTEGER:
                    v.kind = Value::Int;
                    v.i = sqlite3_column_int64(st, 1);
                    break;
                case SQLITE_FLOAT:
                    v.kind = Value::Float;
                    v.f = sqlite3_column_double(st, 1);
                    break;
                case SQLITE_NULL:
                    v.kind = Value::Null;
                    break;
                default:
                    v.kind = Value::Other;
            }
            out[k] = v;
            rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc == SQLITE_DONE) return true;
        error = SqliteFile::Describe(db, rc);
        return false;
    }

    // Opens, checks and loads the database at `path` for writing. On failure returns null and
    // sets `rc` / `error`.
    static std::unique_ptr<Connection> Open(
        const std::string& path, std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>& out,
        int& rc, std::string& error) {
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
        if (!c->Load(out, rc, error)) return nullptr;
        const struct {
            sqlite3_stmt** out;
            const char* sql;
        } statements[] = {
            {&c->put, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)"},
            {&c->clear, "DELETE FROM prefs"},
        };
        for (const auto& s : statements) {
            rc = sqlite3_prepare_v3(c->db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.out, nullptr);
            if (rc != SQLITE_OK) return fail(rc, SqliteFile::Describe(c->db, rc));
        }

        rc = SqliteFile::MakeDurable(c->db, c->journalMode, error, /*syncedByWriter=*/true);
        if (rc != SQLITE_OK) return nullptr;
        sqlite3* flusher = SqliteFile::OpenForWriter(path, error);
        if (!flusher) return fail(SQLITE_CANTOPEN, error);
        c->writer = std::make_unique<SqliteWriter>(flusher, "PrefsStore", path, kFlushDelay);
        rc = SQLITE_OK;
        return c;
    }

    // A healthy file read as it is, for a run that cannot write it.
    static std::unique_ptr<Connection> OpenReadOnly(
        const std::string& path, std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>& out,
        int& rc, std::string& error) {
        auto c = std::make_unique<Connection>();
        c->db = SqliteFile::OpenReadOnly(path, rc, error);
        if (!c->db || !c->Load(out, rc, error)) return nullptr;
        return c;
    }
};

SqlitePrefsStore::SqlitePrefsStore(std::string path, Log log) : path_(std::move(path)), log_(std::move(log)) {
    const bool existed = SqliteFile::Exists(path_);
    int rc = SQLITE_OK;
    std::string error;
    c_ = Connection::Open(path_, values_, rc, error);
    if (!c_ && existed) {
        // Moving a healthy file aside because someone else holds it would lose the player's progress.
        if (SqliteFile::IsBusy(rc)) {
            throw std::runtime_error("PrefsStore: database " + path_ +
                                     " is locked by another process: " + error);
        }
        // A file that reads and checks well is the player's progress, writable or not.
        values_.clear();
        int readRc = SQLITE_OK;
        std::string readError;
        c_ = Connection::OpenReadOnly(path_, values_, readRc, readError);
        if (c_) {
            readOnly_ = true;
            std::string why = SqliteFile::WhyNotWritable(path_);
            Report("PrefsStore: " + path_ + " cannot be written (" + (why.empty() ? error : why) +
                   "): the game plays with the progress in it, but nothing will be saved this run");
            return;
        }
        if (SqliteFile::IsBusy(readRc)) {
            throw std::runtime_error("PrefsStore: database " + path_ +
                                     " is locked by another process: " + readError);
        }
        values_.clear();
        const std::string aside = SqliteFile::MoveAside(path_, "PrefsStore");
        Report("PrefsStore: unreadable database " + path_ + " (" + readError + ") moved aside to " + aside +
               "; starting fresh");
        c_ = Connection::Open(path_, values_, rc, error);
    }
    if (!c_) {
        const std::string why = SqliteFile::WhyNotWritable(path_);
        throw std::runtime_error("PrefsStore: cannot create a database at " + path_ + ": " +
                                 (why.empty() ? error : why));
    }
    if (c_->journalMode != "wal") {
        // Still durable in a rollback-journal mode, only slower: every commit is synced as it is made.
        Report("PrefsStore: " + path_ + " runs in journal mode '" + c_->journalMode + "' instead of WAL");
    }
}

SqlitePrefsStore::~SqlitePrefsStore() {
    if (c_ && c_->writer) {
        c_->writer->Settle();
        ReportWriterErrors();
    }
}

void SqlitePrefsStore::Report(const std::string& line) const {
    if (log_) log_(line);
}

void SqlitePrefsStore::ReportWriterErrors() {
    if (!c_->writer) return;
    for (const std::string& line : c_->writer->TakeErrors()) Report(line);
}

void SqlitePrefsStore::RequestFlush() {
    if (!c_->writer) return;
    c_->writer->RequestFlush();
    ReportWriterErrors();
}

void SqlitePrefsStore::Flush() {
    if (!c_->writer) return;
    c_->writer->Settle();
    ReportWriterErrors();
}

const SqlitePrefsStore::Value* SqlitePrefsStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int SqlitePrefsStore::GetInt(std::string_view key) {
    const Value* v = Find(key);
    if (!v || v->kind != Value::Int) return 0;
    // Only an edited file holds a wider integer; it is not a value this store wrote.
    if (v->i < std::numeric_limits<int>::min() || v->i > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(v->i);
}

float SqlitePrefsStore::GetFloat(std::string_view key) {
    const Value* v = Find(key);
    if (v && v->kind == Value::Null) return std::numeric_limits<float>::quiet_NaN();
    if (!v || v->kind != Value::Float) return 0.0f;
    if (std::isfinite(v->f) && std::fabs(v->f) > FLT_MAX) return 0.0f;  // as above: not something we wrote
    return static_cast<float>(v->f);
}

bool SqlitePrefsStore::HasKey(std::string_view key) { return Find(key) != nullptr; }

void SqlitePrefsStore::Put(std::string_view key, const Value& v) {
    auto it = values_.find(key);
    if (it != values_.end())
        it->second = v;
    else
        values_.emplace(std::string(key), v);
}

void SqlitePrefsStore::SetInt(std::string_view key, int value) {
    if (!readOnly_) {
        int rc = BindKey(c_->put, key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(c_->put, 2, value);
        if (!RunWrite(c_->put, rc, "SetInt", key)) return;
    }
    Put(key, {Value::Int, value, 0});
}

void SqlitePrefsStore::SetFloat(std::string_view key, float value) {
    const bool nan = std::isnan(value);
    if (!readOnly_) {
        int rc = BindKey(c_->put, key);
        if (rc == SQLITE_OK) {
            // float -> double is exact, so the value reads back bit for bit (NaN payloads aside).
            rc = nan ? sqlite3_bind_null(c_->put, 2) : sqlite3_bind_double(c_->put, 2, value);
        }
        if (!RunWrite(c_->put, rc, "SetFloat", key)) return;
    }
    Put(key, nan ? Value{Value::Null, 0, 0} : Value{Value::Float, 0, value});
}

void SqlitePrefsStore::DeleteAll() {
    if (!readOnly_ && !RunWrite(c_->clear, SQLITE_OK, "DeleteAll", {})) return;
    values_.clear();
}

bool SqlitePrefsStore::RunWrite(sqlite3_stmt* st, int bindRc, const char* op, std::string_view key) {
    ReportWriterErrors();
    SqliteStatementReset reset{st};
    // Autocommit: the step is a whole transaction, in the WAL once it reports DONE.
    const int rc = bindRc == SQLITE_OK ? sqlite3_step(st) : bindRc;
    if (rc == SQLITE_DONE) {
        c_->writer->Committed();
        return true;
    }
    std::string what = op;
    if (st == c_->put) what += "('" + SqliteFile::OneLine(key) + "')";
    Report("PrefsStore: " + what + " on " + path_ +
           " failed, not saved: " + SqliteFile::Describe(c_->db, rc));
    return false;
}

}  // namespace ws
