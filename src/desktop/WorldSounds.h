#pragma once
// The sounds of the world that no game code asks for: the player's footsteps on the mode's
// ground, and the enemies' voices (a soldier's call when he first sees the player and his shots
// while he fights, a zombie's strike when it reaches the player), heard from where they stand.
// The clips are the scene's Environment's.
#include <unordered_map>

#include "desktop/AudioPlayer.h"
#include "platform/Math.h"

namespace ws::engine {
class Runtime;
}

namespace ws::desktop {

class WorldSounds {
public:
    void Frame(engine::Runtime& rt, AudioPlayer& audio);

private:
    struct Enemy {
        bool engaged = false;
        double nextAttack = 0;
        bool seen = false;
    };
    std::unordered_map<uint64_t, Enemy> enemies_;
    Vec3 lastPlayer_;
    bool havePlayer_ = false;
    float walked_ = 0;
    int step_ = 0;
};

}  // namespace ws::desktop
