/*
 * Tests the event store, a SQLite file in a temporary directory made anew for each test. Append
 * queues an event, Drain waits for the writer to have tried it, All reads the rows back, and
 * TakeStored hands over the names that have reached the file since it was last asked. Several
 * tests prepare, damage, lock or write-protect the file from outside the store, then check both
 * the rows and the log lines, since a problem is to be told once and not per event.
 */
#include "sdk/EventStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Child.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

class EventStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ::ws::test::MakeTempDir("events");
        path_ = (dir_ / "analytics.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Each store made with this writes to the same logs_, so a test that opens several clears the
    // list before it counts the lines of the next one.
    EventStore::Log Collect() {
        return [this](const std::string& l) { logs_.push_back(l); };
    }
    // Reads the setting over a connection of its own, so it shows what the file itself holds. The
    // result is empty when the statement fails or gives no row.
    std::string Pragma(const std::string& name) {
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        sqlite3_stmt* st = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, ("PRAGMA " + name).c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    fs::path dir_;
    std::string path_;
    std::vector<std::string> logs_;
};

TEST_F(EventStoreTest, KeepsEveryNameVerbatimInOrderAcrossReopening) {
    // Names that careless storing would alter: SQL text, an empty name, non-ASCII letters with
    // quotes, and a NUL in the middle. The length 10 counts three letters, the NUL and six more
    // letters; without it the string would end at the NUL.
    const std::vector<std::string> names = {"AdmobInitializing", "x'); DROP TABLE events; --", "",
                                            "ünïcode \"quoted\"", std::string("nul\0inside", 10)};
    {
        EventStore s(path_, Collect());
        // There is no Drain before the store goes out of scope, so closing it has to write
        // whatever is still queued.
        for (size_t i = 0; i < names.size(); ++i) s.Append(names[i], 1000.0 + double(i));
    }
    EventStore s(path_, Collect());
    s.Append("after reopen", 2000.5);
    // Called straight after Append, without Drain, and still expected to include the event just
    // added.
    auto all = s.All();
    ASSERT_EQ(all.size(), names.size() + 1);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(all[i].name, names[i]);
        EXPECT_EQ(all[i].seq, int64_t(i + 1));
        EXPECT_DOUBLE_EQ(all[i].time, 1000.0 + double(i));
    }
    EXPECT_EQ(all.back().name, "after reopen");
    // Numbering goes on across the reopening: the five names took 1 to 5, so this event gets 6.
    EXPECT_EQ(all.back().seq, int64_t(names.size() + 1));
    EXPECT_TRUE(logs_.empty());
    // WAL mode is recorded in the database file, so a new connection sees it too.
    EXPECT_EQ(Pragma("journal_mode"), "wal");
}

TEST_F(EventStoreTest, UnusableFileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
    } cases[] = {
        {"not a database", [](const std::string& p) { std::ofstream(p) << std::string(4096, 'x'); }},
        {"a database of another shape",
         [](const std::string& p) {
             // A valid SQLite file whose events table has the wrong columns: its header is in
             // order, so only the schema gives it away.
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE events (other TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from an empty directory keeps the name .corrupt-1 free for each case. The store
        // of the previous round is already destroyed by now.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        logs_.clear();
        c.make(path_);
        const auto before = fs::file_size(path_);
        EventStore s(path_, Collect());
        s.Append("fresh", 1);
        EXPECT_EQ(s.All().size(), 1u);
        ASSERT_TRUE(fs::exists(path_ + ".corrupt-1"));
        EXPECT_EQ(fs::file_size(path_ + ".corrupt-1"), before) << "moved aside as found";
        ASSERT_EQ(logs_.size(), 1u);
        EXPECT_NE(logs_[0].find("moved aside to " + path_ + ".corrupt-1"), std::string::npos) << logs_[0];
    }
}

// The open reads only the header and the schema; damage that a commit meets marks the file, and
// the next start checks every page and moves it aside.
TEST_F(EventStoreTest, DamageACommitMeetsIsCheckedAndMovedAsideAtTheNextStart) {
    {
        EventStore s(path_, Collect());
        // Enough rows to fill many pages, so the last quarter of the file lies well away from the
        // header and schema on the first page.
        for (int i = 0; i < 2000; ++i) s.Append("event " + std::to_string(i) + std::string(40, '.'), i);
    }
    EXPECT_FALSE(fs::exists(path_ + ".running")) << "a clean close leaves no marker";
    // The last pages, where the next event goes, overwritten.
    const auto size = fs::file_size(path_);
    {
        std::fstream f(path_, std::ios::binary | std::ios::in | std::ios::out);
        // Of 100000 bytes, the last 25000 would be overwritten from offset 75000. Both places use
        // size / 4, so the file keeps its length and only its content is damaged.
        f.seekp(std::streamoff(size - size / 4));
        const std::string junk(size / 4, '\xA5');
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    {
        EventStore s(path_, Collect());
        EXPECT_TRUE(logs_.empty()) << logs_.front();
        s.Append("after the damage", 3000);
        s.Drain();
        // The commit failed, so the name must not be handed over as stored.
        EXPECT_TRUE(s.TakeStored().empty());
    }
    ASSERT_FALSE(logs_.empty());
    EXPECT_NE(logs_[0].find("not yet stored"), std::string::npos) << logs_[0];
    // Read after the store has closed: unlike the marker of a clean run, this one has to survive
    // the close, because it is what makes the next start check every page.
    EXPECT_EQ(test::ReadAll(path_ + ".running"), "check");

    logs_.clear();
    EventStore s(path_, Collect());
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find("moved aside to " + path_ + ".corrupt-1"), std::string::npos) << logs_[0];
    s.Append("fresh", 1);
    EXPECT_EQ(s.All().size(), 1u);
}

// Another process holding the write lock: each event as a headless run sends it (appended, then
// waited for) costs no lock wait, and every event is stored, in order, once the lock is gone.
TEST_F(EventStoreTest, ALockedFileHoldsNothingUpAndLosesNoEvent) {
    EventStore s(path_, Collect());
    s.Append("before", 1);
    // Makes sure this event is in the file before the lock is taken, so it is the one name
    // TakeStored can return while the lock is held.
    s.Drain();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // Takes the write lock at once, without writing anything; a plain BEGIN would take no lock
    // until its first statement.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) {
        s.Append("locked" + std::to_string(i), 2 + i);
        s.Drain();
    }
    // The first event waits a second for the lock, the others do not: ten waits would take ten
    // seconds. The bound only tells the two apart.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    std::vector<std::string> taken = s.TakeStored();
    EXPECT_EQ(taken, (std::vector<std::string>{"before"}));
    // Ten events failed to be stored, but the streak gets a single line.
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find("kept, trying again"), std::string::npos) << logs_[0];

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Up to 200 rounds of 50 ms, about ten seconds. Nothing is appended here, so the store has to
    // try again by itself.
    for (int i = 0; i < 200 && taken.size() < 11; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (std::string& n : s.TakeStored()) taken.push_back(std::move(n));
    }
    // The names are added after the one taken earlier: "before" is at 0, so locked0 is at 1 and
    // locked9 at 10.
    ASSERT_EQ(taken.size(), 11u);
    EXPECT_EQ(taken[1], "locked0");
    EXPECT_EQ(taken[10], "locked9");
    ASSERT_EQ(logs_.size(), 2u);
    EXPECT_NE(logs_[1].find("works again"), std::string::npos) << logs_[1];
    EXPECT_EQ(s.All().size(), 11u);
}

// A healthy store that cannot be written (another user's file, in a folder we may write) is kept
// as it is: read, not moved aside, with collection off for the run.
TEST_F(EventStoreTest, AReadOnlyFileIsReadWithCollectionOffNotMovedAside) {
    {
        EventStore s(path_, Collect());
        s.Append("earlier", 1);
    }
    const auto before = fs::file_size(path_);
    // The folder is open to all, so the file's own permissions are what stops the writing, and
    // moving the file aside would be possible.
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
    // Gives back one string: "skip", a phrase for the first expectation that failed, or the only
    // log line, which the checks below then read.
    const std::string outcome = test::RunInChild([&]() -> std::string {
        if (!test::AsUnprivilegedUser()) return "skip";
        std::vector<std::string> lines;
        EventStore s(path_, [&](const std::string& l) { lines.push_back(l); });
        s.Append("dropped", 2);
        s.Drain();
        auto all = s.All();
        if (s.collecting()) return "opened for writing";
        if (!s.TakeStored().empty()) return "an event was stored";
        if (all.size() != 1 || all[0].name != "earlier") return "the file's events not read";
        if (lines.size() != 1) return "expected one log line, got " + std::to_string(lines.size());
        return lines[0];
    });
    if (outcome == "skip") GTEST_SKIP() << "cannot drop root privileges here";
    EXPECT_NE(outcome.find(path_ + " cannot be written ("), std::string::npos) << outcome;
    EXPECT_NE(outcome.find("analytics collection is off this run"), std::string::npos) << outcome;
    // Neither a moved copy nor a change in size: the other user's file was left as found.
    EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
    EXPECT_EQ(fs::file_size(path_), before);
}

TEST_F(EventStoreTest, NoPlaceForAStoreIsAnError) {
    // The store does not make missing folders, unlike the SDK's dependency check. The constructor
    // throws, so there is no half-working store to ask.
    EXPECT_THROW(EventStore((dir_ / "missing" / "analytics.db").string(), Collect()), std::runtime_error);
}

}  // namespace
}  // namespace ws
