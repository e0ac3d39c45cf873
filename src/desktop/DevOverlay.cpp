/*
 * Gathers frame figures and transcript lines and shows them in a Dear ImGui window. Record and the
 * transcript's listener collect whether or not the overlay is shown, so it has a history as soon
 * as it opens. Init has to succeed first: until then Handle takes no event and Draw does nothing.
 */
#include "desktop/DevOverlay.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>

#include "engine/Runtime.h"

namespace ws::desktop {

namespace {
constexpr size_t kFrames = 240;
constexpr size_t kLines = 14;
}  // namespace

// The backends go before the context they live in, and they need the window's GL context.
// DesktopApp declares overlay_ after window_, so the overlay is destroyed first.
DevOverlay::~DevOverlay() {
    if (!ready_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool DevOverlay::Init(SDL_Window* window, SDL_GLContext gl, engine::Runtime& rt, std::string& error) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing written beside the game
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window, gl) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "the developer overlay could not start";
        ImGui::DestroyContext();
        return false;
    }
    // Stays false when Init fails, so the destructor does not destroy the context a second time.
    ready_ = true;
    lines_ = std::make_shared<std::deque<std::string>>();
    rt.transcript().Listen([lines = lines_](const engine::Transcript::Line& l) {
        lines->push_back(engine::Transcript::Format(l));
        while (lines->size() > kLines) lines->pop_front();
    });
    return true;
}

bool DevOverlay::Handle(const SDL_Event& e) {
    if (!ready_ || !shown_) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    // ImGui works out these flags in NewFrame, so the answer goes by the last frame drawn. Events
    // other than mouse and keys are passed to ImGui but never claimed.
    const ImGuiIO& io = ImGui::GetIO();
    bool mouse = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL ||
                 e.type == SDL_MOUSEMOTION;
    bool keys = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
    return (mouse && io.WantCaptureMouse) || (keys && io.WantCaptureKeyboard);
}

void DevOverlay::Record(double frameMs, const FrameStats& stats) {
    times_.push_back(float(frameMs));
    if (times_.size() > kFrames) times_.erase(times_.begin());
    last_ = stats;
}

void DevOverlay::Draw(engine::Runtime& rt) {
    if (!ready_ || !shown_) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 90), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(460, 420), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Developer (F3)")) {
        // Sorted in a copy, as the graph below needs times_ in order of time.
        std::vector<float> sorted = times_;
        std::sort(sorted.begin(), sorted.end());
        // Picks a recorded time without interpolating: with 240 frames, p99 is index 237 (237.6
        // cut down). The min keeps the index inside the list, and no frames give 0.
        auto pct = [&](double p) {
            return sorted.empty() ? 0.0f
                                  : sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
        };
        ImGui::Text("frame  p50 %.2f ms  p95 %.2f ms  p99 %.2f ms", pct(0.5), pct(0.95), pct(0.99));
        ImGui::PlotLines("##frames", times_.data(), int(times_.size()), 0, nullptr, 0.0f, 40.0f,
                         ImVec2(-1, 80));
        ImGui::Text("draw calls %d   triangles %d", last_.drawCalls, last_.triangles);
        ImGui::Text("live objects %zu   scene %s   time scale %.2f", rt.world().Objects().size(),
                    rt.activeScene().c_str(), rt.time.scale);
        ImGui::Separator();
        ImGui::TextUnformatted("last transcript lines");
        for (const std::string& line : *lines_) ImGui::TextUnformatted(line.c_str());
    }
    // ImGui wants End after every Begin, even one that returned false for a collapsed window.
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace ws::desktop
