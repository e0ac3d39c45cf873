#pragma once
// A headless runtime with no content for the fuzz targets, made once per fuzzing process in a
// fresh folder (on /dev/shm when there is one, so store writes stay cheap) and ended at exit.
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "support/TestFiles.h"

namespace ws::fuzz {

inline const std::filesystem::path& ScratchDir() {
    struct Scratch {
        std::filesystem::path dir;
        Scratch() {
            if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 0);
            dir = test::MakeTempDir("fuzz");
        }
        ~Scratch() { std::filesystem::remove_all(dir); }
    };
    static const Scratch scratch;  // made before, so ended after, the runtime below
    return scratch.dir;
}

inline engine::Runtime& BareRuntime() {
    static std::unique_ptr<engine::Runtime> rt =
        std::make_unique<engine::Runtime>(test::BareConfig(ScratchDir() / "data"));
    return *rt;
}

}  // namespace ws::fuzz
