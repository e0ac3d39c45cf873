// The sound source component of platform/Audio.h.
#include "platform/Audio.h"
#include "platform/Registry.h"

namespace ws {

void AudioSource::Awake() {
    if (playOnAwake) Play();
}
// An empty clip leaves the source not playing, even if it was playing before.
void AudioSource::Play() { playing_ = !clip.empty(); }
void AudioSource::Stop() { playing_ = false; }
// The two volumes multiply: 0.5 asked of a source at 0.8 plays at 0.4. The source's own playing
// state does not change.
void AudioSource::PlayOneShot(const AudioClip& c, float vol) { Audio::PlayOneShot(c, vol * volume, c.name); }

WS_REGISTER(AudioSource, Component) {
    c.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop);
}

}  // namespace ws
