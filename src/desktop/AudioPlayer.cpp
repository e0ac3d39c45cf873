#include "desktop/AudioPlayer.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>

#include "engine/Runtime.h"
#include "platform/Audio.h"
#include "platform/Debug.h"
#include "platform/Object.h"

namespace ws::desktop {

namespace {
constexpr int kChannels = 48;

#ifndef __EMSCRIPTEN__
// ALSA reports every step of a failed device search on stderr (eight lines where there is no
// sound card); the game says in one line of its own that it plays silent. SDL loads ALSA by
// name; taking the same library first lets its error handler be set to one that says nothing.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilenceAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);  // kept: SDL uses the same one
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&QuietAlsa);
}
#else
void SilenceAlsa() {}
#endif
constexpr float kHearing = 60.0f;  // metres: a spatial sound fades out by this distance
}  // namespace

AudioPlayer::~AudioPlayer() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioPlayer::Open(std::filesystem::path audioDir, std::string& error) {
    dir_ = std::move(audioDir);
    SilenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    Mix_AllocateChannels(kChannels);
    open_ = true;
    return true;
}

Mix_Chunk* AudioPlayer::Clip(std::string_view name) {
    auto it = chunks_.find(name);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    // A clip name is scene data: only a plain file name inside the audio folder is looked up.
    bool plain =
        !name.empty() && name.find_first_of("/\\") == std::string_view::npos && name != "." && name != "..";
    if (plain)
        for (const char* ext : {".ogg", ".wav"}) {
            std::filesystem::path file = dir_ / (std::string(name) + ext);
            if (std::filesystem::exists(file)) {
                chunk = Mix_LoadWAV(file.string().c_str());
                if (!chunk) Debug::Log("audio: cannot load " + file.string() + ": " + Mix_GetError());
                break;
            }
        }
    if (!chunk) Debug::Log("audio: no clip \"" + std::string(name) + "\" in " + dir_.string());
    chunks_.emplace(std::string(name), chunk);
    return chunk;
}

int AudioPlayer::MasterVolume(const engine::Runtime& rt) {
    if (rt.audioPaused) return 0;
    return int(std::lround(std::clamp(rt.audioVolume * rt.audioMix.master, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void AudioPlayer::Place(int channel, Vec3 at) const {
    Vec3 d = at - listenerPos_;
    float dist = d.Length();
    // SDL_mixer's angle: 0 ahead, 90 to the right, clockwise.
    float angle = std::atan2(Vec3::Dot(d, listenerRight_), Vec3::Dot(d, listenerForward_)) * 57.29578f;
    int a = (int(std::lround(angle)) + 360) % 360;
    int distance = int(std::clamp(dist / kHearing * 255.0f, 0.0f, 255.0f));
    Mix_SetPosition(channel, Sint16(a), Uint8(distance));
}

void AudioPlayer::Play(std::string_view clip, float volume, const Vec3* from) {
    if (!open_ || !rt_) return;
    int master = MasterVolume(*rt_);
    Mix_MasterVolume(master);
    if (master == 0 || rt_->audioMix.effects <= 0) return;  // silenced: dropped, not queued for later
    Mix_Chunk* chunk = Clip(clip);
    if (!chunk) return;
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) return;  // every channel busy: this one is not heard
    Mix_Volume(channel,
               int(std::lround(std::clamp(volume * rt_->audioMix.effects, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (from)
        Place(channel, *from);
    else
        Mix_SetPosition(channel, 0, 0);
}

void AudioPlayer::Frame(engine::Runtime& rt, const Transform* listener) {
    if (!open_) return;
    rt_ = &rt;
    Mix_MasterVolume(MasterVolume(rt));
    if (listener) {
        listenerPos_ = listener->position();
        listenerRight_ = listener->right();
        listenerForward_ = listener->forward();
    }
    for (auto& [source, loop] : loops_) loop.seen = false;
    for (const auto& go : rt.world().Objects()) {
        if (go->destroyed() || !go->activeInHierarchy()) continue;
        auto* s = go->GetComponent<AudioSource>();
        if (!s || !s->enabled() || !s->loop || !s->isPlaying() || s->clip.empty()) continue;
        auto it = loops_.find(s);
        if (it != loops_.end() && it->second.clip != s->clip.name) {  // the slot now holds another source
            Mix_HaltChannel(it->second.channel);
            loops_.erase(it);
            it = loops_.end();
        }
        if (it == loops_.end()) {
            Mix_Chunk* chunk = Clip(s->clip.name);
            if (!chunk) continue;
            int channel = Mix_PlayChannel(-1, chunk, -1);
            if (channel < 0) continue;
            it = loops_.emplace(s, Loop{channel, s->clip.name, true}).first;
        }
        it->second.seen = true;
        // Sources heard from where they stand (a zombie's groan) are effects; the rest music.
        bool spatial = s->spatialBlend > 0.5f;
        float vol = std::clamp(s->volume * (spatial ? rt.audioMix.effects : rt.audioMix.music), 0.0f, 1.0f);
        if (spatial) {
            Place(it->second.channel, go->transform().position());
            // A far spatial source needs no channel's worth of volume.
            if ((go->transform().position() - listenerPos_).Length() > kHearing) vol = 0;
        }
        Mix_Volume(it->second.channel, int(std::lround(vol * MIX_MAX_VOLUME)));
    }
    for (auto it = loops_.begin(); it != loops_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        Mix_HaltChannel(it->second.channel);
        it = loops_.erase(it);
    }
}

}  // namespace ws::desktop
