// The windowed game from outside: without a display it says how to run headless; a headless run
// never loads the window's libraries (they live in the window module).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Nobody asked for SDL's offscreen or dummy video driver: with no display named the game does not
// run on in a window nobody sees, it says so in one line (and nothing else on stderr) and exits 2.
TEST(DesktopWindow, NoDisplayAndNoDriverAskedForIsNoDisplay) {
    auto dir = ws::test::MakeTempDir("nodisplay");
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 " +
                      std::string(WS_BIN) + " --data-dir " + (dir / "data").string() + " 2>" +
                      (dir / "err.txt").string();
    int status = std::system(cmd.c_str());
    std::string err = ws::test::ReadAll(dir / "err.txt");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << err;
    EXPECT_NE(err.find("cannot open the game window: no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The dynamic loader's own account of every file it opens (LD_DEBUG=files), on stderr.
std::string LoadedFiles(const std::string& env, const std::string& args, const std::filesystem::path& dir) {
    std::string cmd = "env " + env + " LD_DEBUG=files " + std::string(WS_BIN) + " " + args + " --data-dir " +
                      (dir / "data").string() + " >/dev/null 2>" + (dir / "loaded.txt").string();
    std::system(cmd.c_str());
    return ws::test::ReadAll(dir / "loaded.txt");
}

TEST(DesktopWindow, AHeadlessRunLoadsNoWindowLibrary) {
    auto dir = ws::test::MakeTempDir("headless-libs");
    { std::ofstream(dir / "one.scn") << "frames 1\n"; }
    std::string loaded = LoadedFiles("", "--headless --scenario " + (dir / "one.scn").string(), dir);
    ASSERT_NE(loaded.find("file=libc.so"), std::string::npos) << "no loader account:\n" << loaded;
    for (const char* lib :
         {"libwavestrike-desktop", "libSDL2", "libGL", "libepoxy", "libfreetype", "libimgui", "libcurl"})
        EXPECT_EQ(loaded.find(std::string("file=") + lib), std::string::npos) << lib << " loaded headless";
    // The window path loads the module (and then finds no display).
    loaded = LoadedFiles("-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", "", dir);
    EXPECT_NE(loaded.find("libwavestrike-desktop.so"), std::string::npos) << loaded;
    std::filesystem::remove_all(dir);
}

}  // namespace
