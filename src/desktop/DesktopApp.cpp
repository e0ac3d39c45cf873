/*
 * Runs the game in a window: Open builds the renderer, sound, drawing passes and input, then each
 * frame handles events, steps the runtime, draws its state and swaps. Open has to succeed first,
 * since the passes are created there. Drawing leaves behind what was shown, and the mission tests,
 * the hit testing and the overlap checks read that back, so functions that send input or report on
 * the screen render first. Input sent by code goes through the same SDL queue as the player's.
 * Natively the loops run here; in a page the browser calls them frame by frame.
 */
#include "desktop/DesktopApp.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "desktop/WebPage.h"
#endif

#include "desktop/FontFinder.h"
#include "desktop/FramePacer.h"
#include "desktop/FrameRecord.h"
#include "engine/Runtime.h"
#include "engine/SqlitePrefsStore.h"
#include "kits/OnScreenControls.h"
#include "kits/TouchControls.h"
#include "platform/Debug.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws::desktop {

namespace {
// Set as the last step of a successful Open and cleared by the destructor of the same app; it does
// not own the app.
DesktopApp* g_current = nullptr;
const Color kMenuBackground{0.07f, 0.09f, 0.12f, 1};
}  // namespace

DesktopApp::DesktopApp(engine::Runtime& rt, DesktopOptions options) : rt_(rt), opt_(std::move(options)) {}

// The order matters. The input router was given the passes and callbacks into this object, so it
// goes first; the one-shot handler uses models_, so it is cleared before models_ goes.
DesktopApp::~DesktopApp() {
    if (g_current == this) g_current = nullptr;
    input_.reset();
    if (rt_.oneShotPlayed) rt_.oneShotPlayed = nullptr;
    // GL objects go before the context the window owns.
    interface_.reset();
    // The world pass was built on the meshes and models, so it is destroyed before both.
    world_.reset();
    models_.reset();
    looks_.reset();
    meshes_.reset();
}

DesktopApp* DesktopApp::Current() { return g_current; }

// Stops at the first step that fails, with the reason in `error`; only sound may fail without
// ending it. Later steps use the results of earlier ones: the font needs the renderer, the passes
// need both, and the router needs the passes.
bool DesktopApp::Open(std::string& error) {
    if (!window_.Open("Wavestrike", 1280, 720, opt_.vsync, error)) return false;
    if (!renderer_.Init(error)) return false;
    // A font path left empty in the options is searched for and written back through the pointer;
    // a path that was given is used as it stands.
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
    if (!audio_.Open(rt_.config().contentDir / "audio", audioError)) {
        Debug::Log("audio: " + audioError);
        std::fprintf(stderr, "wavestrike: no sound device (%s); playing without sound\n", audioError.c_str());
    }
    // The player drops every clip until Frame has told it which runtime's volume to follow, so
    // this is done before the first one-shot can arrive.
    audio_.Frame(rt_, nullptr);
    // The clip goes to the models as well as to the sound. The handler captures this object, which
    // is why the destructor takes it away again.
    rt_.oneShotPlayed = [this](std::string_view clip, float volume) {
        audio_.Play(clip, volume);
        models_->Heard(clip);
    };
    interface_ = std::make_unique<InterfacePass>(renderer_, font_, *looks_);
    // The window's size is asked for at every call, because it can change after Open.
    interface_->OnModelStand([this](const Rect& stand) {
        int w = 0, h = 0;
        window_.DrawableSize(w, h);
        return models_->OnStand(rt_, stand, float(w), float(h));
    });
    ads_ = std::make_unique<AdSurfacePass>(renderer_, font_);
    if (!overlay_.Init(window_.handle(), window_.context(), rt_, error)) return false;
    // Built after the passes it dereferences. The two callbacks let it pause the mission, and ask
    // whether one is on screen, without knowing this class.
    input_ = std::make_unique<InputRouter>(
        InputRouter::Parts{rt_, window_, *interface_, *ads_, overlay_, [this] { PauseMission(); },
                           [this] { return MissionOnScreen(); }},
        opt_.touch);
    g_current = this;
    open_ = true;
#ifdef __EMSCRIPTEN__
    web::ReportStorage();
#endif
    return true;
}

// Draws one frame from back to front: world, interface, save warning, ads, then the overlay. It
// also updates the sound and the flags that InMission and MissionOnScreen read, so those describe
// the last frame rendered.
void DesktopApp::Render() {
    // The game's fullscreen setting, followed from the frame it changes.
    if (rt_.fullscreen != window_.fullscreen() && !fullscreenFailed_) {
        window_.SetFullscreen(rt_.fullscreen);
        // A display that refuses (a virtual one) keeps its window; the setting stays as asked.
        fullscreenFailed_ = rt_.fullscreen != window_.fullscreen();
    }
    // Ends the hold on retries. If fullscreen is asked for and refused, the flag stops a new
    // attempt every frame; once the game turns the setting off again, both sides agree and the
    // next request is tried.
    if (rt_.fullscreen == window_.fullscreen()) fullscreenFailed_ = false;
    int w = 0, h = 0;
    window_.DrawableSize(w, h);
    const FrameView frame = FrameView::Of(rt_, w, h);
    // Behind the world, the sky of the scene's weather; behind the menus, a plain dark ground.
    renderer_.BeginFrame(w, h, frame.camera ? frame.look.sky : kMenuBackground);
    models_->NewFrame();
    // A full-screen ad hides the game: only what it covers is left undrawn.
    const bool covered = frame.covered;
    const std::optional<CameraView>& cam = frame.view;
    world_->Draw(rt_, frame);
    worldShown_ = cam.has_value();
    // Backdrop and EndShowcase stand on either side of the interface under the same condition,
    // because drawing the interface can call back into models_ for a model's stand.
    if (!cam && !covered) models_->Backdrop(rt_, float(w), float(h));
    audio_.Frame(rt_, frame.camera ? &frame.camera->transform() : nullptr);
    sounds_.Frame(rt_, audio_);
    if (!covered) interface_->Draw(rt_, float(w), float(h), cam, input_->pointer());
    if (!cam && !covered) models_->EndShowcase();
    if (!covered) DrawSaveProblem(float(w), float(h));
    // Called even when no ad is up, since it also renews what the ad pass keeps for hit testing.
    ads_->Draw(float(w), float(h));
    // Quads still waiting are drawn now, so that the overlay lands on top of them.
    renderer_.FlushQuads();
    overlay_.Draw(rt_);
}

// Shows the store's message about a failed save for as long as it has one; an empty message draws
// nothing.
void DesktopApp::DrawSaveProblem(float width, float height) {
    const std::string line = rt_.prefsStore().SaveProblem();
    if (line.empty()) return;
    // Under the top row (banners, cash, timer), as wide as the words.
    const float px = std::max(13.0f, height * 0.024f);
    float textWidth = 0;
    for (const auto& l : font_.Wrap(line, px, true, width * 0.9f)) textWidth = std::max(textWidth, l.width);
    const float w = textWidth + px * 1.6f, h = font_.LineHeight(px, true) + px * 0.7f;
    const Rect box{(width - w) / 2, height * 0.105f, w, h};
    renderer_.Quad(box, Color{0.45f, 0.05f, 0.05f, 0.9f});
    font_.Draw(renderer_, line, box, px, true, 1, 1, Color{1, 1, 1, 1});
}

// A frame function in the options replaces the runtime's own Frame, so it has to advance the game
// itself. The hooks run after either one, and a negative delta from BenchFrame is passed on
// unchanged.
void DesktopApp::Step(double realDelta) {
    if (opt_.frame)
        opt_.frame(rt_, realDelta);
    else
        rt_.Frame(realDelta);
    for (auto& hook : frameHooks_) hook(rt_);
}

// True while the player can act in the mission: a modal panel, stopped time or a full-screen ad
// makes it false. All but the time scale come from the last Render.
bool DesktopApp::InMission() const {
    return worldShown_ && interface_->crosshairShown() && !interface_->modalShown() && rt_.time.scale > 0 &&
           !ads_->fullScreenShown();
}

// Looser than InMission: it stays true while a modal panel is open or time is stopped.
bool DesktopApp::MissionOnScreen() const {
    return worldShown_ && interface_->crosshairShown() && !ads_->fullScreenShown();
}

bool DesktopApp::Playing() const {
    // With the phone's controls on, the mouse is a finger and never steers the view.
    return !input_->touch() && InMission();
}

void DesktopApp::UpdateMouseMode() { input_->SetMouseLook(Playing()); }

// Presses the button bound to the method that opt_.pauseCall names as Class.Method, split at the
// first dot. Nothing happens when the option is empty, the class is not registered or no button
// matches.
void DesktopApp::PauseMission() {
    if (opt_.pauseCall.empty()) return;
    auto dot = opt_.pauseCall.find('.');
    std::string cls = opt_.pauseCall.substr(0, dot), method = opt_.pauseCall.substr(dot + 1);
    const ClassInfo* want = Registry::Get().Find(cls);
    if (!want) return;
    // The shown pause button first; while a panel has put the controls away (level 1's tutorial)
    // the hidden one's calls, as the mission pauses all the same.
    for (bool hidden : {false, true})
        for (Button* b : FindObjectsOfType<Button>(hidden))
            for (const BoundCall& call : b->onClick.bound()) {
                // The target may be gone, so it is tested before use. A call matches on its method
                // name and on a target of the wanted class or one derived from it; the button must
                // also be interactable.
                Component* target = call.target.get();
                if (target && call.op && call.op->name == method &&
                    Registry::Get().Of(*target)->DerivesFrom(*want) && b->interactable) {
                    RunGameCode(rt_, [b] {
                        if (b->gameObject().activeInHierarchy())
                            b->Click();
                        else
                            b->onClick.Invoke();
                    });
                    // Ends at the first match, so a second button bound to the same method cannot
                    // call it again.
                    return;
                }
            }
}

void DesktopApp::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) input_->Handle(e);
}

// One turn of the loop; false means the game is over, and that turn neither steps nor draws.
// Quitting is checked again after the events, because one of them may have asked for it.
bool DesktopApp::PlayFrame() {
    if (input_->quit() || rt_.quitRequested()) return false;
    PumpEvents();
    if (input_->quit()) return false;
    auto now = std::chrono::steady_clock::now();
    double real = std::chrono::duration<double>(now - lastFrame_).count();
    // A long stall must not become one huge game step: with a maxDelta of 0.1, a stall of 0.5 s
    // moves the game 0.1 s.
    double dt = std::clamp(real, 0.0, opt_.maxDelta);
    lastFrame_ = now;
    // Records the unclamped time, so a stall shows at its full length. The renderer's figures are
    // still those of the previous frame, as this one is not drawn yet.
    overlay_.Record(real * 1000, renderer_.stats());
    Step(dt);
    Render();
    // Comes after Render, so that mouse look follows the frame just drawn, such as one where a
    // panel has opened.
    UpdateMouseMode();
    window_.Swap();
    return true;
}

// Like PlayFrame, but with no clamping or quit check, and timed in milliseconds. Finish and the
// swap both come before the clock is read, so their cost is part of the result.
double DesktopApp::BenchFrame() {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    PumpEvents();
    Step(-1);
    Render();
    renderer_.Finish();
    window_.Swap();
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    overlay_.Record(ms, renderer_.stats());
    return ms;
}

#ifndef __EMSCRIPTEN__

void DesktopApp::Run(const std::function<void()>& then) {
    using Clock = std::chrono::steady_clock;
    // Set just before the loop, so the first frame does not count the time spent on loading.
    lastFrame_ = Clock::now();
    const auto epoch = lastFrame_;
    FramePacer pacer(opt_.fpsCap, window_.vsync(), window_.RefreshRate());
    while (PlayFrame()) {
        // The pacer works in seconds since the loop began and answers how long to wait; zero or
        // less means going straight on.
        const double rest = pacer.AfterSwap(std::chrono::duration<double>(Clock::now() - epoch).count());
        if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
    }
    if (then) then();
}

// Runs up to `frames` frames, fewer if the game asks to quit, and leaves the summary in `out`. A
// negative count reserves nothing and runs none.
void DesktopApp::Bench(int frames, std::string& out) {
    FrameTimes times;
    times.Reserve(size_t(std::max(frames, 0)));
    // Processor time of the whole process, all threads together, so it can exceed the time that
    // passed. 2 s and 500000000 ns read as 2.5.
    auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    const double cpuStart = cpu();
    for (int i = 0; i < frames && !rt_.quitRequested(); ++i) {
        double ms = BenchFrame();
        times.Add(ms, renderer_.stats().drawCalls);
    }
    times.SetCpuSeconds(cpu() - cpuStart);
    int w = 0, h = 0;
    window_.DrawableSize(w, h);
    out = times.Line(w, h);
}

#else

// In a page the browser owns the loop: each frame is one call from its animation frame, and
// nothing after emscripten_set_main_loop runs (main's objects stay alive, unwound to the browser).
void DesktopApp::Run(const std::function<void()>& then) {
    // Kept in a member because the callback outlives this call's parameters.
    then_ = then;
    lastFrame_ = std::chrono::steady_clock::now();
    emscripten_set_main_loop_arg(
        [](void* self) {
            auto* app = static_cast<DesktopApp*>(self);
            web::FitCanvas(app->window_);
            if (app->PlayFrame()) {
                // The page is told once, after the first frame has been drawn and swapped.
                if (!app->started_) {
                    app->started_ = true;
                    web::Started();
                }
                return;
            }
            emscripten_cancel_main_loop();
            // The game is over: what it keeps is written, then the page says it has closed.
            app->rt_.FocusChanged(false);
            if (app->then_) app->then_();
            web::Closed();
        },
        this, 0, 1);
}

// Spreads the run over the browser's frames, counting benchLeft_ down by one in each callback. The
// string parameter stays untouched; the result goes to the console.
void DesktopApp::Bench(int frames, std::string&) {
    benchLeft_ = frames;
    bench_ = FrameTimes();
    bench_.Reserve(size_t(std::max(frames, 0)));
    emscripten_set_main_loop_arg(
        [](void* self) {
            auto* app = static_cast<DesktopApp*>(self);
            web::FitCanvas(app->window_);
            // Beside each frame's own time, the time between the browser's frames: the page's
            // drawing is done in another process, which paces the frames it is sent.
            const auto now = std::chrono::steady_clock::now();
            // The first callback has no earlier one to measure from. The last callback, which only
            // reports, still adds its interval: 3 frames take 4 callbacks and give 3 intervals.
            if (app->bench_.count() > 0)
                app->benchInterval_.Add(
                    std::chrono::duration<double, std::milli>(now - app->lastFrame_).count(), 0);
            app->lastFrame_ = now;
            if (app->benchLeft_ > 0 && !app->rt_.quitRequested()) {
                double ms = app->BenchFrame();
                app->bench_.Add(ms, app->renderer_.stats().drawCalls);
                --app->benchLeft_;
                if (!app->started_) {
                    app->started_ = true;
                    web::Started();
                }
                return;
            }
            emscripten_cancel_main_loop();
            int w = 0, h = 0;
            app->window_.DrawableSize(w, h);
            // The page reads the line from the console.
            std::cout << app->bench_.Line(w, h) << "bench interval: " << app->benchInterval_.Line(w, h)
                      << std::flush;
            web::Closed();
        },
        this, 0, 1);
}

#endif

// Clicks at a point in drawable pixels. Rendering first makes the click meet the widgets as they
// are now. SDL copies each pushed event, so one struct serves for press and release.
void DesktopApp::SendClick(Vec2 at) {
    Render();
    // SDL reports the mouse in window units: at a ratio of 2, pixel 300 becomes 150.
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

// Presses and releases a key by its SDL scancode name; an unknown name returns false before
// anything is drawn or sent. The key symbol follows the current keyboard layout.
bool DesktopApp::SendKey(const std::string& scancodeName, bool shift) {
    const SDL_Scancode code = SDL_GetScancodeFromName(scancodeName.c_str());
    if (code == SDL_SCANCODE_UNKNOWN) return false;
    Render();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    PumpEvents();
    return true;
}

bool DesktopApp::SendPadButton(const std::string& buttonName) {
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(buttonName.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) return false;
    Render();
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = Uint8(b);
    e.cbutton.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    e.type = SDL_CONTROLLERBUTTONUP;
    e.cbutton.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    PumpEvents();
    return true;
}

// Looks the focused id up among the controls that can be reached now, so a focused widget that is
// no longer reachable gives null.
GameObject* DesktopApp::Focused() const {
    if (!input_) return nullptr;
    const ObjectId id = input_->focused();
    if (!id) return nullptr;
    for (const InterfacePass::Control& control : interface_->Reachable())
        if (control.widget->id() == id) return &control.widget->gameObject();
    return nullptr;
}

// Puts a finger down and moves it, without lifting it: it stays down until SendFingersUp, so
// several calls hold several fingers.
void DesktopApp::SendFinger(Vec2 down, Vec2 to) {
    Render();
    int w = 0, h = 0;
    window_.DrawableSize(w, h);
    SDL_Event e{};
    // Counting up from 100 gives each sent finger its own id.
    e.tfinger.fingerId = SDL_FingerID(100 + fingersSent_++);
    e.type = SDL_FINGERDOWN;
    // SDL wants touch positions as shares of the window: 640 in a width of 1280 is 0.5.
    e.tfinger.x = down.x / float(w);
    e.tfinger.y = down.y / float(h);
    SDL_PushEvent(&e);
    e.type = SDL_FINGERMOTION;
    e.tfinger.x = to.x / float(w);
    e.tfinger.y = to.y / float(h);
    SDL_PushEvent(&e);
    PumpEvents();
}

// Goes straight to the router instead of through the event queue.
void DesktopApp::SendFingersUp() { input_->LiftFingers(); }

void DesktopApp::SendFocusLoss() {
    Render();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = SDL_GetWindowID(window_.handle());
    SDL_PushEvent(&e);
    PumpEvents();
}

// Gives the object's rectangle in drawable pixels. An inactive object returns false and leaves
// `out` as it was; true does not promise that the rectangle lies inside the window.
bool DesktopApp::Locate(const GameObject& go, Rect& out) const {
    if (!go.activeInHierarchy()) return false;
    int w = 0, h = 0;
    window_.DrawableSize(w, h);
    out = RectTransform::ScreenRect(go, float(w), float(h));
    return true;
}

// Compares each banner with each reachable control of a fresh frame, one line per overlapping
// pair, so a banner over two controls gives two lines. Under a full-screen ad the list is empty,
// which then does not mean that no overlap exists.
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
        for (const InterfacePass::Control& c : interface_->Reachable())
            if (b.Overlaps(c.rect))
                out.push_back("banner " + std::to_string(id) + " at " + text(b) + " over " +
                              c.widget->gameObject().Path() + " at " + text(c.rect));
    return out;
}

std::vector<std::string> DesktopApp::ControlsOverlapping() {
    PumpEvents();
    Render();
    std::vector<std::string> out;
    const std::vector<InterfacePass::Control> controls = interface_->Reachable();
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (controls[i].rect.Overlaps(controls[j].rect))
                out.push_back(controls[i].widget->gameObject().Path() + " and " +
                              controls[j].widget->gameObject().Path());
    for (const auto& [go, r] : interface_->CutByTheEdge())
        out.push_back(go->Path() + " cut by the window's edge at " + std::to_string(int(r.x)) + "," +
                      std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) + "x" +
                      std::to_string(int(r.h)));
    return out;
}

std::vector<std::string> DesktopApp::TextsOverlapping() {
    PumpEvents();
    Render();
    std::vector<std::string> out;
    for (const auto& [a, b] : interface_->LettersOverlapping())
        out.push_back(a->Path() + " and " + b->Path());
    return out;
}

std::vector<std::string> DesktopApp::ModelsOverControls() {
    PumpEvents();
    Render();
    std::vector<std::string> out;
    auto text = [](const Rect& r) {
        return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) +
               "x" + std::to_string(int(r.h));
    };
    for (const auto& [stand, c] : interface_->ModelsOverControls())
        out.push_back("a model's stand at " + text(stand) + " over " + c.widget->gameObject().Path() +
                      " at " + text(c.rect));
    return out;
}

// The events are handled before drawing, so the router sees the size change first.
void DesktopApp::Resize(int width, int height) {
    SDL_SetWindowSize(window_.handle(), width, height);
    PumpEvents();
    // Some drivers (Mesa's under X) size the back buffer anew only at a swap: one frame shown
    // here, so the next one drawn (a screenshot's) fills the new size.
    Render();
    window_.Swap();
}

// Enemies are hidden for this one Render only and shown again at once, so later frames are
// unaffected. The pixels are read with no swap in between, since a swap may leave the back
// buffer's content undefined.
bool DesktopApp::Screenshot(const std::string& file, std::string& error, bool withoutEnemies) {
    PumpEvents();
    world_->HideEnemies(withoutEnemies);
    Render();
    world_->HideEnemies(false);
    int w = 0, h = 0;
    std::vector<uint8_t> px = renderer_.ReadPixels(w, h);
    return WriteScreenshot(file, std::move(px), w, h, models_->drawnList(), error);
}

}  // namespace ws::desktop
