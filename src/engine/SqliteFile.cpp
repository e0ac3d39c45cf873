#include "engine/SqliteFile.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace ws {
namespace {

// Long enough to ride out another process's write or WAL recovery, short enough not to hang startup.
constexpr int kBusyTimeoutMs = 2000;

// Files SQLite keeps next to the database. A stale WAL left beside a fresh database could be replayed
// into it, so they move together with the main file.
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

}  // namespace

bool SqliteFile::Exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

std::string SqliteFile::OneLine(std::string_view s) {
    constexpr std::size_t kMax = 200;
    std::string out(s.substr(0, kMax));
    for (char& ch : out) {
        if (ch == '\n' || ch == '\r') ch = ' ';
    }
    if (s.size() > kMax) out += "...";
    return out;
}

std::string SqliteFile::Describe(sqlite3* db, int rc) {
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

bool SqliteFile::IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

std::string SqliteFile::MoveAside(const std::string& path, std::string_view owner) {
    const std::string who(owner);
    for (int n = 1; n < 100000; ++n) {
        const std::string target = path + ".corrupt-" + std::to_string(n);
        bool used = Exists(target);
        for (const char* side : kSideFiles) used = used || Exists(target + side);
        if (used) continue;

        if (std::rename(path.c_str(), target.c_str()) != 0) {
            throw std::runtime_error(who + ": cannot create a database at " + path +
                                     ": the unreadable file there cannot be moved aside to " + target + " (" +
                                     std::strerror(errno) + ")");
        }
        for (const char* side : kSideFiles) {
            const std::string from = path + side;
            if (!Exists(from)) continue;
            if (std::rename(from.c_str(), (target + side).c_str()) != 0 && ::unlink(from.c_str()) != 0) {
                throw std::runtime_error(who + ": cannot create a database at " + path + ": stale " + from +
                                         " cannot be moved or removed (" + std::strerror(errno) + ")");
            }
        }
        return target;
    }
    throw std::runtime_error(who + ": cannot create a database at " + path +
                             ": no free name to move the unreadable file aside to");
}

sqlite3* SqliteFile::OpenChecked(const std::string& path, int& rc, std::string& error) {
    sqlite3* db = nullptr;
    auto fail = [&](int code, std::string why) -> sqlite3* {
        rc = code;
        error = std::move(why);
        sqlite3_close(db);
        return nullptr;
    };
    // The handle is kept even when opening fails: it holds the error and must still be closed.
    rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                         nullptr);
    if (!db) return fail(rc, sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    if (rc != SQLITE_OK) return fail(rc, Describe(db, sqlite3_extended_errcode(db)));
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Closing a rejected file must not checkpoint its WAL into it: it moves aside as found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Checks come before anything that writes. The first read of the header is where a file that is
    // not a database shows; a damaged page would otherwise show only when some later read touches it.
    sqlite3_stmt* st = nullptr;
    std::string check;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* row = sqlite3_column_text(st, 0);
        check = check.empty() ? (row ? reinterpret_cast<const char*>(row) : "?") : "several problems";
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(rc, Describe(db, rc));
    if (check != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + OneLine(check));
    // Writes would fail one by one later; better to know now and start on a usable file.
    if (sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "file is read-only");
    rc = SQLITE_OK;
    return db;
}

int SqliteFile::MakeDurable(sqlite3* db, std::string& journalMode, std::string& error) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* mode = sqlite3_column_text(st, 0);
        journalMode = mode ? reinterpret_cast<const char*>(mode) : "";
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) {
        error = Describe(db, rc);
        return rc;
    }
    // FULL also syncs the WAL on every commit, so a write that returned survives power loss.
    rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        error = Describe(db, rc);
        return rc;
    }
    // Accepted: a clean close may fold the WAL back into the file again.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return SQLITE_OK;
}

SqliteStatementReset::~SqliteStatementReset() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

}  // namespace ws
