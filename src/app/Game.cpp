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
#include "platform/CharacterKit.h"
#include "platform/SquadKit.h"

namespace ws::app {

namespace {

// The character kit reads the player's input record each frame.
void ReadInput(PlayerCharacter& player) {
    const InputControl* ic = player.gameObject().GetComponent<InputControl>();
    if (!ic) return;
    CharacterInput& in = player.input;
    in.moveX = ic->moveX;
    in.moveY = ic->moveY;
    in.lookX = ic->lookX;
    in.lookY = ic->lookY;
    in.fireHold = ic->fireHold;
    in.firePress = ic->firePress;
    in.zoomHold = ic->zoomHold;
    in.reloadPress = ic->reloadPress;
    in.jumpPress = ic->jumpPress;
    in.selectNextPress = ic->selectNextPress;
    in.selectPrevPress = ic->selectPrevPress;
    const bool slots[10] = {ic->selectWeap0Press, ic->selectWeap1Press, ic->selectWeap2Press,
                            ic->selectWeap3Press, ic->selectWeap4Press, ic->selectWeap5Press,
                            ic->selectWeap6Press, ic->selectWeap7Press, ic->selectWeap8Press,
                            ic->selectWeap9Press};
    in.selectWeapon = -1;
    for (int i = 1; i <= 10 && in.selectWeapon < 0; ++i)
        if (slots[i % 10]) in.selectWeapon = i % 10;
}

}  // namespace

void Game::Install() {
    auto& ch = CharacterKitHooks::Get();
    ch.playerBeforeDamage = &PlayerDamageHook::BeforeDamage;
    ch.playerAfterDamage = &PlayerDamageHook::AfterDamage;
    ch.readInput = &ReadInput;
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

void Game::Uninstall() {
    CharacterKitHooks::Get() = {};
    SquadKitHooks::Get() = {};
}

std::unique_ptr<engine::Runtime> Game::Start(const engine::RuntimeConfig& config) {
    return std::make_unique<engine::Runtime>(config);
}

void Game::Frame(engine::Runtime& rt, double realDelta) { rt.Frame(realDelta); }

void Game::Shutdown(std::unique_ptr<engine::Runtime>& rt) {
    rt.reset();
    Uninstall();
}

}  // namespace ws::app
