/*
 * Summarises collected frame times as one line of text, and saves a frame as a PNG with a JSON
 * description beside it. The two halves are independent. A screenshot whose JSON fails reports
 * failure although the picture is already on disk.
 */
#include "desktop/FrameRecord.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace ws::desktop {

std::string FrameTimes::Line(int width, int height) const {
    if (ms_.empty()) return "bench: no frames ran\n";
    std::vector<double> sorted = ms_;
    std::sort(sorted.begin(), sorted.end());
    // Picks a measured value without interpolating: of 200 frames, p95 is the sorted entry at
    // index 190. The clamp keeps the index inside the list.
    auto pct = [&](double p) {
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
    };
    std::vector<int> calls = calls_;
    std::sort(calls.begin(), calls.end());
    char line[256];
    std::snprintf(
        line, sizeof line,
        "bench: %zu frames at %dx%d: p50 %.2f ms, p95 %.2f ms, p99 %.2f ms, max %.2f ms; draw calls %d "
        "(median), %d (max)",
        ms_.size(), width, height, pct(0.50), pct(0.95), pct(0.99), sorted.back(), calls[calls.size() / 2],
        calls.back());
    std::string out = line;
    // The field starts at -1, so a negative value means that CPU time was not set.
    if (cpuSeconds_ >= 0) {
        std::snprintf(line, sizeof line, "; cpu %.2f ms a frame", cpuSeconds_ * 1000 / double(ms_.size()));
        out += line;
    }
    return out + "\n";
}

bool WriteScreenshot(const std::string& file, std::vector<uint8_t> px, int w, int h,
                     const std::vector<ModelPass::Drawn>& models, std::string& error) {
    // Blending leaves varying alpha in the frame, which would make parts of the picture
    // see-through.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    if (!stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4)) {
        error = "cannot write " + file;
        return false;
    }
    // Beside the picture, what it shows: each model drawn, where, in which colours.
    nlohmann::json drawn = nlohmann::json::array();
    for (const auto& d : models)
        drawn.push_back({{"model", d.model}, {"rect", {d.x, d.y, d.w, d.h}}, {"colors", d.colors}});
    std::ofstream info(file + ".json");
    info << nlohmann::json{{"width", w}, {"height", h}, {"models", drawn}}.dump(1) << "\n";
    if (!info) {
        error = "cannot write " + file + ".json";
        return false;
    }
    return true;
}

}  // namespace ws::desktop
