#pragma once
// PrefsStore kept in one SQLite file, one row per key, with every entry also held in memory.
//
// Reads come from memory, and every Set* and DeleteAll changes memory at once. The disk is the
// store's writer thread's: a write is handed to it and the call returns, and the thread commits
// whatever was handed over since its last commit as one transaction (WAL, synchronous=NORMAL).
// Once committed (`Saved`), a write survives the game crashing or being killed; the thread
// commits within about a millisecond of the call. The flush that makes it survive a power cut
// (a checkpoint, which syncs the WAL and the file) follows on the same thread: about a second
// after a write, at once on RequestFlush (scene changes, pause, focus loss) and when the store
// closes.
//
// A commit that fails (another process holds the file, the disk is full) loses nothing while
// the game runs: memory keeps the newest values, the thread tries again with a growing pause,
// one log line says what is wrong and one says when saving works again, and `SaveProblem` gives
// the player's line for the screen. Closing the store tries a last time and names what could not
// be saved.
//
// A file that is damaged (not a database, corrupt, another shape) is moved aside to
// "<path>.corrupt-<N>" with one log line and the store starts empty: the game always starts.
// Damage in the table shows when every row is read at open; the file's pages are checked too only
// when there is a reason to (the last run ended with the system going down, or met damage: see
// SqliteFile::NeedsCheck), not at every start. A
// healthy file that cannot be written (read-only file or folder, another user's file) is used
// read-only: the game plays with its progress, one log line says why nothing will be saved, and
// writes change memory only.
//
// Main loop only, except for its own writer thread, which touches nothing of the caller's.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/KeyTable.h"
#include "platform/PrefsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ws {

class SqlitePrefsStore final : public PrefsStore {
public:
    using Log = std::function<void(const std::string&)>;

    // `path` is the database file; its directory must exist. Throws std::runtime_error, naming the
    // cause, only when there is no usable file and none can be made (missing or unwritable
    // folder, a damaged file that cannot be moved aside), or when another process keeps the file
    // locked past the busy timeout: a healthy file is never moved aside.
    SqlitePrefsStore(std::string path, Log log);
    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    int GetInt(std::string_view key) override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key) override;
    void SetFloat(std::string_view key, float value) override;
    bool HasKey(std::string_view key) override;
    void DeleteAll() override;

    const std::string& Path() const { return path_; }
    bool readOnly() const { return readOnly_; }

    // Makes every write so far survive a power cut soon, off the caller's thread; `last` when the
    // store closes next (see SqliteWriter::RequestFlush).
    void RequestFlush(bool last = false);
    // Commits and flushes every write so far, and waits for it (quit, tests). A commit that
    // fails stays queued for the next try.
    void Flush();
    // Ends the store as the destructor does (a last commit, a file held elsewhere given a few
    // more tries, a line for what could not be saved), but the writer closes the file on its own
    // thread without the caller waiting for it; the destructor waits. Writes after it change
    // memory only.
    void Close();
    // Whether the last write of `key` (or a DeleteAll after it) is committed: it survives a kill.
    bool Saved(std::string_view key);
    // Each write waits for its commit to be tried (headless runs, where a kill must find every
    // write made before it in the file).
    void SetLockstep(bool on) { lockstep_ = on; }
    // Writes the writer's log lines of failures and recoveries (once a frame).
    void Poll();
    // What the player should know while progress cannot be saved ("progress can't be saved:
    // disk full"), or "" while it is.
    std::string SaveProblem();

private:
    struct Connection;
    // What a key holds, as stored: the type decides what each getter reads.
    struct Value {
        enum Kind : unsigned char { Int, Float, Null, Other } kind = Other;
        int64_t i = 0;
        double f = 0;
    };
    // Flat, with short keys in their slots: a write reads this table and the queue's, and with
    // many keys a node-based map's pointer chasing was most of a write's cost.
    using Values = KeyTable<Value>;
    struct Queue;  // what the writer thread has yet to commit, shared with it

    const Value* Find(std::string_view key) const;
    void Report(const std::string& line) const;
    void ReportWriterErrors();
    void Hand(std::string_view key, const Value* v);  // null: DeleteAll
    // On the writer thread: commits everything handed over as one transaction.
    static void CommitQueued(const std::shared_ptr<Queue>& q, sqlite3* db);
    static void PostCommit(const std::shared_ptr<Queue>& q, std::chrono::milliseconds after);

    std::string path_;
    Log log_;
    std::unique_ptr<Connection> c_;  // never null once constructed
    std::shared_ptr<Queue> q_;       // null when read-only
    Values values_;
    bool readOnly_ = false;
    bool lockstep_ = false;
    bool closed_ = false;
};

}  // namespace ws
