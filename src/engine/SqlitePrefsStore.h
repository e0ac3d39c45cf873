#pragma once
// PrefsStore kept in one SQLite file, one row per key.
//
// Every Set* and DeleteAll is its own committed transaction (WAL, synchronous=FULL), so a
// write that has returned survives the process being killed, and power loss as far as SQLite
// guarantees it. A file that cannot be used (not a database, corrupt, read-only) is moved aside
// to "<path>.corrupt-<N>" with one log line and the store starts empty: the game always starts.
// Errors after opening are logged and swallowed; reads then see 0 / 0.0.
//
// Not thread-safe by design: one instance, used from the main loop only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/PrefsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ws {

class SqlitePrefsStore final : public PrefsStore {
public:
    using Log = std::function<void(const std::string&)>;

    // `path` is the database file; its directory must exist. Throws std::runtime_error only when
    // not even a fresh database can be created there (unwritable or missing directory, ...), or
    // when another process keeps the file locked past the busy timeout: a healthy file is never
    // moved aside.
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

private:
    struct Connection;

    // Runs the bound lookup for `key`; returns the SQLite type of its value, 0 when there is no row.
    // The caller reads the row (if any) and resets the statement.
    int Lookup(std::string_view key);
    // Steps a bound write statement to completion; a failure is logged, never thrown.
    void RunWrite(sqlite3_stmt* st, int bindRc, const char* op, std::string_view key);
    void Report(const std::string& line) const;

    std::string path_;
    Log log_;
    std::unique_ptr<Connection> c_;  // never null once constructed
};

}  // namespace ws
