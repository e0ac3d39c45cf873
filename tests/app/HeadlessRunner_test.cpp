// The executable as acceptance checks run it: exit codes, error messages, transcripts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using ws::test::ReadAll;

struct RunResult {
    int exitCode;  // 128+N when killed by signal N
    std::string err;
};

fs::path TempDir() { return ::ws::test::MakeTempDir("runner"); }

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = TempDir(); }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Scenario(const std::string& text, const std::string& name = "s.scn") {
        fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p;
    }
    RunResult Run(const std::string& args) {
        std::string cmd = std::string(WS_BIN) + " --headless " + args + " 2>" + (dir_ / "err.txt").string() +
                          " >" + (dir_ / "out.txt").string();
        int status = std::system(cmd.c_str());
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return {code, ReadAll(dir_ / "err.txt")};
    }
    std::string DataArg() { return "--data-dir " + (dir_ / "data").string(); }
    fs::path dir_;
};

struct ScenarioCase {
    const char* name;
    const char* text;
    int exitCode;
    const char* err;  // stderr must contain this
};

class ScenarioErrors : public RunnerTest, public ::testing::WithParamInterface<ScenarioCase> {};

TEST_P(ScenarioErrors, ExitCodeAndMessage) {
    fs::path s = Scenario(GetParam().text);
    RunResult r = Run("--scenario " + s.string() + " " + DataArg());
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    EXPECT_NE(r.err.find(GetParam().err), std::string::npos) << r.err;
    if (GetParam().exitCode != 0) {
        EXPECT_NE(r.err.find(s.string() + ":"), std::string::npos) << "names the file";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScenarioErrors,
    ::testing::Values(
        ScenarioCase{"passes", "# comment\n\nframes 2\nexpect scene-index 0\n", 0, ""},
        ScenarioCase{"unknown_command", "frames 1\nfly 3\n", 2, ":2: unknown command \"fly\""},
        ScenarioCase{"wrong_count", "frames\n", 2, ":1: frames takes 1 argument(s), got 0"},
        ScenarioCase{"unclosed_quote", "expect log \"abc\n", 2, ":1: unclosed double quote"},
        ScenarioCase{"bad_number", "frames x\n", 2, ":1: expected a frame count"},
        ScenarioCase{"checked_before_running", "frames 1\nexpect scene Nowhere\nbogus\n", 2,
                     ":3: unknown command"},
        ScenarioCase{"failed_expectation", "frames 1\n\nexpect int Cash 5\n", 1,
                     ":3: expected Cash = 5, got missing"},
        ScenarioCase{"stops_at_failure", "expect time-scale 2\nexpect int Cash 1\n", 1,
                     ":1: expected time scale 2, got 1"},
        ScenarioCase{"expectations_checked_before_running", "expect scene Nowhere\nexpect scene\n", 2,
                     ":2: expect scene takes 1 argument(s), got 0"},
        ScenarioCase{"unknown_expectation", "frames 1\nexpect bogus 1\n", 2,
                     ":2: unknown expectation \"bogus\""},
        ScenarioCase{"one_cursor_per_kind",
                     "frames 1\nexpect event AdmobInitializing\nexpect-line event AdmobInitializing\n", 1,
                     ":3: expected event \"AdmobInitializing\", got none such"},
        ScenarioCase{"unknown_class", "call Nope.Go\n", 2, ":1: unknown class \"Nope\""},
        ScenarioCase{"unknown_operation", "call Text.Nope\n", 2, "unknown operation"},
        ScenarioCase{"overload_count", "call DeactiveObject.DeactiveObj 1 2\n", 2,
                     ":1: DeactiveObject.DeactiveObj takes 0 or 1 argument(s), got 2"},
        ScenarioCase{"argument_kind", "call Admob_LogHelper.LogSender x\n", 2,
                     ":1: expected a whole number, got \"x\""},
        ScenarioCase{"until_scene_times_out", "until-scene Nowhere 0.5\n", 1,
                     ":1: expected scene Nowhere within 0.5 s, got Splash"},
        ScenarioCase{"store_round_trip",
                     "set-int Cash 7\nexpect int Cash 7\nset-float Sensitivity 2.5\nexpect float "
                     "Sensitivity 2.5\nwipe-prefs\nexpect missing Cash\n",
                     0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunnerTest, UsageErrorsExitTwo) {
    EXPECT_EQ(Run("--bogus").exitCode, 2);
    EXPECT_EQ(Run("--seed").exitCode, 2);
    EXPECT_EQ(Run("--frame-step 0").exitCode, 2);
    RunResult r = Run("--scenario " + (dir_ / "missing.scn").string() + " " + DataArg());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("missing.scn: cannot be read"), std::string::npos) << r.err;
}

TEST_F(RunnerTest, UnusableDataDirectoryIsAClearError) {
    std::ofstream(dir_ / "file") << "x";
    RunResult r =
        Run("--scenario " + Scenario("frames 1\n").string() + " --data-dir " + (dir_ / "file/sub").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("data directory"), std::string::npos) << r.err;
}

TEST_F(RunnerTest, BadContentNamesTheFileAndExitsTwo) {
    fs::create_directories(dir_ / "content/scenes");
    std::ofstream(dir_ / "content/build.json") << R"({"scenes": ["A"]})";
    std::ofstream(dir_ / "content/scenes/A.json") << R"({"objects": [{"name": 3}]})";
    RunResult r = Run("--scenario " + Scenario("frames 1\n").string() + " " + DataArg() + " --content " +
                      (dir_ / "content").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("A.json: /objects/0/name: a name"), std::string::npos) << r.err;
}

TEST_F(RunnerTest, CorruptPreferencesAreMovedAsideAndTheGameStarts) {
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data/prefs.db") << "this is not a database, just bytes that look wrong";
    fs::path t = dir_ / "t.txt";
    RunResult r =
        Run("--scenario " + Scenario("expect missing Cash\nset-int Cash 5\nexpect int Cash 5\n").string() +
            " " + DataArg() + " --transcript " + t.string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir_ / "data/prefs.db.corrupt-1"));
    std::string transcript = ReadAll(t);
    EXPECT_NE(transcript.find("prefs.db.corrupt-1"), std::string::npos) << transcript;
    EXPECT_NE(ReadAll(dir_ / "data/wavestrike.log").find("moved aside"), std::string::npos);
}

// A healthy save in a folder the game cannot write is played with, never moved aside.
TEST_F(RunnerTest, ReadOnlyPreferencesArePlayedWithAndLeftAsTheyAre) {
    ASSERT_EQ(
        Run("--scenario " + Scenario("set-int Cash 1234\n", "seed.scn").string() + " " + DataArg()).exitCode,
        0);
    const std::string before = ReadAll(dir_ / "data/prefs.db");
    const fs::path out = dir_ / "out";
    fs::create_directories(out);
    fs::permissions(out, fs::perms::all);
    const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read |
                          fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(dir_ / "data", readable);
    fs::permissions(dir_, readable | fs::perms::owner_write);
    const fs::path play =
        Scenario("expect int Cash 1234\nset-int Cash 5\nexpect int Cash 5\nframes 2\n", "play.scn");
    const std::string cmd = std::string(WS_BIN) + " --headless --scenario " + play.string() + " " +
                            DataArg() + " --transcript " + (out / "t.txt").string() + " 2>" +
                            (out / "err.txt").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Root writes anywhere, so the game runs as an unprivileged user.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        if (access(WS_BIN, X_OK) != 0 || access(WS_SOURCE_DIR "/content/build.json", R_OK) != 0) _exit(99);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    fs::permissions(dir_ / "data", fs::perms::owner_all, fs::perm_options::add);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 99)
        GTEST_SKIP() << "cannot run the game as another user here";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadAll(out / "err.txt");
    const std::string transcript = ReadAll(out / "t.txt");
    EXPECT_NE(transcript.find("prefs.db cannot be written (the folder " + (dir_ / "data").string() +
                              " is not writable (Permission denied))"),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find("nothing will be saved this run"), std::string::npos) << transcript;
    EXPECT_EQ(ReadAll(dir_ / "data/prefs.db"), before) << "the save is left as it was";
    EXPECT_FALSE(fs::exists(dir_ / "data/prefs.db.corrupt-1"));
}

TEST_F(RunnerTest, SameSeedSameTranscript) {
    // The ad networks answer from their own threads, with jittered delays and a chance fill.
    fs::path s = Scenario(
        "ads jitter 0.4\nads fill RewardedVideo_High_Ecpm 0.5\nadvance 6\nset-int Cash 3\nframes 10\n"
        "click Canvas/MainPanel/FreeCashButton\nadvance 7\n");
    auto once = [&](const std::string& tag) {
        fs::path t = dir_ / ("t-" + tag);
        fs::remove_all(dir_ / "data");
        EXPECT_EQ(Run("--scenario " + s.string() + " " + DataArg() + " --seed 7 --transcript " + t.string())
                      .exitCode,
                  0);
        return ReadAll(t);
    };
    std::string a = once("a"), b = once("b");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.rfind("t=0.000 scene ", 0), 0u) << a;
    EXPECT_NE(a.find(" ad loaded "), std::string::npos) << a;
}

TEST_F(RunnerTest, AbortEndsTheProcessLikeAKillAndCommittedWritesSurvive) {
    fs::path s = Scenario("set-int Cash 41\nset-int Cash 42\nabort\nset-int Cash 43\n");
    RunResult r = Run("--scenario " + s.string() + " " + DataArg());
    EXPECT_EQ(r.exitCode, 128 + SIGKILL);
    fs::path check = Scenario("expect int Cash 42\n", "check.scn");
    EXPECT_EQ(Run("--scenario " + check.string() + " " + DataArg()).exitCode, 0);
}

}  // namespace
