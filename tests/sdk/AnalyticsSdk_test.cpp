/*
 * Tests the analytics SDK with its surroundings replaced by parts the test owns: completions go
 * into a queue drained by hand, log lines and sent names go into vectors, and the clock returns a
 * fixed number. A dependency check is started, settled so that its worker has posted, and then
 * drained, in that order, before its result is checked. The event tests follow a name from
 * LogEvent to the sent list and the stored rows. The last test runs a whole Runtime instead, with
 * the status taken from the environment.
 */
#include "sdk/AnalyticsSdk.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Runtime.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

// The main loop's queue, drained by the test thread.
struct Queue {
    std::mutex m;
    std::vector<std::function<void()>> work;
    // The returned function holds a plain pointer to this queue, so the queue must outlive every
    // SDK that posts to it. The lock is needed because checks post from their worker threads.
    AnalyticsSdk::Post Poster() {
        return [this](std::function<void()> w) {
            std::lock_guard l(m);
            work.push_back(std::move(w));
        };
    }
    size_t Drain() {
        // Work is swapped out under the lock and run after its release, so a completion that posts
        // again does not deadlock on m. What it posts waits for the next Drain and is not in the
        // returned count.
        std::vector<std::function<void()>> now;
        {
            std::lock_guard l(m);
            now.swap(work);
        }
        for (auto& w : now) w();
        return now.size();
    }
};

class AnalyticsSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable belongs to the whole process, so it is cleared before and after each test;
        // a value left behind would reach a Runtime started later.
        unsetenv("WS_ANALYTICS_STATUS");
        dir_ = ::ws::test::MakeTempDir("sdk");
    }
    void TearDown() override {
        unsetenv("WS_ANALYTICS_STATUS");
        fs::remove_all(dir_);
    }
    // The callbacks point into the fixture, so the SDK must be gone before the fixture is. The
    // tests keep it in a local, which is destroyed before TearDown removes the directory.
    std::unique_ptr<AnalyticsSdk> Make(fs::path dataDir,
                                       std::optional<Analytics::DependencyStatus> forced = {}) {
        return std::make_unique<AnalyticsSdk>(
            AnalyticsSdk::Settings{std::move(dataDir), "com.test", forced}, queue_.Poster(),
            [this](const std::string& l) { logs_.push_back(l); },
            [this](std::string_view n) { sent_.emplace_back(n); }, [] { return 1234.5; });
    }

    fs::path dir_;
    Queue queue_;
    std::vector<std::string> logs_, sent_;
};

TEST_F(AnalyticsSdkTest, CheckCompletesOnlyThroughTheMainLoopQueue) {
    auto sdk = Make(dir_ / "data");  // missing: the check makes it
    std::vector<Analytics::DependencyStatus> got;
    const auto mainThread = std::this_thread::get_id();
    sdk->CheckAndFixDependenciesAsync([&](Analytics::DependencyStatus s) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        got.push_back(s);
    });
    EXPECT_TRUE(got.empty());
    // Waits for the worker to post but does not run what it posted, so got is still empty on the
    // next line and the queue holds exactly one entry.
    sdk->SettleChecks();
    EXPECT_TRUE(got.empty()) << "nothing runs until the main loop drains its queue";
    EXPECT_EQ(queue_.Drain(), 1u);
    EXPECT_EQ(got, std::vector{Analytics::DependencyStatus::Available});
    EXPECT_TRUE(fs::is_directory(dir_ / "data"));
}

TEST_F(AnalyticsSdkTest, ForcedStatusAndAnUnusablePlaceAreReportedAsFailures) {
    // A regular file where the data directory should be cannot be turned into a directory by any
    // user, root included, so this case does not depend on permissions.
    std::ofstream(dir_ / "file") << "not a directory";
    struct Case {
        fs::path dataDir;
        std::optional<Analytics::DependencyStatus> forced;
        Analytics::DependencyStatus want;
    } cases[] = {
        {dir_, Analytics::DependencyStatus::UnavailableUpdating,
         Analytics::DependencyStatus::UnavailableUpdating},
        {dir_ / "file", std::nullopt, Analytics::DependencyStatus::UnavailableMissing},
    };
    for (auto& c : cases) {
        auto sdk = Make(c.dataDir, c.forced);
        // Left empty if the completion never runs; an empty optional equals no status, so a lost
        // completion fails the check as well.
        std::optional<Analytics::DependencyStatus> got;
        sdk->CheckAndFixDependenciesAsync([&](Analytics::DependencyStatus s) { got = s; });
        sdk->SettleChecks();
        queue_.Drain();
        EXPECT_EQ(got, c.want) << Analytics::StatusName(c.want);
    }
}

TEST_F(AnalyticsSdkTest, GoingAwayWithChecksUnderWayJoinsThem) {
    auto sdk = Make(dir_);
    int completions = 0;
    for (int i = 0; i < 8; ++i)
        sdk->CheckAndFixDependenciesAsync([&](Analytics::DependencyStatus) { ++completions; });
    sdk.reset();  // joins; every worker has posted by then
    // The completions outlive the SDK that started them: all eight sit in queue_ and run here,
    // after its destruction, while the counter they refer to is still alive.
    EXPECT_EQ(queue_.Drain(), 8u);
    EXPECT_EQ(completions, 8);
}

TEST_F(AnalyticsSdkTest, EventsReachTheTranscriptEvenWithoutAStore) {
    std::ofstream(dir_ / "file") << "not a directory";
    auto sdk = Make(dir_ / "file");
    sdk->LogEvent("one");
    sdk->LogEvent("two");
    // With no store there is no row to wait for, so both names are already sent without a call to
    // ReportStored.
    EXPECT_EQ(sent_, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(sdk->store(), nullptr);
    ASSERT_EQ(logs_.size(), 1u) << "reported once";
    EXPECT_NE(logs_[0].find("events are not kept"), std::string::npos) << logs_[0];

    // This second SDK writes to the same logs_ and sent_ as the first, which is why those are
    // checked before it is made.
    auto good = Make(dir_);
    good->LogEvent("kept");
    ASSERT_NE(good->store(), nullptr);
    auto all = good->store()->All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, "kept");
    EXPECT_DOUBLE_EQ(all[0].time, 1234.5);
}

// Usage statistics turned off: an event is neither kept nor sent, only said to be off; turned on
// again, the next one is kept.
TEST_F(AnalyticsSdkTest, CollectionOffKeepsNothingAndSaysSo) {
    auto sdk = Make(dir_);
    std::vector<std::string> off;
    sdk->LogEvent("before");
    sdk->SetCollection(false, [&](std::string_view n) { off.emplace_back(n); });
    sdk->LogEvent("while-off");
    sdk->SetCollection(true, nullptr);
    sdk->LogEvent("after");
    // In this order the rows are stored before their names are reported, so the result does not
    // hang on how fast the writer is.
    sdk->store()->Drain();
    sdk->ReportStored();
    EXPECT_EQ(off, std::vector<std::string>{"while-off"});
    EXPECT_EQ(sent_, (std::vector<std::string>{"before", "after"}));
    std::vector<std::string> kept;
    for (const auto& e : sdk->store()->All()) kept.push_back(e.name);
    EXPECT_EQ(kept, (std::vector<std::string>{"before", "after"}));
}

// How many rows of the event file hold `name`, read as another process would.
int RowsNamed(const fs::path& file, const std::string& name) {
    sqlite3* db = nullptr;
    // Stays -1 when the file cannot be opened or queried, so a failed read differs from a count of
    // zero, and the caller's comparison with 1 rejects both.
    int n = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM events WHERE name = ?1", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    // Also reached after a failed open, since SQLite usually hands out a handle even then and it
    // still has to be closed.
    sqlite3_close(db);
    return n;
}

TEST_F(AnalyticsSdkTest, AnEventLineComesOnlyOnceItsRowIsStoredAndLinesKeepSendingOrder) {
    const fs::path file = dir_ / "analytics.db";
    std::vector<std::string> missing;
    // Built directly rather than through Make because lockstep must be off here. The objects its
    // callbacks refer to are declared earlier and so outlive it.
    AnalyticsSdk sdk(
        AnalyticsSdk::Settings{dir_, "com.test", {}, /*lockstep=*/false}, queue_.Poster(),
        [this](const std::string& l) { logs_.push_back(l); },
        [&](std::string_view n) {
            sent_.emplace_back(n);
            // Looked up at the moment the name is reported, over a separate connection that sees
            // only committed rows: when e0 arrives, its row must already be there, exactly once.
            if (RowsNamed(file, std::string(n)) != 1) missing.emplace_back(n);
        },
        [] { return 1.0; });
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        names.push_back("e" + std::to_string(i));
        sdk.LogEvent(names.back());  // queued: the main loop does not wait for the disk
    }
    // At most 500 rounds of 10 ms, so about five seconds, ending early once all 300 names are in.
    for (int i = 0; i < 500 && sent_.size() < names.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sdk.ReportStored();
    }
    // Comparing the whole lists catches a lost, doubled or reordered name alike.
    EXPECT_EQ(sent_, names);
    EXPECT_TRUE(missing.empty()) << missing.size() << " lines before their rows, the first " << missing[0];
    EXPECT_TRUE(logs_.empty());
    EXPECT_EQ(sdk.store()->All().size(), names.size());
}

TEST_F(AnalyticsSdkTest, StatusSettingIsReadWhenTheRuntimeServiceStarts) {
    struct Case {
        const char* setting;
        Analytics::DependencyStatus want;
        bool complains;
    } cases[] = {
        {"UnavailableOther", Analytics::DependencyStatus::UnavailableOther, false},
        {"Available", Analytics::DependencyStatus::Available, false},
        {"Broken\nsetting", Analytics::DependencyStatus::Available, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // Must come before the Runtime is made, as the setting is read while it starts.
        setenv("WS_ANALYTICS_STATUS", c.setting, 1);
        engine::RuntimeConfig cfg = test::BareConfig(dir_ / "rt");
        engine::Runtime rt(cfg);
        std::optional<Analytics::DependencyStatus> got;
        Analytics::CheckAndFixDependenciesAsync([&](Analytics::DependencyStatus s) { got = s; });
        AnalyticsSdk::Current().SettleChecks();
        // The posted completion runs inside this frame, as Queue::Drain runs it in the tests
        // above.
        rt.Frame();
        EXPECT_EQ(got, c.want);
        bool complained = false;
        // The setting holds a line break, but the expected text has a space in its place, so the
        // complaint stays on one line.
        for (auto& l : rt.transcript().lines())
            complained |=
                l.kind == "log" &&
                l.detail.find("WS_ANALYTICS_STATUS=\"Broken setting\" is not a status") != std::string::npos;
        EXPECT_EQ(complained, c.complains);
        // A check still under way when the runtime goes is joined with it.
        Analytics::CheckAndFixDependenciesAsync([](Analytics::DependencyStatus) {});
    }
}

}  // namespace
}  // namespace ws
