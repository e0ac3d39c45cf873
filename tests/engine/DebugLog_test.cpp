// The debug log: wall-clock time, level and game time on every line, the front-end's header
// first, and rotation by size that keeps a bounded number of files.
#include <gtest/gtest.h>

#include <regex>

#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using ws::engine::Runtime;

std::string TranscriptText(Runtime& rt) {
    std::string s;
    for (const auto& l : rt.transcript().lines()) s += ws::engine::Transcript::Format(l) + "\n";
    return s;
}

TEST(DebugLog, LinesCarryWallTimeLevelAndGameTimeAfterTheHeader) {
    const fs::path dir = ws::test::MakeTempDir("log");
    auto cfg = ws::test::BareConfig(dir / "data");
    cfg.logFile = dir / "state/wavestrike.log";  // a folder made on demand
    cfg.logHeader = {"---- header one", "options: --x"};
    {
        // The inner block ends the runtime before the file is read back, because the last expected
        // line, "run ended", comes from its shutdown.
        Runtime rt(cfg);
        // One frame of 1/60 s takes game time to 0.0167, which the log prints rounded as t=0.017;
        // the header lines carry no game time.
        rt.Frame();
        rt.Log("a debug line");
        rt.Log("something odd", Runtime::LogLevel::warn);
        rt.Note("only in the file", Runtime::LogLevel::error);
        EXPECT_EQ(rt.logPath(), cfg.logFile);
        // The transcript has the debug lines, not the front-end's notes.
        EXPECT_EQ(TranscriptText(rt).find("only in the file"), std::string::npos);
    }
    std::istringstream in(ws::test::ReadAll(cfg.logFile));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Two header lines, two Log calls, one Note and the closing line make six. A wrong count must
    // stop the test, as the loop below indexes want by line.
    ASSERT_EQ(lines.size(), 6u) << ws::test::ReadAll(cfg.logFile);
    // Anchored at the start, while each pattern below is anchored at the end, so nothing extra
    // fits between time, level and message. Date and offset are matched by shape, since they vary
    // by run.
    const std::string stamp = R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d )";
    const char* const want[] = {R"(\[info\] ---- header one$)",
                                R"(\[info\] options: --x$)",
                                R"(\[info\] t=0\.017 a debug line$)",
                                R"(\[warning\] t=0\.017 something odd$)",
                                R"(\[error\] t=0\.017 only in the file$)",
                                R"(\[info\] run ended at t=0\.017$)"};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_search(lines[i], std::regex(stamp + want[i]))) << lines[i];
    fs::remove_all(dir);
}

TEST(DebugLog, RotatesBySizeKeepingTheNewestFiles) {
    const fs::path dir = ws::test::MakeTempDir("log-rotate");
    auto cfg = ws::test::BareConfig(dir);
    cfg.logMaxBytes = 4000;
    // The current file counts too: 3 allows wavestrike.log, .1 and .2, so a .3 would be one too
    // many.
    cfg.logFiles = 3;
    {
        Runtime rt(cfg);
        // Each message is at least 46 characters, so 400 of them pass 18000 bytes while the three
        // files may hold 12000 together: the oldest lines have to go.
        for (int i = 0; i < 400; ++i) rt.Log("line " + std::to_string(i) + std::string(40, '.'));
    }
    EXPECT_TRUE(fs::exists(dir / "wavestrike.log"));
    EXPECT_TRUE(fs::exists(dir / "wavestrike.1.log"));
    EXPECT_TRUE(fs::exists(dir / "wavestrike.2.log"));
    EXPECT_FALSE(fs::exists(dir / "wavestrike.3.log"));
    for (const char* f : {"wavestrike.log", "wavestrike.1.log", "wavestrike.2.log"})
        EXPECT_LE(fs::file_size(dir / f), cfg.logMaxBytes) << f;
    // The newest lines are in the current file.
    EXPECT_NE(ws::test::ReadAll(dir / "wavestrike.log").find("line 399"), std::string::npos);
    fs::remove_all(dir);
}

TEST(DebugLog, AnUnwritableLogIsSaidInTheTranscriptAndTheGameRuns) {
    const fs::path dir = ws::test::MakeTempDir("log-bad");
    // A plain file stands where the log's parent folder would have to be, so the log cannot be
    // opened.
    ws::test::WriteFile(dir / "file", "x");
    auto cfg = ws::test::BareConfig(dir / "data");
    cfg.logFile = dir / "file/wavestrike.log";  // under a file: cannot be made
    Runtime rt(cfg);
    rt.Frame();
    EXPECT_NE(TranscriptText(rt).find("Debug log: " + cfg.logFile.string() + " cannot be written"),
              std::string::npos)
        << TranscriptText(rt);
    fs::remove_all(dir);
}

}  // namespace
