/*
 * Plays sound cues through one shared player, reached by static calls or by a cue's name. Start
 * makes the newest component the shared instance and retires the previous one. Play, PlayFirst and
 * PlayRandom look that instance up, choose a clip and hand it to PlaySound, which labels it and
 * plays it at the audio source's volume. Two tables of member pointers tie names to fields and
 * serve both the lookup by name and the labelling.
 */
#include "combat/SoundCall.h"

#include <array>
#include <utility>

#include "platform/Debug.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {

namespace {
// A clip field missing from this table cannot be played by PlayCue and gets no cue label.
constexpr std::array<std::pair<const char*, SoundCall::Clip>, 10> kClips{{
    {"SlideSound", &SoundCall::SlideSound},
    {"BackSound", &SoundCall::BackSound},
    {"StartSound", &SoundCall::StartSound},
    {"WinSound", &SoundCall::WinSound},
    {"LoseSound", &SoundCall::LoseSound},
    {"ErrorSound", &SoundCall::ErrorSound},
    {"UnlockSound", &SoundCall::UnlockSound},
    {"PauseSound", &SoundCall::PauseSound},
    {"HitSound", &SoundCall::HitSound},
    {"GoodJobTeam", &SoundCall::GoodJobTeam},
}};
constexpr std::array<std::pair<const char*, SoundCall::ClipList>, 3> kLists{{
    {"NextSound", &SoundCall::NextSound},
    {"ClickSound", &SoundCall::ClickSound},
    {"EnemyDown", &SoundCall::EnemyDown},
}};

const char* ListName(SoundCall::ClipList list) {
    for (auto& [name, member] : kLists)
        if (member == list) return name;
    return "?";
}

// Callers must handle null: before the first Start there is no instance, and the request is only
// logged.
SoundCall* Registered(const char* what) {
    SoundCall* s = SoundCall::instance.get();
    if (!s) Debug::Log(std::string("SoundCall: no cue player for ") + what);
    return s;
}

// Whether the component is the last thing that matters on its object (only sound sources left).
bool AloneOnObject(const Component& c) {
    for (Component* other : c.gameObject().components())
        if (other != &c && !dynamic_cast<AudioSource*>(other)) return false;
    return true;
}
}  // namespace

void SoundCall::Start() {
    if (instance.get() != this) {
        SoundCall* previous = instance.get();
        // The shared pointer moves to the new player before the old one is destroyed, so callers
        // are not left with the one being removed.
        instance = this;
        DontDestroyOnLoad(&gameObject());
        // A replaced cue player is never used again; drop it so kept copies do not pile up with
        // every scene that brings its own.
        if (previous) {
            // The whole object goes only if it is a root, has no children and carries nothing but
            // sound sources besides the player. Otherwise just the component goes, sparing
            // whatever shares the object.
            if (!previous->gameObject().parent() && previous->gameObject().children().empty() &&
                AloneOnObject(*previous))
                Destroy(&previous->gameObject());
            else
                Destroy(previous);
        }
    }
    audios = gameObject().GetComponent<AudioSource>();
}

// Addresses are compared first because two fields may hold equal clips, and only the address tells
// which one was asked for. An empty result means no field holds the clip.
std::string_view SoundCall::CueName(const AudioClip& clip) const {
    for (auto& [name, member] : kClips)
        if (&(this->*member) == &clip) return name;
    for (auto& [name, member] : kLists)
        for (const AudioClip& c : this->*member)
            if (&c == &clip) return name;
    // A copy of one of the clips: the first field that holds it.
    for (auto& [name, member] : kClips)
        if (this->*member == clip) return name;
    for (auto& [name, member] : kLists)
        for (const AudioClip& c : this->*member)
            if (c == clip) return name;
    return {};
}

// Takes the clip by reference, so a field passed straight in keeps the address CueName looks for.
// Without an audio source the volume is 1.
void SoundCall::PlaySound(const AudioClip& clip) {
    std::string_view label = CueName(clip);
    float volume = audios ? audios->volume : 1.0f;
    Audio::PlayOneShot(clip, volume, label.empty() ? std::string_view(clip.name) : label);
}

// The clips of a list field of cue player s, or null (with a log line) when there is nothing to play.
static const std::vector<AudioClip>* CuesToPlay(SoundCall* s, SoundCall::ClipList cues, const char* name) {
    if (!s) return nullptr;
    auto& list = s->*cues;
    if (list.empty()) {
        Debug::Log(std::string("SoundCall: ") + name + " has no clips");
        return nullptr;
    }
    return &list;
}

void SoundCall::PlayCue(std::string cueName) {
    for (auto& [name, member] : kClips)
        if (cueName == name) return PlaySound(this->*member);
    for (auto& [name, member] : kLists) {
        if (cueName != name) continue;
        const auto* list = CuesToPlay(this, member, name);
        if (!list) return;
        // Indexing relies on the integer Range excluding its upper bound: three clips must give 0,
        // 1 or 2. Lists other than EnemyDown play their first clip.
        size_t i = member == &SoundCall::EnemyDown ? size_t(Random::Range(0, int(list->size()))) : 0;
        return PlaySound((*list)[i]);
    }
    Debug::Log("SoundCall: no cue named " + cueName);
}

void SoundCall::Play(Clip cue) {
    if (SoundCall* s = Registered("a cue")) s->PlaySound(s->*cue);
}

void SoundCall::PlayFirst(ClipList cues) {
    SoundCall* s = Registered(ListName(cues));
    // A null player is passed on as it is; CuesToPlay answers null for it, so s is not
    // dereferenced.
    if (auto* list = CuesToPlay(s, cues, ListName(cues))) s->PlaySound(list->front());
}

void SoundCall::PlayRandom(ClipList cues) {
    SoundCall* s = Registered(ListName(cues));
    if (auto* list = CuesToPlay(s, cues, ListName(cues)))
        s->PlaySound((*list)[size_t(Random::Range(0, int(list->size())))]);
}

WS_REGISTER(SoundCall, Component) {
    c.Static("instance", &SoundCall::instance)
        .Field("audios", &SoundCall::audios)
        .Field("SlideSound", &SoundCall::SlideSound)
        .Field("BackSound", &SoundCall::BackSound)
        .Field("StartSound", &SoundCall::StartSound)
        .Field("WinSound", &SoundCall::WinSound)
        .Field("LoseSound", &SoundCall::LoseSound)
        .Field("ErrorSound", &SoundCall::ErrorSound)
        .Field("UnlockSound", &SoundCall::UnlockSound)
        .Field("PauseSound", &SoundCall::PauseSound)
        .Field("HitSound", &SoundCall::HitSound)
        .Field("GoodJobTeam", &SoundCall::GoodJobTeam)
        .Field("NextSound", &SoundCall::NextSound)
        .Field("ClickSound", &SoundCall::ClickSound)
        .Field("EnemyDown", &SoundCall::EnemyDown)
        .Op("PlayCue", &SoundCall::PlayCue);
}

}  // namespace ws
