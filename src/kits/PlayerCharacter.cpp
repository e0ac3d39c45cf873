/*
 * Runs the player's walking, hit points and death. Each frame the readInput hook fills input and
 * Update turns it into a step over the ground. Damage and healing change hitPoints, then refresh
 * the health text and write a transcript line. Death sets dead and restarting, and from then on
 * Update clears the input, which also stops LookControl from turning the view.
 */
#include <algorithm>
#include <cmath>

#include "platform/Audio.h"
#include "platform/CharacterKit.h"
#include "platform/NumberText.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/Time.h"
#include "platform/TranscriptNote.h"
#include "platform/Widgets.h"

namespace ws {

void PlayerCharacter::Awake() {
    hitPoints = std::min(hitPoints, maximumHitPoints);
    UpdateHealthText();
}

GameObject* PlayerCharacter::camera() {
    if (!mainCamera) mainCamera = FindWithTag("MainCamera");
    return mainCamera.get();
}

void PlayerCharacter::UpdateHealthText() {
    // Rounded up, so 0.4 hit points show as 1 rather than 0, and a negative value shows as 0.
    if (Text* t = healthText.get())
        t->text = std::to_string(static_cast<int>(std::ceil(std::max(hitPoints, 0.0f))));
}

void PlayerCharacter::Update() {
    auto& hooks = CharacterKitHooks::Get();
    if (hooks.readInput) hooks.readInput(*this);
    if (restarting) {
        // The hook has just run and may have filled the input again, so it is cleared on every
        // frame of a restart.
        input = {};
        return;
    }
    // Walk on the ground plane along the body's own facing.
    float dt = Time::deltaTime();
    Transform& t = transform();
    Vec3 fwd = t.forward(), right = t.right();
    // Flattened before normalizing, so a tilted body still walks at full speed and does not leave
    // its height.
    fwd.y = right.y = 0;
    Vec3 step = (fwd.Normalized() * std::clamp(input.moveY, -1.0f, 1.0f) +
                 right.Normalized() * std::clamp(input.moveX, -1.0f, 1.0f)) *
                (walkSpeed * dt);
    if (step.SqrLength() > 0) t.SetPosition(t.position() + step);
}

void PlayerCharacter::ApplyDamage(float damage, GameObject* attacker, bool melee) {
    // Down means below 1, not 0, and the death test further on uses the same limit: a player left
    // with 0.5 takes no more hits.
    if (hitPoints < 1) return;  // already down: nothing of the hit is applied
    auto& hooks = CharacterKitHooks::Get();
    if (hooks.playerBeforeDamage) hooks.playerBeforeDamage(*this, damage, attacker, melee);

    // Being invulnerable spares only the hit points. The attacker's position, the sound, the
    // transcript line and the hooks still follow.
    if (!invulnerable) hitPoints = std::max(0.0f, hitPoints - damage);
    if (attacker && attacker != &gameObject()) {
        lastAttackerPos = attacker->transform().position();
        lastDamageTime = Time::time();
    }
    if (!painSound.empty() && damage > 0) Audio::PlayOneShot(painSound, 1.0f, painSound.name);
    UpdateHealthText();
    Transcript::Note("player-health", FormatFloat(hitPoints));

    // A playerAfterDamage hook takes over the decision about death; the kit's own test runs only
    // when there is none.
    if (hooks.playerAfterDamage)
        hooks.playerAfterDamage(*this, damage, attacker, melee);
    else if (hitPoints < 1 && !dead) {
        dead = true;
        gameObject().SendMessage("Die");
    }
}

void PlayerCharacter::HealPlayer(float amount) {
    if (dead || amount <= 0) return;
    // Healing stops at the maximum: 90 plus 25 with a maximum of 100 gives 100.
    hitPoints = std::min(maximumHitPoints, hitPoints + amount);
    UpdateHealthText();
    Transcript::Note("player-health", FormatFloat(hitPoints));
}

void PlayerCharacter::Die() {
    // Tests restarting and not dead, because ApplyDamage sets dead before it sends Die; a test of
    // dead would skip everything below.
    if (restarting) return;
    dead = true;
    restarting = true;
    input = {};
    if (!dieSound.empty()) Audio::PlayOneShot(dieSound, 1.0f, dieSound.name);
    // The view sinks to the ground and the weapon is put away; the mission ends the rest.
    if (auto* wm = gameObject().GetComponent<WeaponManager>()) {
        if (Weapon* w = wm->current()) w->gameObject().SetActive(false);
        wm->heldFireFrames = 0;
        wm->SetEnabled(false);
    }
    if (GameObject* cam = camera()) {
        Vec3 p = cam->transform().localPosition();
        // The camera is only ever lowered: a local height of 1.7 becomes 0.3, while 0.2 stays.
        cam->transform().SetLocalPosition({p.x, std::min(p.y, 0.3f), p.z});
    }
}

WS_REGISTER(PlayerCharacter, Component) {
    c.Field("hitPoints", &PlayerCharacter::hitPoints)
        .Field("maximumHitPoints", &PlayerCharacter::maximumHitPoints)
        .Field("invulnerable", &PlayerCharacter::invulnerable)
        .Field("dead", &PlayerCharacter::dead)
        .Field("restarting", &PlayerCharacter::restarting)
        .Field("healthText", &PlayerCharacter::healthText)
        .Field("painSound", &PlayerCharacter::painSound)
        .Field("dieSound", &PlayerCharacter::dieSound)
        .Field("mainCamera", &PlayerCharacter::mainCamera)
        .Field("walkSpeed", &PlayerCharacter::walkSpeed)
        .Field("lastAttackerPos", &PlayerCharacter::lastAttackerPos)
        .Op("Die", &PlayerCharacter::Die)
        .Op("HealPlayer", &PlayerCharacter::HealPlayer);
}

}  // namespace ws
