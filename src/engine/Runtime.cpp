#include "engine/Runtime.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/DataFolderLock.h"
#include "engine/PhysicsWorld.h"
#include "engine/SceneBuilder.h"
#include "engine/SqlitePrefsStore.h"
#include "engine/WebClient.h"
#include "platform/Debug.h"

namespace ws::engine {

namespace fs = std::filesystem;

namespace {
Runtime* g_current = nullptr;
// What LeaveObjectsToExit leaves: still reachable, so a leak check at exit does not count it
// (volatile: the compiler would drop a variable that is only ever written, and the pointer with it).
World* volatile g_leftWorld = nullptr;
PhysicsWorld* volatile g_leftPhysics = nullptr;

std::string Fixed3(double v) {
    char b[48];
    snprintf(b, sizeof b, "%.3f", v);
    return b;
}
}  // namespace

Runtime& Runtime::Current() { return *g_current; }
bool Runtime::Exists() { return g_current != nullptr; }

Runtime::Registration::Registration(Runtime& rt) : rt_(rt) {
    if (g_current) throw StartupError("a runtime is already running in this process");
    g_current = &rt;
}

Runtime::Registration::~Registration() {
    rt_.TearDown();
    g_current = nullptr;
}

// Whatever fails here, the members already made are undone by their own destructors, the
// registration (the last member, so the first undone) included: a failed start leaves no current
// runtime, no open log and no running thread behind.
Runtime::Runtime(RuntimeConfig cfg) : cfg_(std::move(cfg)), rng_(cfg_.seed), registration_(*this) {
    std::error_code ec;
    fs::create_directories(cfg_.dataDir, ec);
    if (ec || !fs::is_directory(cfg_.dataDir, ec))
        throw StartupError("data directory " + cfg_.dataDir.string() +
                           " cannot be created: " + (ec ? ec.message() : "not a directory"));
    folderLock_ = std::make_unique<DataFolderLock>(cfg_.dataDir);
    // A log that cannot be written does not stop the game: its progress is in the data folder
    // (the store says what it cannot save), and debug lines reach the transcript only.
    const std::string logProblem = OpenLog();
    if (!transcript_.Open(cfg_.transcript, cfg_.keepTranscript))
        throw StartupError("transcript file " + cfg_.transcript + " cannot be written");
    if (!logProblem.empty()) Log(logProblem, LogLevel::warn);
    physics_ = std::make_unique<PhysicsWorld>();
    world_ = std::make_unique<World>(*this);
    prefs_ = std::make_unique<SqlitePrefsStore>(
        (cfg_.dataDir / "prefs.db").string(), [this](const std::string& line) { Log(line, LogLevel::warn); });
    prefs_->SetLockstep(cfg_.lockstepPrefs);
    if (cfg_.requireContent || fs::exists(cfg_.contentDir / "build.json", ec))
        content_ = std::make_unique<Content>(cfg_.contentDir);
    if (content_ && cfg_.loadFirstScene) SwapTo(0);
}

Runtime::~Runtime() = default;  // the registration tears down

void Runtime::TearDown() {
    // The stores' last flushes start now, on their writers' threads, while the world goes; each
    // store's close still waits for every write to be flushed.
    FlushStores(true);
    web_.reset();  // joins the web worker before anything it posts to goes away
    if (leaveObjects_) {
        g_leftWorld = world_.release();
        g_leftPhysics = physics_.release();
    }
    world_.reset();
    // The preferences' writer closes its file on its own thread while the services end theirs.
    if (prefs_) prefs_->Close();
    RunShutdownHooks();
    prefs_.reset();
    if (log_) log_->info("run ended at t={}", Fixed3(time.unscaled));
    log_.reset();
    folderLock_.reset();
}

std::string Runtime::OpenLog() {
    logPath_ = cfg_.logFile.empty() ? cfg_.dataDir / "wavestrike.log" : cfg_.logFile;
    std::error_code ec;
    if (logPath_.has_parent_path()) fs::create_directories(logPath_.parent_path(), ec);
    try {
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            logPath_.string(), size_t(cfg_.logMaxBytes), size_t(std::max(cfg_.logFiles - 1, 0)));
        // Not registered by name: a second runtime in the same process (tests) gets its own.
        log_ = std::make_shared<spdlog::logger>("wavestrike", std::move(sink));
        log_->set_pattern("%Y-%m-%d %H:%M:%S.%e %z [%l] %v");
        // Every line reaches the file at once: a killed run keeps its last words.
        log_->flush_on(spdlog::level::trace);
        for (const std::string& line : cfg_.logHeader) log_->info("{}", line);
        return "";
    } catch (const spdlog::spdlog_ex& e) {
        log_.reset();
        return "Debug log: " + logPath_.string() + " cannot be written (" + e.what() + ")";
    }
}

PrefsStore& Runtime::prefs() { return *prefs_; }
SqlitePrefsStore& Runtime::prefsStore() { return *prefs_; }

void Runtime::FlushStores(bool last) {
    if (prefs_) prefs_->RequestFlush(last);
    for (size_t i = 0; i < atFlush_.size(); ++i) atFlush_[i](last);
}

void Runtime::FocusChanged(bool focused) {
    if (!focused) FlushStores();
}

void Runtime::AtShutdown(std::function<void()> stop) { atShutdown_.push_back(std::move(stop)); }

void Runtime::RunShutdownHooks() {
    // A hook may still log (or even add a hook); take them one at a time.
    while (!atShutdown_.empty()) {
        auto stop = std::move(atShutdown_.back());
        atShutdown_.pop_back();
        if (stop) stop();
    }
}

void Runtime::Write(std::string_view kind, std::string_view detail) {
    transcript_.Write(time.unscaled, kind, detail);
}

void Runtime::Note(std::string_view line, LogLevel level) {
    if (!log_) return;
    // Wall time and level from the logger; the game clock beside them ties a line to the
    // transcript's.
    const auto lv = level == LogLevel::error  ? spdlog::level::err
                    : level == LogLevel::warn ? spdlog::level::warn
                                              : spdlog::level::info;
    log_->log(lv, "t={} {}", Fixed3(time.unscaled), line);
}

void Runtime::Log(std::string_view line, LogLevel level) {
    Note(line, level);
    Write("log", line);
}

void Runtime::OnShowHide(GameObject& go, bool shown) { Write(shown ? "show" : "hide", go.Path()); }

void Runtime::Frame(double dt) {
    if (dt < 0) dt = cfg_.frameStep;
    inFrame_ = true;
    if (cfg_.lockstepWeb) {
        // Made here, not at the first request, so a request of the first frame's Starts counts too.
        WebClient& client = web();
        if (client.inFlight() > 0)
            client.WaitForAllAnswers(std::chrono::milliseconds(cfg_.web.timeoutMs + 1000));
        client.FrameStarts();
    }
    // What became live since the last frame (a new scene, objects shown between frames) starts at
    // the time it came in, so its waits count from then: a scene loaded at t that waits 5 s
    // moves on at t + 5, not a frame later.
    world_->RunStarts();
    time.frame++;
    time.unscaledDelta = float(dt);
    time.unscaled += dt;
    time.delta = float(dt * time.scale);
    time.scaled += dt * time.scale;
    // Smoothed over roughly the last ten frames.
    time.smooth = time.frame == 1 ? time.delta : time.smooth + (time.delta - time.smooth) * 0.2f;

    keys_ = std::move(nextKeys_);
    nextKeys_.clear();
    for (size_t i = 0; i < inputPolls_.size(); ++i) inputPolls_[i]();
    prefs_->Poll();  // the store's lines of failed and recovered saving
    DrainQueue();
    world_->RunStarts();
    world_->RunUpdates();
    physics_->Step(time.delta);
    world_->RunTimers();
    world_->FlushDestroyed();
    ScenesStep();
    keys_.clear();
    inFrame_ = false;
}

void Runtime::Post(std::function<void()> work) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(work));
}

WebClient& Runtime::web() {
    if (!web_)
        web_ = std::make_unique<WebClient>(
            cfg_.web, "Wavestrike/" + cfg_.version, [this](std::function<void()> w) { Post(std::move(w)); },
            [this] { return reachability != Device::Reachability::NotReachable; });
    return *web_;
}

void Runtime::DrainQueue() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(queueMutex_);
        work.swap(queue_);
    }
    for (auto& w : work) w();
}

void Runtime::LoadScene(int index) {
    if (!content_ || index < 0 || index >= int(content_->scenes().size())) {
        Log("Scene " + std::to_string(index) + " is not in the build");
        return;
    }
    if (inFrame_ || holdLoads_)
        pendingLoad_ = index;
    else
        SwapTo(index);
}

void Runtime::HoldLoads(bool hold) {
    holdLoads_ = hold;
    if (!hold && !inFrame_ && pendingLoad_ >= 0) {
        asyncLoads_.clear();
        SwapTo(std::exchange(pendingLoad_, -1));
    }
}

std::shared_ptr<AsyncLoad> Runtime::LoadSceneAsync(int index) {
    auto op = std::make_shared<AsyncLoad>();
    if (!content_ || index < 0 || index >= int(content_->scenes().size())) {
        Log("Scene " + std::to_string(index) + " is not in the build");
        op->failed_ = true;
        return op;
    }
    op->scene_ = content_->scenes()[index];
    asyncLoads_.push_back({index, op});
    return op;
}

void Runtime::ScenesStep() {
    if (pendingLoad_ >= 0) {
        int index = std::exchange(pendingLoad_, -1);
        asyncLoads_.clear();
        SwapTo(index);
        return;
    }
    // The data was read and checked at start, so a load is ready one frame after it was asked for.
    for (size_t i = 0; i < asyncLoads_.size(); ++i) {
        auto [index, op] = asyncLoads_[i];
        if (!op->ready_) {
            op->ready_ = true;
            op->progress_ = 0.9f;
            continue;
        }
        if (op->allowSceneActivation) {
            asyncLoads_.clear();
            op->progress_ = 1.0f;
            op->done_ = true;
            SwapTo(index);
            return;
        }
    }
}

void Runtime::SwapTo(int index) {
    FlushStores();
    // Read before the old scene goes: a file that does not parse leaves the scene as it was.
    const JsonDoc& doc = content_->Scene(index);
    world_->ClearScene();
    std::vector<GameObject*> roots = SceneBuilder::BuildScene(*world_, doc, content_->SceneFile(index));
    activeIndex_ = index;
    activeName_ = content_->scenes()[index];
    Write("scene", activeName_ + " " + std::to_string(index));
    for (GameObject* r : roots) world_->Activate(*r);
}

GameObject* Runtime::Instantiate(std::string_view asset, Vec3 pos, Quat rot) {
    const JsonDoc* doc = content_ ? content_->Asset(asset) : nullptr;
    if (!doc) {
        Log("Instantiate: no asset named \"" + std::string(asset) + "\"");
        return nullptr;
    }
    GameObject* go = SceneBuilder::BuildAsset(*world_, *doc, content_->AssetFile(asset));
    go->transform().SetPositionAndRotation(pos, rot);
    Write("create", std::string(asset) + " " + Fixed3(pos.x) + " " + Fixed3(pos.y) + " " + Fixed3(pos.z));
    world_->Activate(*go);
    return go;
}

void Runtime::OpenURL(std::string_view url) {
    openedUrls.emplace_back(url);
    Write("url", url);
}

void Runtime::Quit() {
    if (quit_) return;
    quit_ = true;
    Write("quit", "");
    FlushStores();
}

void Runtime::PlayOneShot(std::string_view label, std::string_view clip, float volume) {
    std::string d(label);
    if (EffectsVolume() <= 0) d += " muted";
    Write("cue", d);
    if (oneShotPlayed && !clip.empty()) oneShotPlayed(clip, volume);
}

}  // namespace ws::engine
