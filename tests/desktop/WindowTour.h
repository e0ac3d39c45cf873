#pragma once
// The window under Xvfb for picture tests: a scenario played in the game's window (the slow part
// is starting Xvfb, so a test plays one tour for many checks), its screenshots loaded back, and
// where the layout puts an object, with the pieces the window's tests share: the start of a
// mission as a tour's lines, a colour test. No golden pictures: drivers differ in the last bits.
#include <stb_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "platform/RectTransform.h"
#include "platform/SceneObjects.h"
#include "support/TestFiles.h"

// The window's tests run the software renderer, which the sanitizer builds do not carry.
#ifdef WS_SANITIZED
#define WS_NEEDS_SOFTWARE_RENDERER() GTEST_SKIP() << "the software renderer is not built with the sanitizers"
#else
#define WS_NEEDS_SOFTWARE_RENDERER() (void)0
#endif

namespace ws::test {

namespace fs = std::filesystem;

// A tour's lines that start level `level` (from 0) of `mode` ("SandStorm", "Scifi", "Zombie"):
// `setup` lines before the scene loads, the objective answered, the player invulnerable unless
// said.
inline std::string MissionStart(const std::string& mode, int level, const std::string& setup = "",
                                bool invulnerable = true) {
    const int modeNum = mode == "SandStorm" ? 0 : mode == "Scifi" ? 1 : 2;
    return "set-int SelectedLevel " + std::to_string(level) + "\nset-static GameManager.ModeNum " +
           std::to_string(modeNum) + "\n" + setup + "load-scene \"GamePlay " + mode +
           "\"\nframes 1\ncall GamePlay.StartGame\n" + (invulnerable ? "invulnerable on\n" : "");
}

inline bool White(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    const uint8_t* At(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
    float Luma(int x, int y) const {
        const uint8_t* p = At(x, y);
        return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    }
    bool White(int x, int y) const {
        const uint8_t* p = At(x, y);
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
    int Difference(const Picture& o, int x, int y) const {
        const uint8_t *a = At(x, y), *b = o.At(x, y);
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }
    // Pixels of the rectangle for which `pick(r, g, b)` holds.
    template <class F>
    int Count(const Rect& r, F pick) const {
        int n = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.y + r.h)); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.x + r.w)); ++x) {
                const uint8_t* p = At(x, y);
                n += pick(int(p[0]), int(p[1]), int(p[2])) ? 1 : 0;
            }
        return n;
    }
    float MeanLuma(const Rect& r) const {
        double sum = 0;
        int n = 0;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x, ++n) sum += Luma(x, y);
        return n ? float(sum / n) : 0;
    }
};

// One tour under Xvfb; its pictures, by name.
struct Tour {
    int code = -1;
    std::string output;
    fs::path dir;
    Picture Load(const std::string& name) const {
        Picture p;
        int n = 0;
        uint8_t* data = stbi_load((dir / name).string().c_str(), &p.w, &p.h, &n, 4);
        if (!data) return p;
        p.px.assign(data, data + size_t(p.w) * size_t(p.h) * 4);
        stbi_image_free(data);
        return p;
    }
};

inline Tour RunTour(const std::string& scenario, const std::string& args = "",
                    const std::string& screen = "1280x720") {
    Tour t;
    t.dir = MakeTempDir("window");
    std::string tour = scenario;
    for (size_t at; (at = tour.find("{dir}")) != std::string::npos;) tour.replace(at, 5, t.dir.string());
    WriteFile(t.dir / "tour.scn", tour);
    std::string cmd = "xvfb-run -a -s '-screen 0 " + screen + "x24' " + std::string(WS_BIN) + " --scenario " +
                      (t.dir / "tour.scn").string() + " --data-dir " + (t.dir / "data").string() + " " +
                      args + " >" + (t.dir / "out.txt").string() + " 2>&1";
    int status = std::system(cmd.c_str());
    t.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    t.output = ReadAll(t.dir / "out.txt");
    return t;
}

// Where the layout puts an object of a scene in a 1280x720 window, from the scene itself.
inline Rect LaidOut(const std::string& scene, const std::string& path) {
    Rect r;
    InContentScene(scene, [&](engine::Runtime&) {
        // Shown or not: the layout of a panel is there before it opens.
        if (GameObject* go = FindObject(path, true)) r = RectTransform::ScreenRect(*go, 1280, 720);
    });
    return r;
}

inline int ColourDistance(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

}  // namespace ws::test
