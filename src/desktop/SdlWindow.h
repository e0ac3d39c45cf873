#pragma once
// The platform backend's window: SDL2 with an OpenGL 3.3 core context, resizable, high-DPI
// aware, with vsync where the driver offers it.
#include <SDL.h>

#include <string>

namespace ws::desktop {

class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // False with the reason in `error`: no display, or no OpenGL 3.3 core.
    bool Open(const char* title, int width, int height, bool vsync, std::string& error);
    void Swap() { SDL_GL_SwapWindow(window_); }
    // The display's refresh rate in Hz, 0 when it does not say; whether swaps wait for it.
    double RefreshRate() const;
    bool vsync() const { return SDL_GL_GetSwapInterval() != 0; }
    // The frame's size in pixels (larger than the window's size on high-DPI screens).
    void DrawableSize(int& w, int& h) const;
    // Window pixels (mouse coordinates) to frame pixels.
    float PixelRatio() const;
    void ToggleFullscreen();
    bool fullscreen() const;
    void SetFullscreen(bool on);
    void SetRelativeMouse(bool on);
    bool relativeMouse() const { return relative_; }
    SDL_Window* handle() const { return window_; }
    SDL_GLContext context() const { return gl_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool relative_ = false;
    bool sdlStarted_ = false;
};

}  // namespace ws::desktop
