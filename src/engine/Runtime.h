#pragma once
// The headless runtime: owns the world, the content, the store, the transcript and the device
// state, and runs frames in the fixed order
//   input -> main-loop queue -> Start -> Update -> physics -> timed routines and delayed calls
//   -> deferred destruction -> scene swap.
// "input" runs the polls the kits added (the touch rig reads its sources there); "physics" runs
// the fixed physics steps due for the frame's scaled time, trigger contacts included.
// The platform/ functions the game calls are served by the one current Runtime.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Content.h"
#include "engine/Transcript.h"
#include "engine/WebSettings.h"
#include "engine/World.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/PrefsStore.h"
#include "platform/Scenes.h"

namespace ws::engine {

// Problems that stop the game before it runs (bad content, an unusable data directory).
class PhysicsWorld;

class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RuntimeConfig {
    std::filesystem::path dataDir;
    std::filesystem::path contentDir;
    std::string transcript;  // "-", a file, or empty
    // The scenario driver and tests read the transcript back; a plain run only writes it, so a
    // long session does not pile up every line in memory.
    bool keepTranscript = true;
    uint64_t seed = 1;
    double frameStep = 1.0 / 60.0;
    std::string packageId = "com.tarvello.wavestrike";
    std::string version = "1.0.0";
    // Start on the build's first scene; tests that build their own objects turn this off.
    bool loadFirstScene = true;
    // Each frame waits for the answers of web requests in flight, so every answer lands in the
    // frame after its request (headless runs: repeatable whatever the network's timing).
    bool lockstepWeb = false;
    // Each analytics event waits for its commit, so its transcript line follows the call that sent
    // it (headless runs: repeatable); in play the line comes in the frame after the commit.
    bool lockstepEvents = false;
    // Each preference write waits for its commit, so a write made before a kill is in the file
    // (headless runs: repeatable); in play the commit follows within about a millisecond.
    bool lockstepPrefs = false;
    // Tests may run without a content folder.
    bool requireContent = true;
    // The debug log; empty: wavestrike.log in the data folder. It rotates by size, and its first
    // lines after opening are `logHeader` (the front-end's run header: version, options, folders).
    std::filesystem::path logFile;
    std::vector<std::string> logHeader;
    uint64_t logMaxBytes = 1 << 20;
    int logFiles = 3;  // the current file and the older ones kept beside it
    WebSettings web;
    // A first run goes from the splash to level 1's tutorial (a person playing; Device.h).
    bool firstRunTutorial = false;
};

class WebClient;
class DataFolderLock;
}  // namespace ws::engine
namespace ws {
class SqlitePrefsStore;
}
namespace spdlog {
class logger;
}
namespace ws::engine {

class Runtime {
public:
    explicit Runtime(RuntimeConfig cfg);  // throws StartupError / ContentError
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool Exists();

    struct TimeState {
        double scaled = 0, unscaled = 0;
        float delta = 0, unscaledDelta = 0, smooth = 0, scale = 1;
        long frame = 0;
    } time;

    const RuntimeConfig& config() const { return cfg_; }
    World& world() { return *world_; }
    World* worldIfAny() { return world_.get(); }
    Transcript& transcript() { return transcript_; }
    const Content* content() const { return content_.get(); }
    PrefsStore& prefs();
    // The same store with what only the runtime's owners ask of it (is a write saved yet, can
    // progress be saved at all).
    SqlitePrefsStore& prefsStore();
    PhysicsWorld& physics() { return *physics_; }

    // Per-run state of a kit (platform/KitState.h), kept until the runtime ends.
    std::shared_ptr<void>& KitSlot(std::type_index kit) { return kits_[kit]; }
    // Runs at the start of every frame, in the order added (the kits' input sources).
    void AddInputPoll(std::function<void()> poll) { inputPolls_.push_back(std::move(poll)); }

    // One frame of `dt` real seconds (the fixed frame step when dt < 0).
    void Frame(double dt = -1);
    bool quitRequested() const { return quit_; }

    // --- transcript and log
    void Write(std::string_view kind, std::string_view detail);
    enum class LogLevel { info, warn, error };
    void Log(std::string_view line, LogLevel level = LogLevel::info);
    // A line of the log file only, not of the transcript: the front-end's own about the run.
    void Note(std::string_view line, LogLevel level = LogLevel::info);
    // The file the debug log is written to (it may not be writable: the first line then says so).
    const std::filesystem::path& logPath() const { return logPath_; }
    void OnShowHide(GameObject& go, bool shown);

    // --- scenes
    void LoadScene(int index);  // synchronous: now between frames, else at the end of the frame
    // While set, a synchronous load asked for between frames waits instead of replacing the
    // scene (and the game code that asked) at once; clearing it carries the load out. The
    // scenario driver sets it around each command that runs game code.
    void HoldLoads(bool hold);
    std::shared_ptr<AsyncLoad> LoadSceneAsync(int index);
    const std::string& activeScene() const { return activeName_; }
    int activeIndex() const { return activeIndex_; }
    GameObject* Instantiate(std::string_view asset, Vec3 pos, Quat rot);

    // --- input
    void PressKey(Input::Key k) { nextKeys_.insert(k); }
    // The controls the player uses (Input::CurrentScheme); the front-end keeps it up to date.
    Input::Scheme inputScheme = Input::Scheme::Touch;
    bool KeyDown(Input::Key k) const { return keys_.count(k) > 0; }

    // --- device
    void OpenURL(std::string_view url);
    void Quit();
    int sleepTimeout = 0;
    Device::Reachability reachability = Device::Reachability::ViaLocalArea;
    bool fullscreen = false;  // asked for by the game's settings; the window follows
    std::vector<std::string> openedUrls;

    // --- audio
    bool audioPaused = false;
    float audioVolume = 1.0f;
    Audio::Mix audioMix;  // the player's settings under the global volume
    // The one-shots' share of the volume: 0 means a cue is not heard.
    float EffectsVolume() const { return audioPaused ? 0 : audioVolume * audioMix.master * audioMix.effects; }
    float MusicVolume() const { return audioPaused ? 0 : audioVolume * audioMix.master * audioMix.music; }
    // Writes the `cue` line; a front-end that plays sound listens through `oneShotPlayed`.
    void PlayOneShot(std::string_view label, std::string_view clip = {}, float volume = 1.0f);
    std::function<void(std::string_view clip, float volume)> oneShotPlayed;

    // --- random
    std::mt19937_64& rng() { return rng_; }

    // --- main-loop queue (thread-safe)
    void Post(std::function<void()> work);

    // --- web requests: the worker starts with the first request and is joined with the runtime
    WebClient& web();

    // --- services of other layers (SDKs) that live and die with this runtime: each `stop` runs
    // once when the runtime goes, after the world and before the store, the last added first.
    // A service stops (joins) its threads there, while the main-loop queue still exists.
    void AtShutdown(std::function<void()> stop);

    // --- the stores' flush to the disk, which makes their writes survive a power cut: it runs on
    // their writer threads; these only ask for it, never wait. Scene changes, the game's pause
    // (time scale 0), focus loss and quit ask for it; a service adds its store with AtFlush.
    // `last`: the stores close next (quit).
    void AtFlush(std::function<void(bool last)> flush) { atFlush_.push_back(std::move(flush)); }
    void FlushStores(bool last = false);
    // The process ends with this runtime: its end leaves the world's objects and the physics
    // world to the system instead of freeing them one by one, which was most of quitting's work.
    // They hold nothing that must reach the disk; the stores, the log and the transcript still
    // close as always.
    void LeaveObjectsToExit() { leaveObjects_ = true; }
    // The front-end's window gained or lost the input focus (the app went to the background).
    void FocusChanged(bool focused);

private:
    void SwapTo(int index);
    void DrainQueue();
    void ScenesStep();
    void RunShutdownHooks();
    void TearDown();
    std::string OpenLog();  // empty, or why the log cannot be written

    // Makes this the process's current runtime for as long as it lives. Declared last, so it is
    // undone first, by a failed start as by the destructor: the runtime is torn down (threads
    // joined, the store and the log closed) while every member still exists.
    class Registration {
    public:
        explicit Registration(Runtime& rt);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        Runtime& rt_;
    };
    struct CloseFile {
        void operator()(FILE* f) const { fclose(f); }
    };

    RuntimeConfig cfg_;
    std::unique_ptr<DataFolderLock> folderLock_;  // first taken, last let go
    Transcript transcript_;
    std::filesystem::path logPath_;
    std::shared_ptr<spdlog::logger> log_;
    std::map<std::type_index, std::shared_ptr<void>> kits_;
    std::vector<std::function<void()>> inputPolls_;
    std::unique_ptr<PhysicsWorld> physics_;  // outlives world_: colliders leave it as they go
    std::unique_ptr<World> world_;
    std::unique_ptr<Content> content_;
    std::unique_ptr<SqlitePrefsStore> prefs_;
    std::vector<std::function<void(bool)>> atFlush_;
    std::mt19937_64 rng_;
    std::string activeName_;
    int activeIndex_ = -1;
    int pendingLoad_ = -1;
    bool holdLoads_ = false;
    std::vector<std::pair<int, std::shared_ptr<AsyncLoad>>> asyncLoads_;
    std::set<Input::Key> keys_, nextKeys_;
    bool inFrame_ = false;
    bool quit_ = false;
    bool leaveObjects_ = false;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    std::unique_ptr<WebClient> web_;
    std::vector<std::function<void()>> atShutdown_;
    Registration registration_;  // last
};

}  // namespace ws::engine
