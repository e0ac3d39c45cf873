// The transcript file and the lines held for the scenario driver.
#include "engine/Transcript.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

TEST(TranscriptTest, WritesEveryLineAndHoldsThemOnlyWhenAsked) {
    fs::path dir = ws::test::MakeTempDir("transcript");
    for (bool keep : {true, false}) {
        fs::path file = dir / (keep ? "kept.txt" : "written.txt");
        {
            // The block ends the transcript's life before the file is read back, so the check
            // below does not depend on when Write reaches the disk.
            ws::engine::Transcript t;
            ASSERT_TRUE(t.Open(file.string(), keep));
            t.Write(0.5, "log", "hello");
            // An empty text leaves no trailing space after the kind, and times are padded to three
            // decimals, so 1.25 is written as 1.250.
            t.Write(1.25, "quit", "");
            EXPECT_EQ(t.lines().size(), keep ? 2u : 0u);
        }
        EXPECT_EQ(ws::test::ReadAll(file), "t=0.500 log hello\nt=1.250 quit\n");
    }
    fs::remove_all(dir);
}

}  // namespace
