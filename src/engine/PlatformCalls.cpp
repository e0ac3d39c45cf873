// The free functions of platform/ (finding and creating objects, scenes, time, input, device,
// audio, random, log, store, transcript notes, the main-loop queue), served by the current Runtime.
#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "platform/Audio.h"
#include "platform/Debug.h"
#include "platform/Device.h"
#include "platform/Input.h"
#include "platform/KitState.h"
#include "platform/MainLoop.h"
#include "platform/PrefsStore.h"
#include "platform/Random.h"
#include "platform/SceneObjects.h"
#include "platform/Scenes.h"
#include "platform/Time.h"
#include "platform/TranscriptNote.h"

namespace ws {

using engine::Runtime;

// Runtime::Current() dereferences its pointer unchecked, so a caller needs a live Runtime; ClassIs
// asks Exists() first.
static Runtime& RT() { return Runtime::Current(); }
static engine::World& W() { return RT().world(); }

// ---- objects ------------------------------------------------------------------------------------

const std::vector<Component*>& detail::AllComponents() { return W().AllComponents(); }

const std::vector<const std::vector<Component*>*>& detail::ComponentsOfType(std::type_index type,
                                                                            TypeTest isA) {
    return W().ComponentsOfType(type, isA);
}

uint64_t detail::CreationOrder(const Component& c) { return engine::World::CreationOrder(c); }

bool detail::ClassIs(const Component& c, const std::type_info& type, TypeTest isA) {
    // Without a world (its own teardown) there is nothing kept to read: the test decides.
    engine::World* w = Runtime::Exists() ? RT().worldIfAny() : nullptr;
    // Resetting the runtime's world pointer nulls it before the world is deleted, so components
    // going down with the world land on isA here.
    return w ? w->ClassIs(c, type, isA) : isA(&c);
}

GameObject* FindWithTag(std::string_view tag) {
    // The first match in the world's object order wins; one that is not active in the hierarchy is
    // passed over, not returned as a fallback.
    for (auto& o : W().Objects())
        if (o->tag() == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* FindObject(std::string_view nameOrPath, bool includeHidden) {
    return W().FindObject(nameOrPath, includeHidden);
}

std::vector<GameObject*> FindObjects(std::string_view nameOrPath, bool includeHidden) {
    return W().FindObjects(nameOrPath, includeHidden);
}

GameObject* CreateObject(std::string name) { return W().NewObject(std::move(name), nullptr); }

GameObject* Instantiate(std::string_view asset, Vec3 position, Quat rotation) {
    return RT().Instantiate(asset, position, rotation);
}

void Destroy(GameObject* object, float delay) {
    if (object) W().DestroyLater(*object, delay);
}
void Destroy(Component* c) {
    if (c) W().Destroy(*c);
}
void DontDestroyOnLoad(GameObject* object) {
    if (object) W().KeepAcrossScenes(*object);
}

// ---- scenes ------------------------------------------------------------------------------------

namespace Scenes {
// Without content every name counts as unknown: it is logged and the current scene stays. A known
// scene replaces the current one at once between frames; during a frame or while loads are held it
// waits, and a later request overwrites the waiting one.
void Load(std::string_view name) {
    int i = RT().content() ? RT().content()->IndexOf(name) : -1;
    if (i < 0) {
        RT().Log("Scene \"" + std::string(name) + "\" is not in the build");
        return;
    }
    RT().LoadScene(i);
}
void Load(int index) { RT().LoadScene(index); }
std::shared_ptr<AsyncLoad> LoadAsync(std::string_view name) {
    int i = RT().content() ? RT().content()->IndexOf(name) : -1;
    // An unknown name goes on as -1, which LoadSceneAsync logs and answers with an operation
    // marked failed, so the caller gets an object, not null.
    return RT().LoadSceneAsync(i);
}
std::string ActiveName() { return RT().activeScene(); }
// -1 until the first scene has been swapped in.
int ActiveIndex() { return RT().activeIndex(); }
int Count() { return RT().content() ? int(RT().content()->scenes().size()) : 0; }
}  // namespace Scenes

// ---- time, input, device, audio, random, log, queue ---------------------------------------------

namespace Time {
float deltaTime() { return RT().time.delta; }
float unscaledDeltaTime() { return RT().time.unscaledDelta; }
float smoothDeltaTime() { return RT().time.smooth; }
double time() { return RT().time.scaled; }
double unscaledTime() { return RT().time.unscaled; }
long frameCount() { return RT().time.frame; }
float timeScale() { return RT().time.scale; }
void SetTimeScale(float s) {
    const float before = RT().time.scale;
    // Negative values and NaN fail the comparison and become 0. Frame() reads the scale as it
    // advances the clock, so a change made in an Update shows in the next frame's delta.
    RT().time.scale = s > 0 ? s : 0;
    // The game pauses with a time scale of 0: a moment the player may leave the game.
    if (before > 0 && RT().time.scale == 0) RT().FlushStores();
}
}  // namespace Time

// True for one frame per press: PressKey collects keys for the next frame, and Frame() clears them
// at its end.
bool Input::GetKeyDown(Key k) { return RT().KeyDown(k); }
Input::Scheme Input::CurrentScheme() { return RT().inputScheme; }

namespace Device {
std::string PackageId() { return RT().config().packageId; }
std::string Version() { return RT().config().version; }
void OpenURL(std::string_view url) { RT().OpenURL(url); }
void Quit() { RT().Quit(); }
void SetSleepTimeout(int s) { RT().sleepTimeout = s; }
int SleepTimeout() { return RT().sleepTimeout; }
Reachability InternetReachability() { return RT().reachability; }
bool Fullscreen() { return RT().fullscreen; }
bool OffersFirstRunTutorial() { return RT().config().firstRunTutorial; }
void SetFullscreen(bool on) { RT().fullscreen = on; }
}  // namespace Device

namespace Audio {
void PlayOneShot(const AudioClip& clip, float volume, std::string_view label) {
    // The label names the cue in the transcript, while the clip's name goes to the sound listener;
    // an empty label falls back to the clip's name.
    RT().PlayOneShot(label.empty() ? std::string_view(clip.name) : label, clip.name, volume);
}
bool paused() { return RT().audioPaused; }
void SetPaused(bool p) { RT().audioPaused = p; }
float volume() { return RT().audioVolume; }
void SetVolume(float v) { RT().audioVolume = std::clamp(v, 0.0f, 1.0f); }
Mix mix() { return RT().audioMix; }
void SetMix(Mix m) {
    // std::clamp would let NaN through, so a share that is not finite becomes full volume.
    auto c = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
    RT().audioMix = {c(m.master), c(m.music), c(m.effects)};
}
}  // namespace Audio

namespace Random {
int Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widened to 64 bits because hi - lo can overflow an int. hi itself is never returned: for
    // Range(3, 6) the span is 3, and a draw of 10 gives 3 + 10 % 3 = 4. An empty range returns
    // above without using up a draw.
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    return int(int64_t(lo) + int64_t(RT().rng()() % span));
}
// Takes one draw even when lo equals hi, unlike the integer form, so swapping one for the other
// shifts a seeded run's later numbers.
float Range(float lo, float hi) { return lo + (hi - lo) * value(); }
// Keeps the draw's top 53 bits, as many as a double holds exactly, and scales them by 2^-53: a
// draw of 2^63 becomes 2^52, then 0.5.
float value() { return float(double(RT().rng()() >> 11) * (1.0 / 9007199254740992.0)); }
}  // namespace Random

void Debug::Log(std::string_view line) { RT().Log(line); }

PrefsStore& Prefs() { return RT().prefs(); }

void Transcript::Note(std::string_view kind, std::string_view detail) { RT().Write(kind, detail); }

// Callable from other threads, as the queue is locked. Work posted by running work waits for the
// next frame, since the drain swaps the whole queue out first.
void MainLoop::Post(std::function<void()> work) { RT().Post(std::move(work)); }
void MainLoop::AddInputPoll(std::function<void()> poll) { RT().AddInputPoll(std::move(poll)); }
// Returns a reference into the runtime's map, an empty pointer on first use, for the kit to fill
// in place.
std::shared_ptr<void>& KitSlot(std::type_index kit) { return RT().KitSlot(kit); }

}  // namespace ws
