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

#include "sdk/EventStore.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

class GameProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ::ws::test::MakeTempDir("kill");
        // A content folder of one scene, so the run depends on nothing but the analytics code.
        fs::create_directories(dir_ / "content/scenes");
        std::ofstream(dir_ / "content/build.json") << R"({"scenes": ["Start"]})";
        std::ofstream(dir_ / "content/scenes/Start.json")
            << R"({"objects": [{"name": "Firebase", "components": [{"type": "Firebase_Initializer"}]}]})";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the game on `scenario`; returns the wait status.
    int Run(const std::string& scenario, const char* statusSetting = nullptr) {
        std::ofstream(dir_ / "run.scn") << scenario;
        const pid_t pid = fork();
        if (pid == 0) {
            if (statusSetting)
                setenv("WS_ANALYTICS_STATUS", statusSetting, 1);
            else
                unsetenv("WS_ANALYTICS_STATUS");
            const std::string scn = (dir_ / "run.scn").string(), data = (dir_ / "data").string(),
                              content = (dir_ / "content").string(),
                              transcript = (dir_ / "transcript.txt").string();
            execl(WS_BIN, WS_BIN, "--headless", "--scenario", scn.c_str(), "--data-dir", data.c_str(),
                  "--content", content.c_str(), "--transcript", transcript.c_str(),
                  static_cast<char*>(nullptr));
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

TEST_F(GameProcessTest, EventsSentBeforeAKillAreInTheStore) {
    const int status =
        Run("frames 2\n"
            "call Admob_LogHelper.LogSender 0\n"
            "call Admob_LogHelper.MissionOrLevelStartedEventLog 2 4\n"
            "call Admob_LogHelper.LogSender 74\n"
            "call Admob_LogHelper.LogGAEvent Pause_pressed\n"
            "abort\n");
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status << "\n"
                                                                    << Transcript();

    EventStore store((dir_ / "data/analytics.db").string(), [](const std::string& l) { ADD_FAILURE() << l; });
    std::vector<std::string> names;
    for (auto& e : store.All()) names.push_back(e.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"AdmobInitializing", "LevelStarted_2_Level_4", "Pause_pressed"}));
}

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
