#pragma once
// The one cue player of the game. It holds every cue clip and lives for the whole run; the cue
// player of the scene that started last serves all cues from then on.
//
// Callers play a cue through the helpers, which do nothing (and write a debug line) while no cue
// player is registered:
//   SoundCall::Play(&SoundCall::StartSound);
//   SoundCall::PlayFirst(&SoundCall::ClickSound);
//   SoundCall::PlayRandom(&SoundCall::EnemyDown);
// Each cue goes out as an overlapping one-shot labelled with its field name ("cue StartSound").
#include <string>
#include <string_view>
#include <vector>

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Object.h"

namespace ws {

class SoundCall : public Component {
public:
    using Clip = AudioClip SoundCall::*;
    using ClipList = std::vector<AudioClip> SoundCall::*;

    static inline Ref<SoundCall> instance;

    Ref<AudioSource> audios;
    AudioClip SlideSound;
    AudioClip BackSound;
    AudioClip StartSound;
    AudioClip WinSound;
    AudioClip LoseSound;
    AudioClip ErrorSound;
    AudioClip UnlockSound;
    AudioClip PauseSound;
    AudioClip HitSound;
    AudioClip GoodJobTeam;
    std::vector<AudioClip> NextSound;   // only the first clip is played
    std::vector<AudioClip> ClickSound;  // only the first clip is played
    std::vector<AudioClip> EnemyDown;   // one at random per kill cue

    void Start() override;

    // Plays the clip once, at full volume, over whatever else plays. A clip taken from one of this
    // player's fields is labelled with that field's name.
    void PlaySound(const AudioClip& clip);

    // A cue by its field name (scene buttons, scenarios): the cues are the registered fields of
    // kind clip or list of clips. A clip field plays its clip, a list its first clip (EnemyDown:
    // a random one). Unknown names write a debug line.
    void PlayCue(std::string cueName);

    static void Play(Clip cue);
    static void PlayFirst(ClipList cues);
    static void PlayRandom(ClipList cues);

    // The name of the registered cue field that holds this clip (by identity first, then by
    // value); empty when the clip is none of them.
    std::string_view CueName(const AudioClip& clip) const;
};

}  // namespace ws
