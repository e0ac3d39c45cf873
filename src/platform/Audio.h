#pragma once
// Sound: overlapping one-shots and looping sources, under one global pause and volume.
#include <string_view>

#include "platform/Assets.h"
#include "platform/Component.h"

namespace ws {

namespace Audio {
// Plays a clip once, over whatever else plays. `label` names the cue in the transcript.
void PlayOneShot(const AudioClip& clip, float volume, std::string_view label);
bool paused();
void SetPaused(bool paused);
float volume();  // 0..1
void SetVolume(float volume);
// The player's mix from the settings, under the global volume: everything, the looping sources
// (music, ambience) and the one-shots (cues, shots, voices). Each 0..1.
struct Mix {
    float master = 1, music = 1, effects = 1;
};
Mix mix();
void SetMix(Mix m);
}  // namespace Audio

// A sound source on a scene object (music, ambience).
class AudioSource : public Component {
public:
    AudioClip clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    // 0: heard the same everywhere (music, ambience); 1: from where its object stands.
    float spatialBlend = 0.0f;
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    void PlayOneShot(const AudioClip& c, float vol = 1.0f);

    void Awake() override;

private:
    bool playing_ = false;
};

}  // namespace ws
