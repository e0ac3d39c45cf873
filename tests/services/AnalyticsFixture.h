#pragma once
// A headless runtime in a fresh data directory, for the analytics helpers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "support/TestFiles.h"

namespace ws::test {

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("WS_ANALYTICS_STATUS");
        dir_ = ::ws::test::MakeTempDir("analytics");
        engine::RuntimeConfig cfg = test::BareConfig(dir_);
        rt_ = std::make_unique<engine::Runtime>(cfg);
    }
    void TearDown() override {
        rt_.reset();
        std::filesystem::remove_all(dir_);
    }
    // "event NAME" / "log LINE" transcript lines from `from` on.
    std::vector<std::string> Lines(size_t from = 0) const {
        std::vector<std::string> out;
        const auto& lines = rt_->transcript().lines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].kind == "event" || lines[i].kind == "log")
                out.push_back(lines[i].kind + " " + lines[i].detail);
        return out;
    }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Runtime> rt_;
};

}  // namespace ws::test
