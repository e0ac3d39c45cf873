#pragma once
// The desktop game: one window that draws what the runtime holds and feeds it real input, on
// the same runtime and frame order as the headless runs, with the real clock.
//
//   events -> (runtime frame: input, main-loop queue, Start, Update, physics, routines,
//   destruction, scene swap) -> world -> interface -> developer overlay -> swap
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/AdSurfacePass.h"
#include "desktop/AudioPlayer.h"
#include "desktop/DesktopInput.h"
#include "desktop/DevOverlay.h"
#include "desktop/FontAtlas.h"
#include "desktop/FrameRecord.h"
#include "desktop/GlRenderer.h"
#include "desktop/InputRouter.h"
#include "desktop/InterfacePass.h"
#include "desktop/MeshLibrary.h"
#include "desktop/ModelPass.h"
#include "desktop/SdlWindow.h"
#include "desktop/SpriteLooks.h"
#include "desktop/TouchPad.h"
#include "desktop/WorldPass.h"
#include "desktop/WorldSounds.h"

namespace ws::engine {
class Runtime;
}

namespace ws::desktop {

struct DesktopOptions {
    bool vsync = true;
    // Frames per second at most in Run (FramePacer): the display's rate when vsync is off or
    // missing (FramePacer::kAutomatic), a rate of the player's, or 0 for none.
    int fpsCap = -1;
    // A stall (a breakpoint, a dragged window) moves the game by at most this much.
    double maxDelta = 0.1;
    // The bound call ("Class.Method") of the button that pauses a mission; losing the focus in
    // play presses it.
    std::string pauseCall;
    // Runs one frame of the game (the game's own entry point); the runtime's frame without it.
    std::function<void(engine::Runtime&, double realDelta)> frame;
    // The phone's on-screen controls drawn, and the mouse acting as one finger (`--touch`). A touch
    // screen turns them on by itself with its first touch.
    bool touch = false;
    // Empty: found by FindFont (the content folder's fonts/, else fontconfig).
    std::string fontRegular;
    std::string fontBold;
};

class DesktopApp {
public:
    DesktopApp(engine::Runtime& rt, DesktopOptions options);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Opens the window and everything drawn in it; false with the reason in `error`.
    bool Open(std::string& error);
    // The window of this run, or null (headless).
    static DesktopApp* Current();

    // Plays until the window closes or the game quits, then runs `then`. In a web page the
    // browser runs the frames: Run returns to it at once and never comes back here.
    void Run(const std::function<void()>& then = {});
    // Plays `frames` frames as fast as they go and writes frame-time percentiles and draw calls
    // to `out` (in a web page: to the console, as Run never comes back).
    void Bench(int frames, std::string& out);

    // Draws the runtime's current state (without showing it).
    void Render();
    // While progress cannot be saved (a full disk, a file another program holds), one line at the
    // top of the screen says so, until saving works again.
    void DrawSaveProblem(float width, float height);
    // Draws the current state and writes it as a PNG file.
    // `withoutEnemies`: the world as it would be without its enemies (what stands behind them).
    bool Screenshot(const std::string& file, std::string& error, bool withoutEnemies = false);
    // Handles what the window system sent (closing, resizing) without running a frame.
    void PumpEvents();

    // The window system's events as a player makes them, for scenarios: a left click at a point
    // of the frame (pixels from the top left), and the window losing the focus. Both draw the
    // current state first, as the player sees it.
    void SendClick(Vec2 at);
    void SendFocusLoss();
    // A finger put down at a point of the frame, moved to another and held there; and every
    // finger lifted.
    void SendFinger(Vec2 down, Vec2 to);
    void SendFingersUp();
    // A key pressed and let go at a place of the keyboard (SDL's scancode name: "Tab", "Down",
    // "Return"; with `shift` held), and a controller's button pressed and let go (SDL's name:
    // "a", "b", "dpdown"). False when no such key or button exists.
    bool SendKey(const std::string& scancodeName, bool shift);
    bool SendPadButton(const std::string& buttonName);
    // The object whose control the keyboard or a controller presses next, while its ring shows.
    GameObject* Focused() const;
    // The developer overlay on or off, as F3 toggles it.
    void ShowOverlay(bool on) { overlay_.Show(on); }
    // Where the last drawn frame shows an object (its screen rectangle); false when not drawn.
    bool Locate(const GameObject& go, Rect& out) const;
    // Draws the current state and names every banner that covers a control the player can reach
    // (ad networks count a tap there as an invalid click), one line each; `banners` is how many
    // banners are on screen. A full-screen ad hides every control: `fullScreenAd` says it is up.
    std::vector<std::string> BannersOverControls(int& banners, bool& fullScreenAd);
    // Draws the current state and names every interface model (the armory's gun) drawn over a
    // control the player can reach, one line each.
    std::vector<std::string> ModelsOverControls();
    // Draws the current state and names every two controls the player can reach that overlap,
    // and every such control and every interface text the window's edge cuts.
    std::vector<std::string> ControlsOverlapping();
    // Draws the current state and names every two interface texts whose letters lie over each
    // other where the player sees them (not under an opaque picture drawn after them).
    std::vector<std::string> TextsOverlapping();
    // Resizes the window as a player dragging its edge would.
    void Resize(int width, int height);

    // Runs after every frame the window plays, with the runtime's state settled for the frame
    // (sound: the cues of the frame, the global pause and volume).
    void AddFrameHook(std::function<void(engine::Runtime&)> hook) { frameHooks_.push_back(std::move(hook)); }

    const FrameStats& lastFrame() const { return renderer_.stats(); }
    engine::Runtime& runtime() { return rt_; }
    MeshLibrary& meshes() { return *meshes_; }

private:
    void PauseMission();
    // A mission under way on screen (a camera, a crosshair, no panel, time running).
    bool InMission() const;
    // A mission on screen, even one standing still behind a panel (level 1's tutorial); not one
    // whose pause or end panel is up (they put the crosshair away) or that an ad covers.
    bool MissionOnScreen() const;
    // ... and the mouse steering the view.
    bool Playing() const;
    void UpdateMouseMode();
    void Step(double realDelta);
    // One frame at the real clock (false: the window closed or the game quit), and one frame of
    // the benchmark (its milliseconds).
    bool PlayFrame();
    double BenchFrame();

    engine::Runtime& rt_;
    DesktopOptions opt_;
    SdlWindow window_;
    GlRenderer renderer_;
    FontAtlas font_;
    std::unique_ptr<MeshLibrary> meshes_;
    std::unique_ptr<SpriteLooks> looks_;
    std::unique_ptr<ModelPass> models_;
    std::unique_ptr<WorldPass> world_;
    AudioPlayer audio_;
    WorldSounds sounds_;
    std::unique_ptr<InterfacePass> interface_;
    std::unique_ptr<AdSurfacePass> ads_;
    DevOverlay overlay_;
    std::unique_ptr<InputRouter> input_;
    int fingersSent_ = 0;
    std::chrono::steady_clock::time_point lastFrame_;
#ifdef __EMSCRIPTEN__
    std::function<void()> then_;
    FrameTimes bench_, benchInterval_;
    int benchLeft_ = 0;
    bool started_ = false;  // the page was told of the first frame
#endif
    std::vector<std::function<void(engine::Runtime&)>> frameHooks_;
    bool worldShown_ = false;
    bool fullscreenFailed_ = false;  // the display refused the fullscreen asked for
    bool open_ = false;
};

}  // namespace ws::desktop
