#pragma once
// PrefsStore kept in one SQLite file, one row per key, with every entry also held in memory.
//
// Reads come from memory. Each Set* and DeleteAll is its own committed transaction in WAL mode
// with synchronous=NORMAL, made before the call returns: once it returns the write survives the
// game crashing or being killed. The flush that makes it survive a power cut (a checkpoint,
// which syncs the WAL and the file) runs on the store's writer thread: about a second after a
// write, at once on RequestFlush (scene changes, pause, focus loss) and when the store closes.
// A write that fails is logged, and memory keeps the value from before.
//
// A file that is damaged (not a database, corrupt, another shape) is moved aside to
// "<path>.corrupt-<N>" with one log line and the store starts empty: the game always starts. A
// healthy file that cannot be written (read-only file or folder, another user's file) is used
// read-only: the game plays with its progress, one log line says why nothing will be saved, and
// writes change memory only.
//
// Main loop only, except for its own writer thread, which touches nothing of the caller's.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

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

    // Makes every write so far survive a power cut soon, off the caller's thread.
    void RequestFlush();
    // The same, and waits for it (quit, tests).
    void Flush();

private:
    struct Connection;
    // What a key holds, as stored: the type decides what each getter reads.
    struct Value {
        enum Kind : unsigned char { Int, Float, Null, Other } kind = Other;
        int64_t i = 0;
        double f = 0;
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
    };

    const Value* Find(std::string_view key) const;
    // Commits a bound write statement; false (and a log line) when it failed.
    bool RunWrite(sqlite3_stmt* st, int bindRc, const char* op, std::string_view key);
    void Put(std::string_view key, const Value& v);
    void Report(const std::string& line) const;
    void ReportWriterErrors();

    std::string path_;
    Log log_;
    std::unique_ptr<Connection> c_;  // never null once constructed
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
    bool readOnly_ = false;
};

}  // namespace ws
