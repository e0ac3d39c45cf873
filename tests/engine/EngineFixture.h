#pragma once
// A headless runtime in a fresh temporary data directory, with an optional content folder
// written by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Runtime.h"
#include "support/TestFiles.h"

namespace ws::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = MakeTempDir("engine"); }
    void TearDown() override {
        rt_.reset();
        std::filesystem::remove_all(dir_);
    }
    // Starts the runtime; with a content folder when scenes were written.
    engine::Runtime& Start(bool withContent = false) {
        engine::RuntimeConfig cfg;
        cfg.dataDir = dir_ / "data";
        cfg.contentDir = dir_ / "content";
        cfg.requireContent = withContent;
        cfg.loadFirstScene = withContent;
        cfg.lockstepEvents = true;
        rt_ = std::make_unique<engine::Runtime>(cfg);
        return *rt_;
    }
    void Scene(const std::string& name, const std::string& json) {
        WriteFile(dir_ / "content/scenes" / (name + ".json"), json);
    }
    void Build(const std::string& json) { WriteFile(dir_ / "content/build.json", json); }
    void Asset(const std::string& name, const std::string& json) {
        WriteFile(dir_ / "content/assets" / (name + ".json"), json);
    }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Runtime> rt_;
};

}  // namespace ws::test
