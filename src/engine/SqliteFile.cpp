#include "engine/SqliteFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>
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

namespace {
// The pause before the `n`th look at a lock (0 first), in microseconds.
int BusyPauseUs(int n) { return n >= 6 ? 2000 : 50 << n; }

int BusyWait(void* limitMs, int n) {
    long long waited = 0;
    for (int i = 0; i < n; ++i) waited += BusyPauseUs(i);
    if (waited >= 1000LL * reinterpret_cast<intptr_t>(limitMs)) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(BusyPauseUs(n)));
    return 1;
}
}  // namespace

void SqliteFile::SetBusyWait(sqlite3* db, int ms) {
    sqlite3_busy_handler(db, BusyWait, reinterpret_cast<void*>(intptr_t(ms)));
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
            const std::string cause = std::strerror(errno);
            std::string why = WhyNotWritable(target);
            throw std::runtime_error(who + ": cannot create a database at " + path +
                                     ": the damaged file there cannot be moved aside to " + target + ": " +
                                     (why.empty() ? cause : why));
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

namespace {

// Checks an open connection before anything writes to it. On failure closes it and returns null.
sqlite3* Check(sqlite3* db, bool fullCheck, int& rc, std::string& error) {
    auto fail = [&](int code, std::string why) -> sqlite3* {
        rc = code;
        error = std::move(why);
        sqlite3_close(db);
        return nullptr;
    };
    sqlite3_extended_result_codes(db, 1);
    if (rc != SQLITE_OK) return fail(rc, SqliteFile::Describe(db, sqlite3_extended_errcode(db)));
    SqliteFile::SetBusyWait(db, kBusyTimeoutMs);
    // Closing a rejected file must not checkpoint its WAL into it: it moves aside as found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // The first read of the header is where a file that is not a database shows; a damaged page
    // would otherwise show only when some later read touches it, so the full check reads them all.
    sqlite3_stmt* st = nullptr;
    std::string check;
    rc = sqlite3_prepare_v2(db, fullCheck ? "PRAGMA quick_check" : "PRAGMA schema_version", -1, &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* row = sqlite3_column_text(st, 0);
        check = check.empty() ? (row ? reinterpret_cast<const char*>(row) : "?") : "several problems";
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail(rc, SqliteFile::Describe(db, rc));
    if (fullCheck && check != "ok")
        return fail(SQLITE_CORRUPT, "integrity check: " + SqliteFile::OneLine(check));
    rc = SQLITE_OK;
    return db;
}

// Whether the database has no pages yet (a file just made, or empty).
bool IsEmpty(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    bool empty = false;
    if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        empty = sqlite3_column_int64(st, 0) == 0;
    sqlite3_finalize(st);
    return empty;
}

// Asks for journal mode `mode`; `settled` receives the mode SQLite settled on. Returns an SQLite code.
int SetJournalMode(sqlite3* db, const char* mode, std::string& settled) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, (std::string("PRAGMA journal_mode=") + mode).c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        settled = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

// A path as an SQLite URI file name: only what URIs give a meaning to is escaped.
std::string UriOf(const std::string& path) {
    std::string out = "file:";
    for (unsigned char ch : path) {
        if (ch == '%' || ch == '?' || ch == '#' || ch < 0x20 || ch >= 0x7f) {
            char b[4];
            std::snprintf(b, sizeof b, "%%%02X", ch);
            out += b;
        } else {
            out += char(ch);
        }
    }
    return out;
}

}  // namespace

sqlite3* SqliteFile::OpenChecked(const std::string& path, bool fullCheck, int& rc, std::string& error) {
    sqlite3* db = nullptr;
    // The handle is kept even when opening fails: it holds the error and must still be closed.
    rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                         nullptr);
    if (!db) {
        error = sqlite3_errstr(rc);
        return nullptr;
    }
    db = Check(db, fullCheck, rc, error);
    if (!db) return nullptr;
    // Setting up a file (its table, WAL mode) need not wait for the disk: a file cut short by a
    // power cut then holds nothing yet, and is moved aside at the next start. MakeDurable sets
    // how commits sync from then on, and the writer's first flush syncs the set-up.
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    // Writes would fail one by one later; better to know now (the caller then tries read-only).
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close(db);
        rc = SQLITE_READONLY;
        error = "file is read-only";
        return nullptr;
    }
    // A new file goes into WAL mode before anything is written to it, with no rollback journal
    // for the switch (there is nothing yet to roll back to). Its tables then go straight into the
    // WAL, where a journal was made and removed for them and once more for the switch; and the new
    // WAL's header goes out with them, unsynced (this set-up runs at synchronous=OFF), so the
    // first commit, which may run on the main loop, syncs nothing. The first flush syncs it all; a
    // new WAL has no older frames a power cut could bring back. Where the file system cannot do
    // WAL the file keeps SQLite's usual rollback journal. A file with pages keeps its mode until
    // the store has read it: one that fails is moved aside as found.
    if (IsEmpty(db)) {
        std::string mode;
        SetJournalMode(db, "OFF", mode);
        if (SetJournalMode(db, "WAL", mode) != SQLITE_OK || mode != "wal") SetJournalMode(db, "DELETE", mode);
    }
    return db;
}

sqlite3* SqliteFile::OpenReadOnly(const std::string& path, int& rc, std::string& error) {
    // A WAL file needs its shared-memory file; where it cannot be made (a read-only folder) the
    // file is read as immutable, which is what it is for this run.
    for (const char* options : {"?mode=ro", "?mode=ro&immutable=1"}) {
        sqlite3* db = nullptr;
        rc = sqlite3_open_v2((UriOf(path) + options).c_str(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (!db) {
            error = sqlite3_errstr(rc);
            return nullptr;
        }
        db = Check(db, true, rc, error);
        if (db || ((rc & 0xff) != SQLITE_CANTOPEN && (rc & 0xff) != SQLITE_READONLY)) return db;
    }
    return nullptr;
}

std::string SqliteFile::WhyNotWritable(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    auto because = [](const std::string& what) { return what + " (" + std::strerror(errno) + ")"; };
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        if (errno == ENOENT) return because("the folder " + dir + " does not exist");
        return because("the folder " + dir + " is not writable");
    }
    if (Exists(path) && ::access(path.c_str(), W_OK) != 0)
        return because("the file " + path + " is not writable");
    // access() passes root and misses immutable files; opening for writing tells.
    if (Exists(path)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return because("the file " + path + " cannot be opened for writing");
        ::close(fd);
    }
    return "";
}

namespace {

std::string MarkerOf(const std::string& path) { return path + ".running"; }

// This boot of the system, as the marker names it ("" where the system does not say).
const std::string& BootId() {
    static const std::string id = [] {
        std::string out;
        const int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return out;
        char b[64];
        const ssize_t n = ::read(fd, b, sizeof b);
        ::close(fd);
        for (ssize_t i = 0; i < n; ++i)
            if (b[i] != '\n') out += b[i];
        return out;
    }();
    return id;
}

constexpr std::string_view kCheckMark = "check";

// The marker's text; false when there is none.
bool ReadMarker(const std::string& path, std::string& text) {
    const int fd = ::open(MarkerOf(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // Only a marker known to be missing says nothing; one that cannot be read says "check".
        text.clear();
        return errno != ENOENT;
    }
    char b[128];
    const ssize_t n = ::read(fd, b, sizeof b);
    ::close(fd);
    text.assign(b, n > 0 ? size_t(n) : 0);
    return true;
}

void WriteMarker(const std::string& path, std::string_view text) {
    // A marker that cannot be written costs only a check the next start could have skipped.
    const std::string marker = MarkerOf(path);
    const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    if (!ok) ::unlink(marker.c_str());
}

std::string RunningMark() { return "boot " + BootId(); }

}  // namespace

bool SqliteFile::NeedsCheck(const std::string& path) {
    std::string text;
    if (!ReadMarker(path, text)) return false;
    return BootId().empty() || text != RunningMark();
}

void SqliteFile::MarkRunning(const std::string& path) {
    std::string text;
    if (ReadMarker(path, text) && text == RunningMark()) return;  // a run of this boot was killed
    WriteMarker(path, RunningMark());
}

void SqliteFile::SyncMarker(const std::string& path) {
    const int fd = ::open(MarkerOf(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
    const auto slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return;
    ::fsync(d);
    ::close(d);
}

void SqliteFile::MarkForCheck(const std::string& path) { WriteMarker(path, kCheckMark); }

void SqliteFile::ClearMarker(const std::string& path) {
    std::string text;
    if (ReadMarker(path, text) && text == kCheckMark) return;
    ::unlink(MarkerOf(path).c_str());
}

bool SqliteFile::IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR;
}

int SqliteFile::MakeDurable(sqlite3* db, std::string& journalMode, std::string& error) {
    int rc = SetJournalMode(db, "WAL", journalMode);
    if (rc != SQLITE_OK) {
        error = Describe(db, rc);
        return rc;
    }
    // In WAL mode a NORMAL commit writes the WAL without syncing it: the commit survives a crash or
    // kill of the process. Syncs come with checkpoints and WAL restarts, which only the writer
    // thread runs. (At OFF a restarted WAL's header is not synced, and a power cut can then bring
    // back an old frame over newer data.)
    const char* sync = journalMode != "wal" ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
    rc = sqlite3_exec(db, sync, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        error = Describe(db, rc);
        return rc;
    }
    sqlite3_wal_autocheckpoint(db, 0);
    // Accepted: a clean close may fold the WAL back into the file again.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return SQLITE_OK;
}

SqliteStatementReset::~SqliteStatementReset() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

}  // namespace ws
