#pragma once
// The game's rules inside the player's damage handler: the warning hit sound in a few health
// bands, and the one level failure when the player goes down.
namespace ws {

class GameObject;
class PlayerCharacter;

class PlayerDamageHook {
public:
    // Whether a hit arriving at this health plays the hit sound (strictly inside a band).
    static bool InHitSoundBand(float health);
    // Before the kit applies the hit.
    static void BeforeDamage(PlayerCharacter& player, float damage, GameObject* attacker, bool melee);
    // After the kit applied the hit: the first fatal one fails the level and sends "Die".
    static void AfterDamage(PlayerCharacter& player, float damage, GameObject* attacker, bool melee);
};

}  // namespace ws
