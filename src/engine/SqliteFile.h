#pragma once
// What every SQLite file of the game shares: opening a file and checking it before anything
// writes to it (page by page only when there is a reason to, see NeedsCheck), turning it durable (WAL,
// synchronous=NORMAL: a commit survives any kill of the process; the flush that makes it survive power loss
// is SqliteWriter's), opening a healthy file that cannot be written read-only, and moving a damaged file
// aside to "<path>.corrupt-<N>" (with its -wal/-shm/-journal side files) so that a fresh one can start.
//
// `owner` names the store in messages ("PrefsStore", "Analytics").
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ws {

class SqliteFile {
public:
    // Opens `path` read-write (created when missing) and checks it: the file is a database, it is
    // writable and, with `fullCheck`, its pages pass a quick check. Nothing is written to a file
    // that fails, so it can be moved aside exactly as found; a file with no pages yet is put in
    // WAL mode at once. On failure returns null and sets `rc` / `error`.
    static sqlite3* OpenChecked(const std::string& path, bool fullCheck, int& rc, std::string& error);
    // Opens an existing `path` read-only (also where its side files cannot be made) and checks it,
    // its pages always included (a run that cannot write leaves no marker to go by). On failure
    // returns null and sets `rc` / `error`.
    static sqlite3* OpenReadOnly(const std::string& path, int& rc, std::string& error);

    // The run marker "<path>.running": a store writes it when it opens `path` for writing and
    // removes it when it closes cleanly, so a marker found at open means the last run did not.
    //
    // Whether an existing `path` must pass a quick check of every page before it is used: its
    // marker names another boot of the system (the system went down while a run had the file
    // open: a power cut can leave the pages a drive had not yet written half done), a run met
    // damage in it (MarkForCheck), or the marker cannot be read. A run killed while the system
    // went on, or a crash of the game, needs none: every write it made is in the system's hands,
    // and SQLite's own recovery takes the file back to its last commit. Where the system has no
    // boot id to go by, any marker means a check.
    static bool NeedsCheck(const std::string& path);
    // Writes the marker for this boot before anything of this run changes the file (main loop,
    // at open; not synced: SyncMarker does that off the main loop).
    static void MarkRunning(const std::string& path);
    // Makes the marker survive a power cut (the writer, before its first flush).
    static void SyncMarker(const std::string& path);
    // A run met damage in the file (an SQLite error that says so): the next start checks it.
    static void MarkForCheck(const std::string& path);
    // The file was closed cleanly: the marker goes (unless MarkForCheck asked for a check).
    static void ClearMarker(const std::string& path);
    // Whether an SQLite code says the file itself may be damaged.
    static bool IsDamage(int rc);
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

    // Waits up to `ms` for a lock another connection holds, looking again every 50 us at first and
    // at most every 2 ms: the game's own writes hold the file for about a millisecond, and SQLite's
    // own waits (1, 2, 5, 10 ms ...) would keep a waiter out several times as long.
    static void SetBusyWait(sqlite3* db, int ms);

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
