#include "desktop/DesktopApp.h"

#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "desktop/FontFinder.h"
#include "engine/Runtime.h"
#include "kits/OnScreenControls.h"
#include "kits/TouchControls.h"
#include "platform/Debug.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws::desktop {

namespace {
DesktopApp* g_current = nullptr;
const Color kMenuBackground{0.07f, 0.09f, 0.12f, 1};
}  // namespace

DesktopApp::DesktopApp(engine::Runtime& rt, DesktopOptions options) : rt_(rt), opt_(std::move(options)) {}

DesktopApp::~DesktopApp() {
    if (g_current == this) g_current = nullptr;
    if (input_ && open_) kits::TouchControls::Current().RemoveSource(input_.get());
    if (rt_.oneShotPlayed) rt_.oneShotPlayed = nullptr;
    // GL objects go before the context the window owns.
    interface_.reset();
    world_.reset();
    models_.reset();
    looks_.reset();
    meshes_.reset();
}

DesktopApp* DesktopApp::Current() { return g_current; }

bool DesktopApp::Open(std::string& error) {
    if (!window_.Open("Wavestrike", 1280, 720, opt_.vsync, error)) return false;
    if (!renderer_.Init(error)) return false;
    for (auto [file, bold] : {std::pair{&opt_.fontRegular, false}, std::pair{&opt_.fontBold, true}}) {
        if (!file->empty()) continue;
        std::string tried;
        *file = FindFont(rt_.config().contentDir, bold, tried);
        if (file->empty()) {
            error = std::string("no ") + (bold ? "bold" : "regular") + " font: tried " + tried;
            return false;
        }
    }
    if (!font_.Load(renderer_, opt_.fontRegular, opt_.fontBold, error)) return false;
    meshes_ = std::make_unique<MeshLibrary>();
    looks_ = std::make_unique<SpriteLooks>(renderer_, rt_.config().contentDir);
    models_ = std::make_unique<ModelPass>(renderer_, rt_.config().contentDir / "models");
    world_ = std::make_unique<WorldPass>(renderer_, *meshes_, models_.get());
    // No sound device is no reason not to play: the game goes on in silence.
    std::string audioError;
    if (!audio_.Open(rt_.config().contentDir / "audio", audioError)) Debug::Log("audio: " + audioError);
    audio_.Frame(rt_, nullptr);
    rt_.oneShotPlayed = [this](std::string_view clip, float volume) {
        audio_.Play(clip, volume);
        models_->Heard(clip);
    };
    interface_ = std::make_unique<InterfacePass>(renderer_, font_, *looks_);
    ads_ = std::make_unique<AdSurfacePass>(renderer_, font_);
    if (!overlay_.Init(window_.handle(), window_.context(), rt_, error)) return false;
    touch_ = std::make_unique<TouchPad>(kits::TouchControls::Current().screen());
    interface_->ShowTouchControls(opt_.touch);
    // Fingers are fingers: no mouse clicks made up from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    input_ = std::make_shared<DesktopInput>();
    kits::TouchControls::Current().AddSource(input_);
    g_current = this;
    open_ = true;
    return true;
}

void DesktopApp::Render() {
    int w = 0, h = 0;
    window_.DrawableSize(w, h);
    // Behind the world, the sky of the scene's weather; behind the menus, a plain dark ground.
    renderer_.BeginFrame(w, h, WorldPass::FindCamera(rt_) ? WorldLook::Of(rt_).sky : kMenuBackground);
    models_->NewFrame();
    // A full-screen ad hides the game: only what it covers is left undrawn.
    const bool covered = AdSurfacePass::FullScreenAdUp();
    std::optional<CameraView> cam = covered ? std::nullopt : world_->Draw(rt_, float(w), float(h));
    worldShown_ = cam.has_value();
    if (!cam && !covered) models_->Showcase(rt_, float(w), float(h), false);
    GameObject* camera = WorldPass::FindCamera(rt_);
    audio_.Frame(rt_, camera ? &camera->transform() : nullptr);
    sounds_.Frame(rt_, audio_);
    if (!covered) interface_->Draw(rt_, float(w), float(h), cam, pointer_);
    if (!cam && !covered) models_->Showcase(rt_, float(w), float(h), true);
    ads_->Draw(float(w), float(h));
    renderer_.FlushQuads();
    overlay_.Draw(rt_);
}

void DesktopApp::Step(double realDelta) {
    if (opt_.frame)
        opt_.frame(rt_, realDelta);
    else
        rt_.Frame(realDelta);
    for (auto& hook : frameHooks_) hook(rt_);
}

void DesktopApp::RunGameCode(const std::function<void()>& f) {
    rt_.HoldLoads(true);
    f();
    rt_.HoldLoads(false);
}

bool DesktopApp::InMission() const {
    return worldShown_ && interface_->crosshairShown() && !interface_->modalShown() && rt_.time.scale > 0 &&
           !ads_->fullScreenShown();
}

bool DesktopApp::Playing() const {
    // With the phone's controls on, the mouse is a finger and never steers the view.
    return !opt_.touch && InMission();
}

void DesktopApp::UpdateMouseMode() {
    bool play = Playing();
    if (play != window_.relativeMouse()) {
        input_->ReleaseAll();
        pointer_.pressed = nullptr;
        dragging_ = nullptr;
    }
    window_.SetRelativeMouse(play);
}

void DesktopApp::PauseMission() {
    if (opt_.pauseCall.empty()) return;
    auto dot = opt_.pauseCall.find('.');
    std::string cls = opt_.pauseCall.substr(0, dot), method = opt_.pauseCall.substr(dot + 1);
    const ClassInfo* want = Registry::Get().Find(cls);
    if (!want) return;
    for (Button* b : FindObjectsOfType<Button>())
        for (const BoundCall& call : b->onClick.bound()) {
            Component* target = call.target.get();
            if (target && call.op && call.op->name == method &&
                Registry::Get().Of(*target)->DerivesFrom(*want) && b->interactable) {
                RunGameCode([b] { b->Click(); });
                return;
            }
        }
}

void DesktopApp::FingerDown(long finger, Vec2 p) {
    InterfacePass::Hit hit = interface_->At(p);
    if (hit.touchButton) {
        touch_->PressButton(finger, hit.touchButton->button);
    } else if (hit.stick) {
        touch_->GrabStick(finger, hit.stick->axisX, hit.stick->axisY, hit.rect, p);
    } else if (pointerFinger_ == -2) {
        // The first finger on the interface taps its buttons and drags its sliders.
        pointerFinger_ = finger;
        PointerDown(p);
    }
}

void DesktopApp::FingerMove(long finger, Vec2 p) {
    if (touch_->Holds(finger))
        touch_->Move(finger, p);
    else if (finger == pointerFinger_)
        PointerMove(p);
}

void DesktopApp::FingerUp(long finger, Vec2 p) {
    if (touch_->Holds(finger)) {
        touch_->Lift(finger);
    } else if (finger == pointerFinger_) {
        pointerFinger_ = -2;
        PointerUp(p);
    }
}

void DesktopApp::PointerDown(Vec2 p) {
    pointer_.at = p;
    InterfacePass::Hit hit = interface_->At(p);
    if (hit.button) pointer_.pressed = hit.button;
    if (hit.slider) {
        dragging_ = hit.slider;
        dragTrack_ = hit.rect;
        DragSlider(p);
    }
}

void DesktopApp::PointerMove(Vec2 p) {
    pointer_.at = p;
    if (dragging_) DragSlider(p);
}

void DesktopApp::PointerUp(Vec2 p) {
    pointer_.at = p;
    Button* pressed = pointer_.pressed.get();
    pointer_.pressed = nullptr;
    dragging_ = nullptr;
    // A click is a press and a release on the same button, as on a phone.
    if (pressed && interface_->At(p).button == pressed) RunGameCode([pressed] { pressed->Click(); });
}

void DesktopApp::DragSlider(Vec2 p) {
    Slider* s = dragging_.get();
    if (!s || dragTrack_.w <= 0) return;
    float f = std::clamp((p.x - dragTrack_.x) / dragTrack_.w, 0.0f, 1.0f);
    RunGameCode([s, f] { s->SetValue(s->minValue + f * (s->maxValue - s->minValue)); });
}

void DesktopApp::HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F3) {
        overlay_.Toggle();
        return;
    }
    if (overlay_.Handle(e)) return;
    const bool play = window_.relativeMouse();
    const float ratio = window_.PixelRatio();
    // The ads on screen sit above the game: what they take, the game never sees.
    if (ads_->Handle(e, ratio, play)) return;
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                if (InMission()) PauseMission();
                input_->ReleaseAll();
                touch_->LiftAll();
                window_.SetRelativeMouse(false);
                rt_.FocusChanged(false);  // the player may not come back: the stores flush now
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_ESCAPE) rt_.PressKey(Input::Key::Escape);
            if (e.key.keysym.sym == SDLK_DELETE) rt_.PressKey(Input::Key::Delete);
            if (e.key.keysym.sym == SDLK_F11) window_.ToggleFullscreen();
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            // Start and Back are the phone's back key: pause in play, back on the menus.
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START ||
                e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
                rt_.PressKey(Input::Key::Escape);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (!opt_.touch) {
                opt_.touch = true;
                interface_->ShowTouchControls(true);
            }
            int w = 0, h = 0;
            window_.DrawableSize(w, h);
            Vec2 at{e.tfinger.x * float(w), e.tfinger.y * float(h)};
            long id = long(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) FingerDown(id, at);
            if (e.type == SDL_FINGERMOTION) FingerMove(id, at);
            if (e.type == SDL_FINGERUP) FingerUp(id, at);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (opt_.touch && e.button.button == SDL_BUTTON_LEFT) {
                FingerDown(-1, {float(e.button.x) * ratio, float(e.button.y) * ratio});
                return;
            }
            if (!play && e.button.button == SDL_BUTTON_LEFT)
                PointerDown({float(e.button.x) * ratio, float(e.button.y) * ratio});
            break;
        case SDL_MOUSEBUTTONUP:
            if (opt_.touch && e.button.button == SDL_BUTTON_LEFT) {
                FingerUp(-1, {float(e.button.x) * ratio, float(e.button.y) * ratio});
                return;
            }
            if (!play && e.button.button == SDL_BUTTON_LEFT)
                PointerUp({float(e.button.x) * ratio, float(e.button.y) * ratio});
            break;
        case SDL_MOUSEMOTION:
            if (opt_.touch) {
                FingerMove(-1, {float(e.motion.x) * ratio, float(e.motion.y) * ratio});
                return;
            }
            if (!play) PointerMove({float(e.motion.x) * ratio, float(e.motion.y) * ratio});
            break;
        default:
            break;
    }
    input_->Handle(e, play);
}

void DesktopApp::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

void DesktopApp::Run() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!quit_ && !rt_.quitRequested()) {
        PumpEvents();
        if (quit_) break;
        auto now = Clock::now();
        double real = std::chrono::duration<double>(now - last).count();
        double dt = std::clamp(real, 0.0, opt_.maxDelta);
        last = now;
        overlay_.Record(real * 1000, renderer_.stats());
        Step(dt);
        Render();
        UpdateMouseMode();
        window_.Swap();
    }
}

void DesktopApp::Bench(int frames, std::string& out) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    std::vector<int> calls;
    ms.reserve(size_t(frames));
    for (int i = 0; i < frames && !rt_.quitRequested(); ++i) {
        auto start = Clock::now();
        PumpEvents();
        Step(-1);
        Render();
        renderer_.Finish();
        window_.Swap();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        overlay_.Record(ms.back(), renderer_.stats());
        calls.push_back(renderer_.stats().drawCalls);
    }
    if (ms.empty()) {
        out = "bench: no frames ran\n";
        return;
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double p) {
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
    };
    std::sort(calls.begin(), calls.end());
    int w = 0, h = 0;
    window_.DrawableSize(w, h);
    char line[256];
    std::snprintf(
        line, sizeof line,
        "bench: %zu frames at %dx%d: p50 %.2f ms, p95 %.2f ms, p99 %.2f ms; draw calls %d (median), "
        "%d (max)\n",
        ms.size(), w, h, pct(0.50), pct(0.95), pct(0.99), calls[calls.size() / 2], calls.back());
    out = line;
}

void DesktopApp::SendClick(Vec2 at) {
    Render();
    const float ratio = window_.PixelRatio();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(at.x / ratio);
    e.button.y = int(at.y / ratio);
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    PumpEvents();
}

void DesktopApp::SendFinger(Vec2 down, Vec2 to) {
    Render();
    int w = 0, h = 0;
    window_.DrawableSize(w, h);
    SDL_Event e{};
    e.tfinger.fingerId = SDL_FingerID(100 + fingersSent_++);
    e.type = SDL_FINGERDOWN;
    e.tfinger.x = down.x / float(w);
    e.tfinger.y = down.y / float(h);
    SDL_PushEvent(&e);
    e.type = SDL_FINGERMOTION;
    e.tfinger.x = to.x / float(w);
    e.tfinger.y = to.y / float(h);
    SDL_PushEvent(&e);
    PumpEvents();
}

void DesktopApp::SendFingersUp() {
    touch_->LiftAll();
    pointerFinger_ = -2;
}

void DesktopApp::SendFocusLoss() {
    Render();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = SDL_GetWindowID(window_.handle());
    SDL_PushEvent(&e);
    PumpEvents();
}

bool DesktopApp::Locate(const GameObject& go, Rect& out) const {
    if (!go.activeInHierarchy()) return false;
    int w = 0, h = 0;
    window_.DrawableSize(w, h);
    out = RectTransform::ScreenRect(go, float(w), float(h));
    return true;
}

std::vector<std::string> DesktopApp::BannersOverControls(int& banners, bool& fullScreenAd) {
    PumpEvents();
    Render();
    std::vector<std::string> out;
    fullScreenAd = ads_->fullScreenShown();
    banners = int(ads_->banners().size());
    if (fullScreenAd) return out;  // the interface was not drawn
    auto text = [](const Rect& r) {
        return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) +
               "x" + std::to_string(int(r.h));
    };
    for (const auto& [id, b] : ads_->banners())
        for (const InterfacePass::Control& c : interface_->Reachable()) {
            const Rect& r = c.rect;
            bool apart = r.x >= b.x + b.w || b.x >= r.x + r.w || r.y >= b.y + b.h || b.y >= r.y + r.h;
            if (!apart)
                out.push_back("banner " + std::to_string(id) + " at " + text(b) + " over " +
                              c.widget->gameObject().Path() + " at " + text(r));
        }
    return out;
}

void DesktopApp::Resize(int width, int height) {
    SDL_SetWindowSize(window_.handle(), width, height);
    PumpEvents();
}

bool DesktopApp::Screenshot(const std::string& file, std::string& error) {
    PumpEvents();
    Render();
    int w = 0, h = 0;
    std::vector<uint8_t> px = renderer_.ReadPixels(w, h);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    if (!stbi_write_png(file.c_str(), w, h, 4, px.data(), w * 4)) {
        error = "cannot write " + file;
        return false;
    }
    // Beside the picture, what it shows: each model drawn, where, in which colours.
    nlohmann::json drawn = nlohmann::json::array();
    for (const auto& d : models_->drawnList())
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
