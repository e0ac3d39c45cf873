/*
 * Fills the two kits' hook tables with the game's static functions and wraps the start, frames and
 * end of a runtime. The kits call the game's rules through these pointers, so damage, death,
 * pickup and input rules apply only while the tables are filled. Start does not fill them itself,
 * so Install has to run before it if the first scene is to play by those rules.
 */
#include "app/Game.h"

#include "combat/HealthPickupHook.h"
#include "combat/InputControl.h"
#include "combat/LookSensitivityHook.h"
#include "combat/PlayerDamageHook.h"
#include "combat/SoldierDeathHook.h"
#include "combat/SoldierHeadshotHook.h"
#include "combat/ZombieBodyPartHook.h"
#include "combat/ZombieDamageHook.h"
#include "combat/ZombieHealthBar.h"
#include "game/GameSettings.h"
#include "platform/CharacterKit.h"
#include "platform/SquadKit.h"

namespace ws::app {

void Game::Install() {
    auto& ch = CharacterKitHooks::Get();
    ch.playerBeforeDamage = &PlayerDamageHook::BeforeDamage;
    ch.playerAfterDamage = &PlayerDamageHook::AfterDamage;
    ch.readInput = &InputControl::FeedCharacter;
    ch.lookStart = &LookSensitivityHook::Starting;
    ch.lookStarted = &LookSensitivityHook::Started;
    ch.enemyDying = &ZombieDamageHook::Dying;
    ch.enemyDamaged = &ZombieDamageHook::Damaged;
    ch.enemyActivated = &ZombieHealthBar::Activated;
    ch.enemyFrame = &ZombieHealthBar::Frame;
    ch.bodyPartPlayerHit = &ZombieBodyPartHook::PlayerHit;
    ch.pickupUsed = &HealthPickupHook::Used;

    auto& sq = SquadKitHooks::Get();
    sq.soldierDeathCheck = &SoldierDeathHook::DeathCheck;
    sq.hitBoxDamaged = &SoldierHeadshotHook::AfterHit;
}

// Assigning an empty table clears each hook in it, including one a test put there itself.
void Game::Uninstall() {
    CharacterKitHooks::Get() = {};
    SquadKitHooks::Get() = {};
}

std::unique_ptr<engine::Runtime> Game::Start(const engine::RuntimeConfig& config) {
    auto rt = std::make_unique<engine::Runtime>(config);
    // The player's settings from the last run: sound mix, look, screen, interface scale.
    GameSettings::Apply();
    return rt;
}

void Game::Frame(engine::Runtime& rt, double realDelta) { rt.Frame(realDelta); }

void Game::Shutdown(std::unique_ptr<engine::Runtime>& rt) {
    // The runtime ends while the hooks are still in place, and the caller's pointer is null
    // afterwards.
    rt.reset();
    Uninstall();
}

}  // namespace ws::app
