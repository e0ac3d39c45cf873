#pragma once
// How a scene's world looks around its models: the sky, distance fog, the sun and the ambient
// light. One per scene (the first one found); the headless runtime only keeps the values.
// Colours are "#RRGGBB".
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace ws {

class Environment : public Component {
public:
    std::string skyColor = "#8ab4d8";
    std::string fogColor = "#a0b4c8";
    float fogStart = 30.0f;                  // metres from the eye where fog begins
    float fogEnd = 160.0f;                   // and where it hides everything
    Vec3 sunDirection{-0.4f, -1.0f, -0.3f};  // the way the light travels
    std::string sunColor = "#f2ecd8";
    std::string ambientColor = "#595966";
    // What the ground sounds like under the player's feet, one clip per step in turn.
    std::vector<AudioClip> footsteps;
    // The enemies' voices: when one first sees the player, and each attack (a soldier's shot, a
    // zombie's strike).
    AudioClip enemyAlert;
    AudioClip enemyAttack;
};

}  // namespace ws
