#include "engine/SqlitePrefsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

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

// What the writer thread has yet to commit. The main loop adds to it; the thread takes it all at
// each commit, and puts back what a failed commit did not save (under anything newer).
struct SqlitePrefsStore::Queue {
    std::mutex m;
    Values pending;      // the newest value of each key written since the last take
    bool clear = false;  // a DeleteAll comes before `pending`
    Values inflight;     // taken by the commit under way
    bool inflightClear = false;
    Values spare;            // the writer thread's alone: an emptied map for the next take
    bool jobQueued = false;  // a commit job is posted or waits out its pause
    bool closed = false;     // the statements are gone: jobs still queued do nothing
    bool failing = false;
    std::chrono::milliseconds pause{0};
    std::string problem;             // the player's line while failing
    std::vector<std::string> lines;  // for the log, collected on the main loop
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* clearAll = nullptr;
    std::string path;
    SqliteWriter* writer = nullptr;
};

namespace {

// The player's words for why progress is not being saved.
std::string ProblemFor(int rc) {
    switch (rc & 0xff) {
        case SQLITE_FULL:
            return "progress can't be saved: disk full";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "progress can't be saved: the save file is in use";
        case SQLITE_READONLY:
            return "progress can't be saved: the save file is read-only";
        default:
            return "progress can't be saved: disk error";
    }
}

// A failed commit is tried again after a pause that doubles from the first to the last.
constexpr std::chrono::milliseconds kFirstRetry{100}, kLastRetry{5000};

}  // namespace

void SqlitePrefsStore::PostCommit(const std::shared_ptr<Queue>& q, std::chrono::milliseconds after) {
    auto job = [q](sqlite3* db) { CommitQueued(q, db); };
    if (after.count() > 0)
        q->writer->PostAfter(after, std::move(job));
    else
        q->writer->Post(std::move(job));
}

void SqlitePrefsStore::CommitQueued(const std::shared_ptr<Queue>& q, sqlite3* db) {
    bool clear;
    {
        std::lock_guard lock(q->m);
        q->jobQueued = false;
        if (q->closed || (q->pending.empty() && !q->clear)) return;
        // A swap, not a copy: the main loop goes on writing into the emptied table of an earlier
        // batch, already sized, and holds the lock only for moments.
        q->inflight.swap(q->pending);
        clear = std::exchange(q->clear, false);
        q->inflightClear = clear;
    }
    // Only this thread changes `inflight`; the main loop only reads it, under the lock.
    const Values& batch = q->inflight;
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::string failedKey;
    if (rc == SQLITE_OK && clear) {
        SqliteStatementReset reset{q->clearAll};
        rc = sqlite3_step(q->clearAll);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    batch.ForEach([&](std::string_view key, const Value& v) {
        SqliteStatementReset reset{q->put};
        rc = BindKey(q->put, key);
        if (rc == SQLITE_OK) {
            // float -> double is exact, so a float reads back bit for bit (NaN payloads aside).
            switch (v.kind) {
                case Value::Int:
                    rc = sqlite3_bind_int64(q->put, 2, v.i);
                    break;
                case Value::Float:
                    rc = sqlite3_bind_double(q->put, 2, v.f);
                    break;
                default:
                    rc = sqlite3_bind_null(q->put, 2);
            }
        }
        if (rc == SQLITE_OK) rc = sqlite3_step(q->put);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        if (rc != SQLITE_OK) failedKey = key;
        return rc == SQLITE_OK;
    });
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const std::string why = rc == SQLITE_OK ? "" : SqliteFile::Describe(db, rc);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);

    Values done;
    {
        std::lock_guard lock(q->m);
        const size_t n = q->inflight.size();
        q->inflightClear = false;
        // Nothing of a failed batch is lost: what was not written again since goes back into the
        // queue. A DeleteAll made since replaces it all.
        if (rc != SQLITE_OK && !q->clear) {
            q->inflight.ForEach([&](std::string_view key, const Value& v) {
                q->pending.Add(key, v);
                return true;
            });
            q->clear = clear;
        }
        done.swap(q->inflight);
        q->inflight.swap(q->spare);
        if (rc == SQLITE_OK) {
            q->writer->Committed();
            q->pause = std::chrono::milliseconds(0);
            if (q->failing) {
                q->failing = false;
                q->problem.clear();
                q->lines.push_back("PrefsStore: saving to " + q->path + " works again; every value is saved");
            }
        } else {
            if (!q->failing) {
                q->failing = true;
                std::string what = std::to_string(n) + (n == 1 ? " value" : " values");
                if (!failedKey.empty()) what += " (at '" + SqliteFile::OneLine(failedKey) + "')";
                q->lines.push_back("PrefsStore: saving " + what + " to " + q->path + " failed: " + why +
                                   "; the game keeps them and tries again");
            }
            if (SqliteFile::IsDamage(rc)) SqliteFile::MarkForCheck(q->path);
            q->problem = ProblemFor(rc);
            q->pause = std::clamp(q->pause * 2, kFirstRetry, kLastRetry);
            if (!q->jobQueued) {
                q->jobQueued = true;
                PostCommit(q, q->pause);
            }
        }
    }
    // The batch's entries are freed off the lock; its emptied table serves a later take.
    done.clear();
    q->spare.swap(done);
}

struct SqlitePrefsStore::Connection {
    sqlite3* db = nullptr;  // the writer's once it runs
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* clear = nullptr;
    std::string journalMode;
    std::unique_ptr<SqliteWriter> writer;  // null when read-only
    std::shared_ptr<Queue> queue;
    bool finished = false;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (writer) {
            Finish();
            writer.reset();
            return;
        }
        sqlite3_finalize(put);
        sqlite3_finalize(clear);
        sqlite3_close(db);
    }

    // The writer's end: its last flush, then it closes the connection, on its thread.
    void Finish() {
        if (finished) return;
        finished = true;
        {
            std::lock_guard lock(queue->m);
            queue->closed = true;
        }
        // The statements go before the writer closes its connection, after its last commit.
        writer->Post([put = put, clear = clear](sqlite3*) {
            sqlite3_finalize(put);
            sqlite3_finalize(clear);
        });
        writer->Finish();
    }

    // Reads every row into `out`; false (and `rc` / `error`) when the table cannot be read.
    bool Load(Values& out, int& rc, std::string& error) {
        sqlite3_stmt* st = nullptr;
        // Fails on a database of another shape that merely has a table of the same name.
        rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* key = sqlite3_column_text(st, 0);
            const std::string_view k(key ? reinterpret_cast<const char*>(key) : "",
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
            out.Set(k, v);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
        if (rc == SQLITE_DONE) return true;
        error = SqliteFile::Describe(db, rc);
        return false;
    }

    // Opens, checks and loads the database at `path` for writing. On failure returns null and
    // sets `rc` / `error`.
    static std::unique_ptr<Connection> Open(const std::string& path, bool fullCheck, Values& out, int& rc,
                                            std::string& error) {
        auto c = std::make_unique<Connection>();
        auto fail = [&](int code, std::string why) {
            rc = code;
            error = std::move(why);
            return nullptr;
        };
        c->db = SqliteFile::OpenChecked(path, fullCheck, rc, error);
        if (!c->db) return nullptr;
        SqliteFile::MarkRunning(path);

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

        rc = SqliteFile::MakeDurable(c->db, c->journalMode, error);
        if (rc != SQLITE_OK) return nullptr;
        // From here on the connection is the writer thread's: it alone writes the file.
        c->writer =
            std::make_unique<SqliteWriter>(std::exchange(c->db, nullptr), "PrefsStore", path, kFlushDelay);
        c->queue = std::make_shared<Queue>();
        c->queue->put = c->put;
        c->queue->clearAll = c->clear;
        c->queue->path = path;
        c->queue->writer = c->writer.get();
        rc = SQLITE_OK;
        return c;
    }

    // A healthy file read as it is, for a run that cannot write it.
    static std::unique_ptr<Connection> OpenReadOnly(const std::string& path, Values& out, int& rc,
                                                    std::string& error) {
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
    // Every row is read at open, so damage in the table shows then; the pages themselves are
    // checked only when the last run ended with the system going down or met damage.
    c_ = Connection::Open(path_, existed && SqliteFile::NeedsCheck(path_), values_, rc, error);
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
        c_ = Connection::Open(path_, false, values_, rc, error);
    }
    if (!c_) {
        const std::string why = SqliteFile::WhyNotWritable(path_);
        throw std::runtime_error("PrefsStore: cannot create a database at " + path_ + ": " +
                                 (why.empty() ? error : why));
    }
    q_ = c_->queue;
    if (c_->journalMode != "wal") {
        // Still durable in a rollback-journal mode, only slower: every commit is synced as it is made.
        Report("PrefsStore: " + path_ + " runs in journal mode '" + c_->journalMode + "' instead of WAL");
    }
}

SqlitePrefsStore::~SqlitePrefsStore() { Close(); }

void SqlitePrefsStore::Close() {
    if (!q_ || closed_) return;
    closed_ = true;
    // A last commit; a file held elsewhere gets a few more tries before the game lets go.
    constexpr int kLastTries = 10;
    constexpr auto kLastPause = std::chrono::milliseconds(200);
    for (int i = 0; i < kLastTries; ++i) {
        if (i > 0) std::this_thread::sleep_for(kLastPause);
        PostCommit(q_, std::chrono::milliseconds(0));
        c_->writer->Settle(true);
        std::lock_guard lock(q_->m);
        if (q_->pending.empty() && !q_->clear) break;
    }
    ReportWriterErrors();
    size_t lost;
    {
        std::lock_guard lock(q_->m);
        lost = q_->pending.size() + (q_->clear ? 1 : 0);
    }
    if (lost > 0) {
        Report("PrefsStore: " + std::to_string(lost) + (lost == 1 ? " write" : " writes") +
               " could not be saved to " + path_ + " before the game ended");
    }
    c_->Finish();
}

void SqlitePrefsStore::Report(const std::string& line) const {
    if (log_) log_(line);
}

void SqlitePrefsStore::ReportWriterErrors() {
    if (!q_) return;
    std::vector<std::string> lines;
    {
        std::lock_guard lock(q_->m);
        lines.swap(q_->lines);
    }
    for (std::string& l : c_->writer->TakeErrors()) lines.push_back(std::move(l));
    for (const std::string& line : lines) Report(line);
}

void SqlitePrefsStore::Poll() { ReportWriterErrors(); }

std::string SqlitePrefsStore::SaveProblem() {
    if (readOnly_) return "progress can't be saved: the save file is read-only";
    std::lock_guard lock(q_->m);
    return q_->problem;
}

bool SqlitePrefsStore::Saved(std::string_view key) {
    if (!q_) return false;
    std::lock_guard lock(q_->m);
    return !q_->clear && !q_->inflightClear && !q_->pending.Find(key) && !q_->inflight.Find(key);
}

void SqlitePrefsStore::RequestFlush(bool last) {
    if (!q_) return;
    c_->writer->RequestFlush(last);
    ReportWriterErrors();
}

void SqlitePrefsStore::Flush() {
    if (!q_ || closed_) return;
    PostCommit(q_, std::chrono::milliseconds(0));
    c_->writer->Settle();
    ReportWriterErrors();
}

const SqlitePrefsStore::Value* SqlitePrefsStore::Find(std::string_view key) const {
    return values_.Find(key);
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

void SqlitePrefsStore::Hand(std::string_view key, const Value* v) {
    if (!q_ || closed_) return;
    bool post = false;
    {
        std::lock_guard lock(q_->m);
        if (v) {
            q_->pending.Set(key, *v);
        } else {
            q_->pending.clear();
            q_->clear = true;
        }
        post = !std::exchange(q_->jobQueued, true);
    }
    if (post) PostCommit(q_, std::chrono::milliseconds(0));
    if (lockstep_) c_->writer->Drain();
}

void SqlitePrefsStore::SetInt(std::string_view key, int value) {
    const Value v{Value::Int, value, 0};
    values_.Set(key, v);
    Hand(key, &v);
}

void SqlitePrefsStore::SetFloat(std::string_view key, float value) {
    // SQLite turns NaN into NULL; NULL is kept as the float NaN.
    const Value v = std::isnan(value) ? Value{Value::Null, 0, 0} : Value{Value::Float, 0, value};
    values_.Set(key, v);
    Hand(key, &v);
}

void SqlitePrefsStore::DeleteAll() {
    values_.clear();
    Hand({}, nullptr);
}

}  // namespace ws
