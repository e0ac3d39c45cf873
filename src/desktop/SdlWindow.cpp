#include "desktop/SdlWindow.h"

#include "desktop/Gl.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace ws::desktop {

SdlWindow::~SdlWindow() {
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

bool SdlWindow::Open(const char* title, int width, int height, bool vsync, std::string& error) {
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // Where nobody chose a video driver: with no X11 or Wayland display named, only a console's
    // (KMS/DRM) is worth trying; Wayland's probe would only complain on stderr.
    // (A web page has one video driver, the page's canvas.)
    const bool chosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
#ifndef __EMSCRIPTEN__
    if (!chosen && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display (") + SDL_GetError() + ")";
        return false;
    }
    sdlStarted_ = true;
    // SDL falls back on a window drawn to memory (offscreen) or to nothing (dummy): one nobody
    // would see, so the game would run on unseen. Only a driver asked for by name gets that.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!chosen && (driver == "offscreen" || driver == "dummy")) {
        error = "no display (SDL found only its " + driver + " video driver)";
        return false;
    }
#ifdef __EMSCRIPTEN__
    // WebGL 2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas itself, at a capped pixel ratio (desktop/WebPage.h).
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
#else
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        error = std::string("no window (") + SDL_GetError() + ")";
        return false;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
#ifdef __EMSCRIPTEN__
        error = std::string("no WebGL 2 context (") + SDL_GetError() + ")";
#else
        error = std::string("no OpenGL 3.3 core context (") + SDL_GetError() + ")";
#endif
        return false;
    }
#ifndef __EMSCRIPTEN__
    if (epoxy_gl_version() < 33) {
        error = "OpenGL " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10) + " only; the game needs 3.3";
        return false;
    }
#endif
    // Adaptive vsync first, plain vsync where that is missing; without either the frame runs free.
    if (vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!vsync) SDL_GL_SetSwapInterval(0);
    return true;
}

void SdlWindow::DrawableSize(int& w, int& h) const {
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas's pixels itself (desktop/WebPage.h); SDL knows only its CSS size.
    emscripten_get_canvas_element_size("#canvas", &w, &h);
#else
    SDL_GL_GetDrawableSize(window_, &w, &h);
#endif
}

double SdlWindow::RefreshRate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? double(mode.refresh_rate) : 0;
}

float SdlWindow::PixelRatio() const {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    DrawableSize(dw, dh);
    return w > 0 ? float(dw) / float(w) : 1.0f;
}

bool SdlWindow::fullscreen() const { return SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP; }

void SdlWindow::SetFullscreen(bool on) {
    if (on != fullscreen()) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlWindow::ToggleFullscreen() {
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::SetRelativeMouse(bool on) {
    if (on == relative_) return;
    relative_ = on;
    SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

}  // namespace ws::desktop
