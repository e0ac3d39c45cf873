// The executable as acceptance checks run it: exit codes, error messages, transcripts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using ws::test::ReadAll;

// Runs the built game through the shell and judges it from outside, by its exit code, its output,
// its transcript and the files it leaves. RunnerTest gives each test a temporary folder, where
// Scenario writes scripts and Run starts a headless game. Runs in one test that use the same data
// folder share its save, so several tests seed a value with one run and check it with a later one.
// ScratchDataTest names no data folder and instead points the environment's folders into the
// temporary one.
struct RunResult {
    int exitCode;  // 128+N when killed by signal N
    std::string err;
};

fs::path TempDir() { return ::ws::test::MakeTempDir("runner"); }

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = TempDir(); }
    void TearDown() override { fs::remove_all(dir_); }

    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // a game reads it. Writing the same name again replaces the earlier script, which is why tests
    // that need two give the second its own name.
    fs::path Scenario(const std::string& text, const std::string& name = "s.scn") {
        fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p;
    }
    // Both output files are overwritten by the next Run, so read out.txt before starting another.
    // The paths go into the shell line unquoted, so they must hold no spaces.
    RunResult Run(const std::string& args) {
        std::string cmd = std::string(WS_BIN) + " --headless " + args + " 2>" + (dir_ / "err.txt").string() +
                          " >" + (dir_ / "out.txt").string();
        int status = std::system(cmd.c_str());
        // The shell may report a killed game as 128+N itself or die of the signal in its place;
        // both come out as the same number, 137 for SIGKILL (9).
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

// An empty expected message is found in any text, so for the passing rows only the exit code
// counts. Failing rows must also give the script's path followed by a colon, the form in which the
// line number follows.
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
    // A regular file stands where a parent folder is needed, so "file/sub" cannot be made even by
    // root, whom permission bits would not stop.
    std::ofstream(dir_ / "file") << "x";
    RunResult r =
        Run("--scenario " + Scenario("frames 1\n").string() + " --data-dir " + (dir_ / "file/sub").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("data directory"), std::string::npos) << r.err;
}

TEST_F(RunnerTest, BadContentNamesTheFileAndExitsTwo) {
    fs::create_directories(dir_ / "content/scenes");
    // The least content that gets as far as the fault: one listed scene, whose first object has a
    // number for its name. The error gives the place inside the JSON as well as the file.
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
    // The missing Cash shows that the replacement store starts empty; setting and reading it back
    // shows that the store works.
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
    // The save is made while the folder can still be written, and its bytes are kept for the
    // comparison at the end.
    ASSERT_EQ(
        Run("--scenario " + Scenario("set-int Cash 1234\n", "seed.scn").string() + " " + DataArg()).exitCode,
        0);
    const std::string before = ReadAll(dir_ / "data/prefs.db");
    const fs::path out = dir_ / "out";
    fs::create_directories(out);
    // The game may run as another user, who must still be able to write the transcript and the
    // errors here.
    fs::permissions(out, fs::perms::all);
    const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read |
                          fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(dir_ / "data", readable);
    // Other users need to read and pass through the parent folder to reach the data. The owner
    // keeps write permission because play.scn is written just after this.
    fs::permissions(dir_, readable | fs::perms::owner_write);
    const fs::path play =
        Scenario("expect int Cash 1234\nset-int Cash 5\nexpect int Cash 5\nframes 2\n", "play.scn");
    const std::string cmd = std::string(WS_BIN) + " --headless --scenario " + play.string() + " " +
                            DataArg() + " --transcript " + (out / "t.txt").string() + " 2>" +
                            (out / "err.txt").string();
    // The test forks by hand because the change of user must touch only the child; the test
    // process keeps its rights to restore and remove the folders. In the child the group is
    // changed before the user, since a process that has given up root may no longer change its
    // group.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Root writes anywhere, so the game runs as an unprivileged user.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        // The build or source tree may be closed to the other user. Exit code 99 tells the parent
        // that the game could not be tried, which becomes a skip and not a failure.
        if (access(WS_BIN, X_OK) != 0 || access(WS_SOURCE_DIR "/content/build.json", R_OK) != 0) _exit(99);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        // Reached only if the shell could not be started. _exit ends the child without running the
        // exit handlers it inherited from the test program.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Write permission comes back before the skip or an assertion can leave the test, as TearDown
    // could not otherwise empty the folder when run by an ordinary user.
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
    // The script set Cash to 5 and read 5 back, so the change was seen in play while the file kept
    // its 1234.
    EXPECT_EQ(ReadAll(dir_ / "data/prefs.db"), before) << "the save is left as it was";
    EXPECT_FALSE(fs::exists(dir_ / "data/prefs.db.corrupt-1"));
}

TEST_F(RunnerTest, SameSeedSameTranscript) {
    // The ad networks answer from their own threads, with jittered delays and a chance fill.
    fs::path s = Scenario(
        "ads jitter 0.4\nads fill RewardedVideo_High_Ecpm 0.5\nadvance 6\nset-int Cash 3\nframes 10\n"
        "click Canvas/MainPanel/FreeCashButton\nadvance 7\n");
    // The data folder is removed before each run so that both start without a save; otherwise the
    // second would begin with the Cash of 3 that the first one stored.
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
    // Equal transcripts would say little about the ad threads if no ad had loaded.
    EXPECT_NE(a.find(" ad loaded "), std::string::npos) << a;
}

// Two games on one data folder would overwrite each other's progress: the second does not start.
TEST_F(RunnerTest, ASecondGameOnTheSameDataFolderStopsNamingTheFolderAndTheFirst) {
    fs::path s = Scenario("set-int Cash 5\n");
    // Besides storing the 5, this run has to leave the lock file behind, because the child below
    // opens it without O_CREAT.
    ASSERT_EQ(Run("--scenario " + s.string() + " " + DataArg()).exitCode, 0);
    // The first game, as the second sees it: a process holding the folder's lock.
    const std::string lock = (dir_ / "data" / "wavestrike.lock").string();
    // The pipe tells the test when the child holds the lock; without it the second game could
    // start too early and find the folder free.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        const int fd = ::open(lock.c_str(), O_RDWR);
        // The lock lasts while this descriptor is open, so the child keeps it and pauses until it
        // is killed.
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
        const std::string pid = std::to_string(::getpid()) + "\n";
        // The holder's process number is written into the lock file, and the second game's message
        // must name it. Truncating first keeps digits of a longer, older number from staying
        // behind the new one.
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) ::_exit(1);
        char ready = 1;
        if (::write(fds[1], &ready, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    ::close(fds[1]);
    char ready = 0;
    // Waits for the child's byte. The parent has closed its own write end, so if the child exits
    // early the read returns 0 and the test fails at once instead of hanging.
    ASSERT_EQ(::read(fds[0], &ready, 1), 1);
    ::close(fds[0]);

    // This script would set Cash to 1; the last check still finds 5, which shows that the refused
    // game did not play it.
    fs::path spend = Scenario("set-int Cash 1\n", "spend.scn");
    RunResult second = Run("--scenario " + spend.string() + " " + DataArg());
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_NE(second.err.find("the data folder " + (dir_ / "data").string() + " is in use"),
              std::string::npos)
        << second.err;
    EXPECT_NE(second.err.find("(process " + std::to_string(first) + ")"), std::string::npos) << second.err;

    // The first one gone (even killed), the folder is free, and nothing was overwritten meanwhile.
    fs::path check = Scenario("expect int Cash 5\n", "check.scn");
    // The holder was killed and waited for, so the system has dropped its lock by now.
    EXPECT_EQ(Run("--scenario " + check.string() + " " + DataArg()).exitCode, 0);
}

TEST_F(RunnerTest, AbortEndsTheProcessLikeAKillAndCommittedWritesSurvive) {
    // The check expects 42: the last write before the abort was kept, and the 43 after it never
    // ran.
    fs::path s = Scenario("set-int Cash 41\nset-int Cash 42\nabort\nset-int Cash 43\n");
    RunResult r = Run("--scenario " + s.string() + " " + DataArg());
    EXPECT_EQ(r.exitCode, 128 + SIGKILL);
    fs::path check = Scenario("expect int Cash 42\n", "check.scn");
    EXPECT_EQ(Run("--scenario " + check.string() + " " + DataArg()).exitCode, 0);
}

}  // namespace

// The runs of the tools never touch the player's save: without --data-dir they play on a scratch
// folder named on their first line and gone after; the demo runs twice in a row so.
class ScratchDataTest : public RunnerTest {
protected:
    // The base SetUp comes first because the paths here are built from dir_. Only tmp is created;
    // the two xdg folders are left unmade, so finding either after a run means that the game wrote
    // there.
    void SetUp() override {
        RunnerTest::SetUp();
        fs::create_directories(dir_ / "tmp");
        env_ = "XDG_DATA_HOME=" + (dir_ / "xdg-data").string() +
               " XDG_STATE_HOME=" + (dir_ / "xdg-state").string() + " TMPDIR=" + (dir_ / "tmp").string() +
               " ";
    }
    // Unlike Run, this adds no --headless, so callers pass it themselves. The env prefix covers
    // only the first command of the shell line.
    int RunWithEnv(const std::string& args) {
        std::string cmd = "env " + env_ + WS_BIN + " " + args + " >" + (dir_ / "out.txt").string() + " 2>" +
                          (dir_ / "err.txt").string();
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string env_;
};

TEST_F(ScratchDataTest, ToolRunsPlayOnAScratchFolderSaidFirstAndRemoved) {
    const std::regex first(
        "^wavestrike: data folder " + (dir_ / "tmp").string() +
        "/wavestrike-data-\\w+ \\(scratch, removed at exit; --data-dir DIR keeps one\\)\n");
    // The second pass shows that the demo does not depend on anything the first one left.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(RunWithEnv("--headless --scenario " + std::string(WS_SOURCE_DIR) + "/content/demo.scn"), 0)
            << ReadAll(dir_ / "err.txt");
        EXPECT_TRUE(std::regex_search(ReadAll(dir_ / "out.txt"), first)) << ReadAll(dir_ / "out.txt");
    }
    // With the transcript on stdout the line goes to stderr, leaving the transcript clean.
    ASSERT_EQ(RunWithEnv("--headless --transcript - --scenario " + Scenario("frames 2\n").string()), 0);
    EXPECT_TRUE(std::regex_search(ReadAll(dir_ / "err.txt"), first)) << ReadAll(dir_ / "err.txt");
    EXPECT_EQ(ReadAll(dir_ / "out.txt").rfind("t=", 0), 0u);

    // The bot: a line per mission as it ends, then the table.
    ASSERT_EQ(RunWithEnv("--headless --autoplay --missions 1"), 0) << ReadAll(dir_ / "err.txt");
    const std::string out = ReadAll(dir_ / "out.txt");
    EXPECT_TRUE(std::regex_search(out, first)) << out;
    EXPECT_TRUE(
        std::regex_search(out, std::regex(R"(\n\[   1\] SandStorm level  0, try 1: won +\d+\.\d of +\d+ s)")))
        << out;
    EXPECT_TRUE(
        std::regex_search(out, std::regex(R"(\nmode +missions +won +lost +levels won +cash earned\n)")))
        << out;
    // The row must agree with the single mission above: 1 played, 1 won, 0 lost, 1 level won, then
    // whatever cash was earned.
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(\nSandStorm +1 +1 +0 +1 +\d+\n)"))) << out;

    EXPECT_FALSE(fs::exists(dir_ / "xdg-data")) << "a tool's run wrote to the player's save";
    EXPECT_FALSE(fs::exists(dir_ / "xdg-state"));
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << "a scratch folder was left behind";
}

// A plain run is the player's game: the save in the data folder, the log in the state folder,
// starting with a header that says what ran on what.
TEST_F(ScratchDataTest, APlainRunPlaysOnThePlayersSaveAndLogsToTheStateFolder) {
    // A plain run does not end by itself, so the shell puts it in the background, lets it play for
    // 1.5 seconds and asks it to stop. env replaces itself with the game, so $! is the game's own
    // process and the signal reaches it.
    RunWithEnv("--headless & pid=$!; sleep 1.5; kill -TERM $pid; wait $pid");
    EXPECT_TRUE(fs::exists(dir_ / "xdg-data/wavestrike/prefs.db"));
    const std::string log = ReadAll(dir_ / "xdg-state/wavestrike/wavestrike.log");
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d \[info\] )";
    // The pattern leaves no gap between the four header lines, so another line among them, or a
    // different order, fails the test.
    EXPECT_TRUE(std::regex_search(
        log, std::regex("^" + stamp + R"(---- wavestrike \d+\.\d+\.\d+ \(commit \S+\) started\n)" + stamp +
                        "options: --headless\n" + stamp + "data folder: " +
                        (dir_ / "xdg-data/wavestrike").string() + "\n" + stamp + "content folder: ")))
        << log;
    // This line in the log shows that the game answered SIGTERM with an orderly exit and was not
    // simply cut off.
    EXPECT_TRUE(std::regex_search(log, std::regex(stamp + R"(t=\d+\.\d{3} exit code 0\n)"))) << log;
}
