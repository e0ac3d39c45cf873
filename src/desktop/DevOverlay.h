#pragma once
// The developer overlay (F3): frame times, draw calls, live objects and the last transcript
// lines, drawn with Dear ImGui over the game. It is a tool for us, never part of the game's own
// interface: while it is shown it takes no input from the game unless the pointer is over it.
#include <SDL.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "desktop/GlRenderer.h"

namespace ws::engine {
class Runtime;
}

namespace ws::desktop {

class DevOverlay {
public:
    DevOverlay() = default;
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    // ImGui's SDL2 and OpenGL 3 backends on the window's context; false with the reason.
    bool Init(SDL_Window* window, SDL_GLContext gl, engine::Runtime& rt, std::string& error);

    void Toggle() { shown_ = !shown_; }
    void Show(bool on) { shown_ = on; }
    bool shown() const { return shown_; }
    // Feeds one event; true when the overlay took it (the pointer or keyboard is on it).
    bool Handle(const SDL_Event& e);
    // Remembers one frame's time and what it drew.
    void Record(double frameMs, const FrameStats& stats);
    // Draws the overlay over what is on screen (when shown).
    void Draw(engine::Runtime& rt);

private:
    bool ready_ = false;
    bool shown_ = false;
    std::vector<float> times_;  // the last frames' times, oldest first
    FrameStats last_;
    // Shared with the transcript's listener, which may outlive the overlay.
    std::shared_ptr<std::deque<std::string>> lines_;
};

}  // namespace ws::desktop
