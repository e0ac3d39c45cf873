#pragma once
// Files and folders for tests and benchmarks: fresh temporary folders, whole-file reads and
// writes, a runtime set-up with no content, and one on the repository's content.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/Runtime.h"

namespace ws::test {

// A new, empty folder under the system's temporary folder; the caller removes it.
inline std::filesystem::path MakeTempDir(const std::string& tag) {
    std::string tmpl = (std::filesystem::temp_directory_path() / ("ws-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder " + tmpl);
    return tmpl;
}

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A runtime that keeps its data in `dataDir` and starts with no scene.
inline engine::RuntimeConfig BareConfig(const std::filesystem::path& dataDir) {
    engine::RuntimeConfig cfg;
    cfg.dataDir = dataDir;
    cfg.contentDir = dataDir / "no-content";
    cfg.requireContent = false;
    cfg.loadFirstScene = false;
    cfg.lockstepEvents = true;  // event lines at once, as in headless runs
    return cfg;
}

#ifdef WS_SOURCE_DIR
// Runs `look(runtime)` with a runtime on the repository's content and the scene `scene` loaded
// (its objects started, no frame run), its data in a temporary folder removed afterwards.
template <class F>
void InContentScene(const std::string& scene, F look) {
    const std::filesystem::path data = MakeTempDir("scene");
    {
        engine::RuntimeConfig cfg;
        cfg.dataDir = data;
        cfg.contentDir = std::string(WS_SOURCE_DIR) + "/content";
        cfg.loadFirstScene = false;
        engine::Runtime rt(cfg);
        rt.LoadScene(rt.content()->IndexOf(scene));
        look(rt);
    }
    std::filesystem::remove_all(data);
}
#endif

}  // namespace ws::test
