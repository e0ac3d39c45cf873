#pragma once
// What the window writes about its frames: the benchmark's frame times (percentiles and draw
// calls, one line), and a screenshot (a PNG, and beside it a JSON list of the models it shows).
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/ModelPass.h"

namespace ws::desktop {

class FrameTimes {
public:
    void Reserve(size_t frames) {
        ms_.reserve(frames);
        calls_.reserve(frames);
    }
    void Add(double ms, int drawCalls) {
        ms_.push_back(ms);
        calls_.push_back(drawCalls);
    }
    size_t count() const { return ms_.size(); }
    // The CPU time the whole process (the renderer's threads too) took over the frames: far less
    // moved by the machine's other work than the frames' wall times.
    void SetCpuSeconds(double s) { cpuSeconds_ = s; }
    // "bench: N frames at WxH: p50 .. ms, p95 .. ms, p99 .. ms, max .. ms; draw calls .. (median), .. (max)"
    // and, when it was measured, "; cpu .. ms a frame".
    std::string Line(int width, int height) const;

private:
    std::vector<double> ms_;
    std::vector<int> calls_;
    double cpuSeconds_ = -1;
};

// Writes `rgba` (rows from the top) to `file` as an opaque PNG and the models drawn to
// `file`.json; false with the reason in `error`.
bool WriteScreenshot(const std::string& file, std::vector<uint8_t> rgba, int width, int height,
                     const std::vector<ModelPass::Drawn>& drawn, std::string& error);

}  // namespace ws::desktop
