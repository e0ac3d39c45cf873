// The game process is killed right after sending events; the event store still holds them.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdk/AnalyticsSdk.h"
#include "sdk/EventStore.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

// Each test gets its own directory and starts the real binary, WS_BIN, as a child process. The
// store and the transcript are read back after Run has reaped that child, so nothing is writing to
// them by then.
class GameProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ::ws::test::MakeTempDir("kill");
        // A content folder of one scene, so the run depends on nothing but the analytics code.
        fs::create_directories(dir_ / "content/scenes");
        std::ofstream(dir_ / "content/build.json") << R"({"scenes": ["Start"]})";
        std::ofstream(dir_ / "content/scenes/Start.json")
            << R"({"objects": [{"name": "Firebase", "components": [{"type": "Firebase_Initializer"}]}]})";
        // Where no consent is asked, usage statistics are collected.
        fs::create_directories(dir_ / "content/config");
        std::ofstream(dir_ / "content/config/ads.json") << R"({"consent_required": false})";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the game on `scenario`; returns the wait status.
    int Run(const std::string& scenario, const char* statusSetting = nullptr) {
        // The temporary stream closes at the end of this statement, so the scenario is complete on
        // disk before the child starts.
        std::ofstream(dir_ / "run.scn") << scenario;
        const pid_t pid = fork();
        if (pid == 0) {
            // The variable changes in the child alone; the unset branch clears a value inherited
            // from the shell, so a null setting means none.
            if (statusSetting)
                setenv("WS_ANALYTICS_STATUS", statusSetting, 1);
            else
                unsetenv("WS_ANALYTICS_STATUS");
            // Named strings keep the c_str() pointers valid until execl has read them.
            const std::string scn = (dir_ / "run.scn").string(), data = (dir_ / "data").string(),
                              content = (dir_ / "content").string(),
                              transcript = (dir_ / "transcript.txt").string();
            execl(WS_BIN, WS_BIN, "--headless", "--scenario", scn.c_str(), "--data-dir", data.c_str(),
                  "--content", content.c_str(), "--transcript", transcript.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only when exec fails. _exit keeps the forked copy from running the test
            // program's exit handlers, and 127 fails both callers' checks.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
    std::string Transcript() {
        std::ifstream in(dir_ / "transcript.txt");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

// Code 74 is a reward, for which Admob_LogHelper has no event name, so four calls leave three
// rows.
TEST_F(GameProcessTest, EventsSentBeforeAKillAreInTheStore) {
    const int status =
        Run("frames 2\n"
            "call Admob_LogHelper.LogSender 0\n"
            "call Admob_LogHelper.MissionOrLevelStartedEventLog 2 4\n"
            "call Admob_LogHelper.LogSender 74\n"
            "call Admob_LogHelper.LogGAEvent Pause_pressed\n"
            "abort\n");
    // Death by SIGKILL is checked first: after an ordinary exit the rows could have been written
    // during shutdown and would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status << "\n"
                                                                    << Transcript();

    // Any line the store logs while reopening the killed game's file fails the test.
    EventStore store((dir_ / "data/analytics.db").string(), [](const std::string& l) { ADD_FAILURE() << l; });
    std::vector<std::string> names;
    for (auto& e : store.All()) names.push_back(e.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"AdmobInitializing", "LevelStarted_2_Level_4", "Pause_pressed"}));
}

// In play (no lockstep) events are committed in groups off the main loop; a transcript line is
// the promise that the event is stored. A kill at any moment leaves no line without its row.
TEST_F(GameProcessTest, EveryEventLineOfAKilledGameHasItsRow) {
    for (const int killAfter : {1, 50, 500}) {
        SCOPED_TRACE(killAfter);
        // An empty store for each round makes row k the event "e" + k, which the final loop relies
        // on.
        fs::remove_all(dir_ / "data");
        fs::create_directories(dir_ / "data");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            // The SDK is built after the fork because threads of the parent would not exist in the
            // child.
            AnalyticsSdk sdk(
                AnalyticsSdk::Settings{dir_ / "data", "com.test", {}, false}, [](std::function<void()>) {},
                {},
                [&](std::string_view name) {
                    // The name without its "e" is the event's number: "e42" goes down the pipe as
                    // the int 42.
                    const int i = std::stoi(std::string(name.substr(1)));
                    if (write(fds[1], &i, sizeof i) != ssize_t(sizeof i)) _exit(1);
                });
            // The bound is far above the reports waited for; a child that does reach the end exits
            // with 0 and fails the signal check.
            for (int i = 0; i < 10'000'000; ++i) {
                sdk.LogEvent("e" + std::to_string(i));
                if (i % 7 == 0) sdk.ReportStored();  // a frame boundary now and then
            }
            _exit(0);
        }
        // While the parent held this write end open, its reads would never see end of file after
        // the child's death.
        close(fds[1]);
        int reported = 0, last = -1, i = 0;
        while (reported < killAfter && read(fds[0], &i, sizeof i) == ssize_t(sizeof i)) {
            last = i;
            ++reported;
        }
        kill(pid, SIGKILL);
        int status = 0;
        // Once the child is reaped the pipe can gain nothing more, so the drain below raises last
        // to the final event reported before the kill.
        waitpid(pid, &status, 0);
        while (read(fds[0], &i, sizeof i) == ssize_t(sizeof i)) last = i;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own";
        // Reports start at e0 and come in order, so 50 of them put last at 49 or more.
        ASSERT_GE(last, killAfter - 1);

        EventStore store((dir_ / "data/analytics.db").string(),
                         [](const std::string& l) { ADD_FAILURE() << l; });
        const auto all = store.All();
        // More rows than reports are fine, since an event may be stored and not yet reported. The
        // assertion also keeps the indexing below in range.
        ASSERT_GE(all.size(), size_t(last + 1)) << "events reported stored are missing";
        for (int k = 0; k <= last; ++k) EXPECT_EQ(all[size_t(k)].name, "e" + std::to_string(k));
    }
}

// The checks are in the scenario and run inside the game, so the test needs just the exit code;
// the transcript is printed when it is not 0.
TEST_F(GameProcessTest, FailureStatusSettingReachesTheStartUpObject) {
    const int status =
        Run("frames 1\n"
            "analytics-wait\n"
            "expect log \"Could not resolve all Firebase dependencies: UnavailableOther\"\n"
            "expect static Firebase_Initializer.IsFirebaseReady false\n",
            "UnavailableOther");
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << Transcript();
}

}  // namespace
}  // namespace ws
