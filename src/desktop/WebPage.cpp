#ifdef __EMSCRIPTEN__
#include "desktop/WebPage.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/AdSurfacePass.h"
#include "desktop/DesktopApp.h"
#include "desktop/SdlWindow.h"
#include "engine/Runtime.h"
#include "engine/World.h"
#include "platform/Debug.h"
#include "platform/TouchInput.h"

namespace ws::desktop::web {

void FitCanvas(SdlWindow& window) {
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS || cssW < 1 ||
        cssH < 1)
        return;
    const double ratio = std::min(std::max(emscripten_get_device_pixel_ratio(), 1.0), kMaxPixelRatio);
    const int w = int(std::lround(cssW * ratio)), h = int(std::lround(cssH * ratio));
    int winW = 0, winH = 0;
    SDL_GetWindowSize(window.handle(), &winW, &winH);
    // The window's size is the page's size in CSS pixels (mouse positions come in those); the
    // canvas holds the pixels drawn.
    if (winW != int(std::lround(cssW)) || winH != int(std::lround(cssH)))
        SDL_SetWindowSize(window.handle(), int(std::lround(cssW)), int(std::lround(cssH)));
    int canvasW = 0, canvasH = 0;
    emscripten_get_canvas_element_size("#canvas", &canvasW, &canvasH);
    if (canvasW != w || canvasH != h) emscripten_set_canvas_element_size("#canvas", w, h);
}

void Started() {
    EM_ASM({
        if (Module.onGameStarted) Module.onGameStarted();
    });
}

void Closed() {
    EM_ASM({
        if (Module.onGameClosed) Module.onGameClosed();
    });
}

void SettingsProblem(const std::string& why) {
    EM_ASM(
        {
            if (Module.onSettingsProblem) Module.onSettingsProblem(UTF8ToString($0));
        },
        why.c_str());
}

void ReportStorage() {
    char* problem = reinterpret_cast<char*>(static_cast<uintptr_t>(EM_ASM_INT({
        var p = Module.storageProblem;
        return p ? allocateUTF8(p) : 0;
    })));
    if (!problem) return;
    Debug::Log(std::string("storage: ") + problem);
    std::free(problem);
}

namespace {

// Hands the window system an event as if it had sent it, and lets the window handle it now: a
// hidden page runs no frames.
void Send(SDL_Event e) {
    SDL_PushEvent(&e);
    if (DesktopApp* app = DesktopApp::Current()) app->PumpEvents();
}

}  // namespace

}  // namespace ws::desktop::web

using namespace ws;
using namespace ws::desktop;

extern "C" {

// The page is hidden (another tab, another app, closing) or shown again.
EMSCRIPTEN_KEEPALIVE void ws_web_visible(int visible) {
    if (!DesktopApp::Current()) return;
    SDL_PauseAudio(visible ? 0 : 1);
    if (visible) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    web::Send(e);
}

// The phone is upright (the game waits under the page's picture) or sideways again.
EMSCRIPTEN_KEEPALIVE void ws_web_upright(int upright) {
    if (!DesktopApp::Current()) return;
    if (upright) {
        ws_web_visible(0);
        emscripten_pause_main_loop();
    } else {
        SDL_PauseAudio(0);
        emscripten_resume_main_loop();
    }
}

// The browser's back gesture: the phone's back key (pause in play, back on the menus, the exit
// dialog on the main menu).
EMSCRIPTEN_KEEPALIVE void ws_web_back() {
    if (!DesktopApp::Current()) return;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    web::Send(e);
    e.type = SDL_KEYUP;
    web::Send(e);
}

// What the page's tests read: the frame's camera (position and heading), the body that holds
// it, the game clock's scale, as JSON.
EMSCRIPTEN_KEEPALIVE const char* ws_web_probe() {
    static std::string out;
    DesktopApp* app = DesktopApp::Current();
    if (!app) return "{}";
    engine::Runtime& rt = app->runtime();
    char buf[512];
    GameObject* cam = FrameView::FindCamera(rt);
    const int ad = AdSurfacePass::FullScreenAdUp() ? 1 : 0;
    int w = 0, h = 0;
    emscripten_get_canvas_element_size("#canvas", &w, &h);
    const Rect close = AdSurfacePass::CloseRect(float(w), float(h));
    if (!cam) {
        std::snprintf(
            buf, sizeof buf,
            "{\"camera\":false,\"fullScreenAd\":%d,\"adClose\":[%.1f,%.1f,%.1f,%.1f],\"timeScale\":%.3f}", ad,
            double(close.x), double(close.y), double(close.w), double(close.h), double(rt.time.scale));
    } else {
        const GameObject* body = cam;
        while (body->parent()) body = body->parent();
        Vec3 p = body->transform().position();
        Vec3 f = cam->transform().forward();
        // The on-screen sticks as the game reads them.
        const float mx = TouchInput::GetAxisRaw("Joystick Move X"),
                    my = TouchInput::GetAxisRaw("Joystick Move Y");
        const float lx = TouchInput::GetAxisRaw("Joystick Look X"),
                    ly = TouchInput::GetAxisRaw("Joystick Look Y");
        std::snprintf(buf, sizeof buf,
                      "{\"camera\":true,\"fullScreenAd\":%d,\"adClose\":[%.1f,%.1f,%.1f,%.1f],\"timeScale\":%"
                      ".3f,\"body\":[%.3f,%.3f,%.3f],"
                      "\"forward\":[%.4f,%.4f,%.4f],\"move\":[%.3f,%.3f],\"look\":[%.3f,%.3f]}",
                      ad, double(close.x), double(close.y), double(close.w), double(close.h),
                      double(rt.time.scale), double(p.x), double(p.y), double(p.z), double(f.x), double(f.y),
                      double(f.z), double(mx), double(my), double(lx), double(ly));
    }
    out = buf;
    return out.c_str();
}

// Where the last frame shows the object at `path` ("Canvas/MainPanel/PlayButton"): "x y w h" in
// canvas pixels, or "" when it is not shown.
EMSCRIPTEN_KEEPALIVE const char* ws_web_locate(const char* path) {
    static std::string out;
    out.clear();
    DesktopApp* app = DesktopApp::Current();
    if (!app) return "";
    GameObject* go = app->runtime().world().FindObject(path, false);
    Rect r;
    if (!go || !app->Locate(*go, r)) return "";
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.1f %.1f %.1f %.1f", double(r.x), double(r.y), double(r.w), double(r.h));
    out = buf;
    return out.c_str();
}

// The page's storage failed after the start (private browsing, quota): the game plays on.
EMSCRIPTEN_KEEPALIVE void ws_web_storage_problem(const char* line) {
    Debug::Log(std::string("storage: ") + line);
}

// A whole-number setting of the save (the page's test reads the cash and the levels kept).
EMSCRIPTEN_KEEPALIVE int ws_web_pref_int(const char* key) {
    DesktopApp* app = DesktopApp::Current();
    return app ? app->runtime().prefs().GetInt(key) : 0;
}
}

#endif
