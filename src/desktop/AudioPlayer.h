#pragma once
// The game's sound on SDL2_mixer: every one-shot the runtime plays (the cue player's cues, shots,
// pain, pickups) as an overlapping clip; every playing looping source (music, ambience, a zombie's
// groan) as a channel of its own, heard from where its object stands when it is spatial; the
// global pause and volume the game sets (the menu's sound switch, the end panels' silence) over
// everything, and under it the player's mix (Audio::Mix): master over all, music on the looping
// sources heard the same everywhere, effects on the one-shots and the sources heard from a place. Clips are
// content/audio/NAME.ogg or NAME.wav, loaded on first use.
//
// Only the window opens an audio device; headless runs never create this, and the transcript's
// `cue` lines are written by the runtime either way.
#include <SDL_mixer.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/Math.h"

namespace ws {
class AudioSource;
class Transform;
namespace engine {
class Runtime;
}
}  // namespace ws

namespace ws::desktop {

class AudioPlayer {
public:
    AudioPlayer() = default;
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;
    ~AudioPlayer();

    // Opens the default output device; false with the reason when there is none (the game then
    // plays on in silence).
    bool Open(std::filesystem::path audioDir, std::string& error);
    bool open() const { return open_; }

    // Once a frame: follows the looping sources, the global pause and volume, and where the
    // listener (the camera) stands.
    void Frame(engine::Runtime& rt, const Transform* listener);

    // Plays a clip once, over whatever plays (the runtime's one-shots, the front-end's own
    // footsteps and enemies' voices); `from`, when given, is where it sounds.
    void Play(std::string_view clip, float volume, const Vec3* from = nullptr);

    int playingLoops() const { return int(loops_.size()); }

private:
    Mix_Chunk* Clip(std::string_view name);
    void Place(int channel, Vec3 at) const;
    static int MasterVolume(const engine::Runtime& rt);

    bool open_ = false;
    const engine::Runtime* rt_ = nullptr;  // whose pause and volume rule
    std::filesystem::path dir_;
    std::map<std::string, Mix_Chunk*, std::less<>> chunks_;  // null: no such clip (asked once)
    struct Loop {
        int channel;
        std::string clip;
        bool seen;
    };
    std::map<const AudioSource*, Loop> loops_;
    Vec3 listenerPos_, listenerRight_{1, 0, 0}, listenerForward_{0, 0, 1};
};

}  // namespace ws::desktop
