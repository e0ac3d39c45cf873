// The windowed game from outside: without a display it says how to run headless.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/TestFiles.h"

namespace {

TEST(DesktopWindow, NoDisplayIsOneClearMessageAndExitTwo) {
    auto dir = ws::test::MakeTempDir("nodisplay");
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + std::string(WS_BIN) +
                      " --data-dir " + (dir / "data").string() + " 2>" + (dir / "err.txt").string();
    int status = std::system(cmd.c_str());
    std::string err = ws::test::ReadAll(dir / "err.txt");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << err;
    EXPECT_NE(err.find("cannot open the game window"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
}

}  // namespace
