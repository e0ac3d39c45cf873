/*
 * Health before the hit picks the sound; health after it decides the failure.
 */
#include "combat/PlayerDamageHook.h"

#include "flow/GamePlay.h"
#include "game/SoundCall.h"
#include "platform/CharacterKit.h"
#include "platform/SceneObjects.h"

namespace ws {

// Both ends are excluded: 65 plays the sound, 60 and 70 do not.
bool PlayerDamageHook::InHitSoundBand(float h) {
    static constexpr float bands[][2] = {{60, 70}, {20, 30}, {165, 180}, {110, 120}};
    for (auto& b : bands)
        if (h > b[0] && h < b[1]) return true;
    return false;
}

void PlayerDamageHook::BeforeDamage(PlayerCharacter& player, float, GameObject*, bool) {
    if (InHitSoundBand(player.hitPoints)) SoundCall::Play(&SoundCall::HitSound);
}

void PlayerDamageHook::AfterDamage(PlayerCharacter& player, float, GameObject*, bool) {
    // Anything under 1 is fatal, so 0.5 counts as down.
    if (player.hitPoints >= 1 || player.dead) return;
    // Set before the calls below, so later hits return above.
    player.dead = true;
    if (GamePlay* game = FindObjectOfType<GamePlay>()) game->DelayLevelFailed();
    player.gameObject().SendMessage("Die");
}

}  // namespace ws
