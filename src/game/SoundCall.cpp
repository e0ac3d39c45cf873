#include "game/SoundCall.h"

#include <algorithm>

#include "platform/Debug.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {

namespace {
// The cues are the registered fields of kind clip or list of clips: a new cue is one field and
// its registration, nothing more.
struct Cue {
    std::string_view name;
    const AudioClip* clip = nullptr;               // a clip field
    const std::vector<AudioClip>* list = nullptr;  // a list-of-clips field
};

template <class F>
bool ForEachCue(const SoundCall& s, F&& visit) {
    const ClassInfo* cls = Registry::Get().Of(s);
    for (const ClassInfo* c = cls; c; c = c->Base())
        for (const FieldDesc& f : c->fields) {
            const void* at = f.addr(c->self(const_cast<SoundCall*>(&s)));
            Cue cue{f.name};
            if (f.type->kind == Kind::Clip)
                cue.clip = static_cast<const AudioClip*>(at);
            else if (f.type->kind == Kind::List && f.type->elem->kind == Kind::Clip)
                cue.list = static_cast<const std::vector<AudioClip>*>(at);
            else
                continue;
            if (visit(cue)) return true;
        }
    return false;
}

// The field name of a list of this player, for log lines.
std::string ListName(const SoundCall& s, SoundCall::ClipList list) {
    std::string name = "a list of cues";
    ForEachCue(s, [&](const Cue& c) {
        if (c.list != &(s.*list)) return false;
        name = c.name;
        return true;
    });
    return name;
}

SoundCall* Registered() {
    SoundCall* s = SoundCall::instance.get();
    if (!s) Debug::Log("SoundCall: no cue player, the cue is not played");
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
        instance = this;
        DontDestroyOnLoad(&gameObject());
        // A replaced cue player is never used again; drop it so kept copies do not pile up with
        // every scene that brings its own.
        if (previous) {
            if (!previous->gameObject().parent() && previous->gameObject().children().empty() &&
                AloneOnObject(*previous))
                Destroy(&previous->gameObject());
            else
                Destroy(previous);
        }
    }
    audios = gameObject().GetComponent<AudioSource>();
}

std::string_view SoundCall::CueName(const AudioClip& clip) const {
    std::string_view found;
    auto holds = [&](auto same) {
        return ForEachCue(*this, [&](const Cue& c) {
            bool hit = c.clip ? same(*c.clip) : std::any_of(c.list->begin(), c.list->end(), same);
            if (hit) found = c.name;
            return hit;
        });
    };
    // The clip itself first; then a copy of one of the clips: the first field that holds it.
    if (!holds([&](const AudioClip& c) { return &c == &clip; }))
        holds([&](const AudioClip& c) { return c == clip; });
    return found;
}

void SoundCall::PlaySound(const AudioClip& clip) {
    std::string_view label = CueName(clip);
    float volume = audios ? audios->volume : 1.0f;
    Audio::PlayOneShot(clip, volume, label.empty() ? std::string_view(clip.name) : label);
}

// The clips of a list field of cue player s, or null (with a log line) when there is nothing to play.
static const std::vector<AudioClip>* CuesToPlay(SoundCall* s, SoundCall::ClipList cues) {
    if (!s) return nullptr;
    auto& list = s->*cues;
    if (list.empty()) {
        Debug::Log("SoundCall: " + ListName(*s, cues) + " has no clips");
        return nullptr;
    }
    return &list;
}

void SoundCall::PlayCue(std::string cueName) {
    Cue cue;
    ForEachCue(*this, [&](const Cue& c) {
        if (c.name != cueName) return false;
        cue = c;
        return true;
    });
    if (cue.clip) return PlaySound(*cue.clip);
    if (!cue.list) {
        Debug::Log("SoundCall: no cue named " + cueName);
        return;
    }
    if (cue.list->empty()) {
        Debug::Log("SoundCall: " + cueName + " has no clips");
        return;
    }
    size_t i = cue.list == &EnemyDown ? size_t(Random::Range(0, int(cue.list->size()))) : 0;
    PlaySound((*cue.list)[i]);
}

void SoundCall::Play(Clip cue) {
    if (SoundCall* s = Registered()) s->PlaySound(s->*cue);
}

void SoundCall::PlayFirst(ClipList cues) {
    SoundCall* s = Registered();
    if (auto* list = CuesToPlay(s, cues)) s->PlaySound(list->front());
}

void SoundCall::PlayRandom(ClipList cues) {
    SoundCall* s = Registered();
    if (auto* list = CuesToPlay(s, cues)) s->PlaySound((*list)[size_t(Random::Range(0, int(list->size())))]);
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
