#include "sdk/EventStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    EventStore::Log Collect() {
        return [this](const std::string& l) { logs_.push_back(l); };
    }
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
    const std::vector<std::string> names = {"AdmobInitializing", "x'); DROP TABLE events; --", "",
                                            "ünïcode \"quoted\"", std::string("nul\0inside", 10)};
    {
        EventStore s(path_, Collect());
        for (size_t i = 0; i < names.size(); ++i) s.Append(names[i], 1000.0 + double(i));
    }
    EventStore s(path_, Collect());
    s.Append("after reopen", 2000.5);
    auto all = s.All();
    ASSERT_EQ(all.size(), names.size() + 1);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(all[i].name, names[i]);
        EXPECT_EQ(all[i].seq, int64_t(i + 1));
        EXPECT_DOUBLE_EQ(all[i].time, 1000.0 + double(i));
    }
    EXPECT_EQ(all.back().name, "after reopen");
    EXPECT_EQ(all.back().seq, int64_t(names.size() + 1));
    EXPECT_TRUE(logs_.empty());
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
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE events (other TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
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

TEST_F(EventStoreTest, NoPlaceForAStoreIsAnError) {
    EXPECT_THROW(EventStore((dir_ / "missing" / "analytics.db").string(), Collect()), std::runtime_error);
}

}  // namespace
}  // namespace ws
