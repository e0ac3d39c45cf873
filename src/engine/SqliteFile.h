#pragma once
// What every SQLite file of the game shares: opening a file and checking it before anything
// writes to it, turning it durable (WAL, synchronous=NORMAL: a commit survives any kill of the
// process; the flush that makes it survive power loss is SqliteWriter's), opening a healthy file
// that cannot be written read-only, and moving a damaged file aside to "<path>.corrupt-<N>"
// (with its -wal/-shm/-journal side files) so that a fresh one can start.
//
// `owner` names the store in messages ("PrefsStore", "Analytics").
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ws {

class SqliteFile {
public:
    // Opens `path` read-write (created when missing) and checks it: the file is a database, its
    // pages pass a quick check, and it is writable. Nothing is written to a file that fails, so
    // it can be moved aside exactly as found. On failure returns null and sets `rc` / `error`.
    static sqlite3* OpenChecked(const std::string& path, int& rc, std::string& error);
    // Opens an existing `path` read-only (also where its side files cannot be made) and checks it
    // the same way. On failure returns null and sets `rc` / `error`.
    static sqlite3* OpenReadOnly(const std::string& path, int& rc, std::string& error);
    // WAL with synchronous=NORMAL: a commit is in the WAL, in the system's hands, when it returns,
    // the WAL is synced at checkpoints, and the WAL header is synced each time the WAL starts over
    // after one. Checkpoints never run inside a commit: the caller's SqliteWriter runs them.
    // `journalMode` receives the mode SQLite settled on ("wal" unless the file system cannot do
    // it; every commit is then synced). Returns an SQLite code.
    static int MakeDurable(sqlite3* db, std::string& journalMode, std::string& error);

    // Why a file there cannot be written, in words for a log line ("the folder /x is not
    // writable (Permission denied)"), or "" when nothing in the way is known.
    static std::string WhyNotWritable(const std::string& path);

    // Renames the file and its side files out of the way; returns the new name of the main file.
    // Throws std::runtime_error when it cannot.
    static std::string MoveAside(const std::string& path, std::string_view owner);

    static bool Exists(const std::string& path);  // without following a symbolic link
    static bool IsBusy(int rc);                   // another connection holds the file
    // SQLite's text for `rc`, with the system error where it helps, as one log-sized line.
    static std::string Describe(sqlite3* db, int rc);
    // Log lines stay single lines whatever a key or an SQLite message holds.
    static std::string OneLine(std::string_view s);
};

// Resets a prepared statement when the call that used it returns, so its read lock and bound
// values never outlive the call.
struct SqliteStatementReset {
    sqlite3_stmt* st;
    ~SqliteStatementReset();
};

}  // namespace ws
