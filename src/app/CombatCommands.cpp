// Scenario commands for fights: hits on enemies and on the player delivered through the kits' own
// entry points, exactly as a weapon, a zombie or a trigger volume would deliver them.
//   hit NAME AMOUNT [part=head|body] [from=player|other] [distance=D] [explosion]
//   kill-active [part=head|body] [from=player|other]
//   hurt-player AMOUNT [from=NAME] · invulnerable on|off · touch NAME · leave NAME
//   fire [FRAMES] · aim NAME [part=head|body]
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/ScenarioDriver.h"
#include "app/ValueText.h"
#include "engine/PhysicsWorld.h"
#include "platform/CharacterKit.h"
#include "platform/SceneObjects.h"
#include "platform/SquadKit.h"

namespace ws::app {
namespace {

using Args = const std::vector<std::string>&;

// The defaults describe a hit with no options: a body shot by the player from 5 units away.
struct HitOptions {
    bool head = false;
    bool fromPlayer = true;
    float distance = 5;
    bool explosion = false;
};

// Reads the options from index `from` on. They come in any order, and when two set the same field
// the last wins, so part=head part=body is a body hit. With `allowRange` false, distance= and
// explosion end in the unknown-option error.
HitOptions ParseOptions(Args a, size_t from, bool allowRange) {
    HitOptions o;
    for (size_t i = from; i < a.size(); ++i) {
        const std::string& s = a[i];
        if (s == "part=head")
            o.head = true;
        else if (s == "part=body")
            o.head = false;
        else if (s == "from=player")
            o.fromPlayer = true;
        else if (s == "from=other")
            o.fromPlayer = false;
        else if (allowRange && s.rfind("distance=", 0) == 0) {
            // 9 is the length of "distance=", so distance=12.5 parses "12.5". Zero is allowed and
            // puts the shot's origin on the part itself.
            if (!ParseFloat(s.substr(9), o.distance) || o.distance < 0)
                ScenarioDriver::Bad("expected distance=UNITS, got \"" + s + "\"");
        } else if (allowRange && s == "explosion")
            o.explosion = true;
        else
            ScenarioDriver::Bad("unknown hit option \"" + s + "\"");
    }
    return o;
}

// Ignores case and matches anywhere in the name, so "HeadBox" and "forehead" both count. The
// lambda takes an unsigned char because std::tolower is undefined for negative char values.
bool NamedHead(const GameObject& g) {
    std::string n = g.name();
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return n.find("head") != std::string::npos;
}

PlayerCharacter* Player() { return FindObjectOfType<PlayerCharacter>(); }

// The zombie part a shot would strike: the head is the part with a head-shot sound.
EnemyBodyPart* PartOf(GameObject& enemy, bool head) {
    EnemyBodyPart* any = nullptr;
    for (EnemyBodyPart* p : enemy.GetComponentsInChildren<EnemyBodyPart>()) {
        bool isHead = !p->headShotSound.empty();
        if (isHead == head) return p;
        if (!any) any = p;
    }
    // A body request falls back to the first part, so an enemy whose parts all have a head-shot
    // sound can still be hit. A head request gets null instead, and the caller decides what that
    // means.
    return head ? nullptr : any;
}

// The soldier hit box a shot would strike: the head box carries `HeadShot` (until credited) or
// is named as a head.
SoldierHitBox* BoxOf(GameObject& soldier, bool head) {
    SoldierHitBox* named = nullptr;
    SoldierHitBox* any = nullptr;
    for (SoldierHitBox* b : soldier.GetComponentsInChildren<SoldierHitBox>()) {
        bool isHead = b->HeadShot || NamedHead(b->gameObject());
        // For a head request a flagged box wins at once, even after a box merely named as a head;
        // `named` is the answer only when the loop ends without a flagged one.
        if (head && b->HeadShot) return b;
        if (isHead == head && !named) named = b;
        if (!any) any = b;
    }
    return named ? named : (head ? nullptr : any);
}

void HitZombiePart(EnemyBodyPart& part, float amount, const HitOptions& o) {
    PlayerCharacter* player = Player();
    Vec3 at = part.transform().position();
    // The direction runs from the player to the part. When the two are within about 0.0001 units
    // (squared length 1e-8) there is no usable direction, so the forward vector stands in, as it
    // does without a player.
    Vec3 dir = player ? at - player->transform().position() : Vec3::Forward();
    dir = dir.SqrLength() > 1e-8f ? dir.Normalized() : Vec3::Forward();
    GameObject* attacker = o.fromPlayer && player ? &player->gameObject() : nullptr;
    // The origin lies `distance` units back along the shot, whatever the player's real distance:
    // player at z = 0, part at z = 20 and distance 5 give direction +z and origin z = 15.
    part.ApplyDamage(amount, dir, at - dir * o.distance, attacker, o.fromPlayer, o.explosion);
}

void Hit(const std::string& name, float amount, const HitOptions& o) {
    GameObject* target = FindObject(name);
    if (!target) ScenarioDriver::Fail("a shown object named " + name, "none");
    // Zombies are looked for first, so an object with both kinds in its children takes the zombie
    // path.
    if (target->GetComponentInChildren<EnemyCharacter>()) {
        EnemyBodyPart* part = PartOf(*target, o.head);
        if (!part)
            ScenarioDriver::Fail(std::string("a ") + (o.head ? "head" : "body") + " part on " + name, "none");
        HitZombiePart(*part, amount, o);
        return;
    }
    if (target->GetComponentInChildren<SoldierHealth>()) {
        SoldierHitBox* box = BoxOf(*target, o.head);
        if (!box)
            ScenarioDriver::Fail(std::string("a ") + (o.head ? "head" : "body") + " hit box on " + name,
                                 "none");
        // A soldier's box takes just the amount, so of the options only part= has an effect here.
        box->Damage(amount);
        return;
    }
    ScenarioDriver::Fail("a zombie or a soldier named " + name, "an object with neither");
}

// Hits the enemies found alive at the start once each, with an amount worked out from the health
// they have left.
void KillActive(const HitOptions& o) {
    // Collected first: a kill can bring the next enemy in.
    std::vector<Ref<EnemyCharacter>> zombies;
    for (EnemyCharacter* z : FindObjectsOfType<EnemyCharacter>())
        if (z->alive()) zombies.push_back(z);
    std::vector<Ref<SoldierHealth>> soldiers;
    for (SoldierHealth* s : FindObjectsOfType<SoldierHealth>())
        if (s->alive()) soldiers.push_back(s);

    for (auto& r : zombies) {
        // An earlier hit in this loop may have removed or killed this one, so the reference and
        // alive() are tested again before use.
        EnemyCharacter* z = r.get();
        if (!z || !z->alive()) continue;
        EnemyBodyPart* part = PartOf(z->gameObject(), o.head);
        if (!part)
            ScenarioDriver::Fail(std::string("a ") + (o.head ? "head" : "body") + " part on " + z->name(),
                                 "none");
        // Dividing by the multiplier allows for a part that scales the player's damage: 100 hit
        // points at multiplier 4 give 100 / 4 + 1 = 26, which scales to 104. The floor of 0.001
        // keeps a zero multiplier from dividing by zero. Hits not from the player are sent
        // undivided.
        float mult = o.fromPlayer ? std::max(part->damageMultiplier, 1e-3f) : 1.0f;
        HitZombiePart(*part, z->hitPoints / mult + 1, o);
    }
    for (auto& r : soldiers) {
        SoldierHealth* s = r.get();
        if (!s || !s->alive()) continue;
        SoldierHitBox* box = BoxOf(s->gameObject(), o.head);
        if (!box)
            ScenarioDriver::Fail(std::string("a ") + (o.head ? "head" : "body") + " hit box on " + s->name(),
                                 "none");
        // The same sum as for zombies, but the multiplier counts here whoever the hit is from: 60
        // health at 1.5 gives 41, which scales to 61.5.
        box->Damage(s->health / std::max(box->damageMultiplier, 1e-3f) + 1);
    }
}

// As physics reports a contact: every live component of both objects hears of the other.
void Contact(const std::string& name, bool enter) {
    PlayerCharacter* player = Player();
    if (!player) ScenarioDriver::Fail("a live player", "none");
    GameObject* trigger = FindObject(name);
    if (!trigger) ScenarioDriver::Fail("a shown object named " + name, "none");
    GameObject& body = player->gameObject();
    // Handlers run by the first call may destroy either object, so both are held as references and
    // tested before the second call.
    Ref<GameObject> keepTrigger = trigger, keepBody = &body;
    engine::PhysicsWorld::NotifyTrigger(*trigger, body, enter);
    if (keepBody && keepTrigger) engine::PhysicsWorld::NotifyTrigger(body, *trigger, enter);
}

void Aim(const std::string& name, const HitOptions& o) {
    GameObject* target = FindObject(name);
    if (!target) ScenarioDriver::Fail("a shown object named " + name, "none");
    // The object's own position is the fallback when no matching part or box is found; unlike in
    // Hit, that is no error here.
    Vec3 point = target->transform().position();
    if (EnemyBodyPart* p =
            target->GetComponentInChildren<EnemyCharacter>() ? PartOf(*target, o.head) : nullptr)
        point = p->transform().position();
    else if (SoldierHitBox* b =
                 target->GetComponentInChildren<SoldierHealth>() ? BoxOf(*target, o.head) : nullptr)
        point = b->transform().position();
    PlayerCharacter* player = Player();
    GameObject* cam = player ? player->camera() : FindWithTag("MainCamera");
    if (!cam) ScenarioDriver::Fail("a main camera", "none");
    if (auto* look = cam->GetComponent<LookControl>())
        look->AimAt(point);
    else
        cam->transform().LookAt(point);
}

// Initialising this constant runs the registrations, so no other code has to call in. The two
// numbers before each handler bound its argument count: `hit` takes a name, an amount and up to
// four options. Handlers index a[0] and a[1] on the strength of that minimum.
const bool registered = [] {
    ScenarioDriver::AddCommand("hit",
                               {2, 6, [](ScenarioDriver&, Args a) {
                                    float amount;
                                    if (!ParseFloat(a[1], amount))
                                        ScenarioDriver::Bad("expected an amount, got \"" + a[1] + "\"");
                                    Hit(a[0], amount, ParseOptions(a, 2, true));
                                }});
    ScenarioDriver::AddCommand(
        "kill-active", {0, 2, [](ScenarioDriver&, Args a) { KillActive(ParseOptions(a, 0, false)); }});
    ScenarioDriver::AddCommand("hurt-player",
                               {1, 2, [](ScenarioDriver&, Args a) {
                                    float amount;
                                    if (!ParseFloat(a[0], amount))
                                        ScenarioDriver::Bad("expected an amount, got \"" + a[0] + "\"");
                                    GameObject* from = nullptr;
                                    if (a.size() > 1) {
                                        if (a[1].rfind("from=", 0) != 0)
                                            ScenarioDriver::Bad("expected from=NAME, got \"" + a[1] + "\"");
                                        from = FindObject(a[1].substr(5), true);
                                        if (!from)
                                            ScenarioDriver::Fail("an object " + a[1].substr(5), "none");
                                    }
                                    PlayerCharacter* p = Player();
                                    if (!p) ScenarioDriver::Fail("a live player", "none");
                                    p->ApplyDamage(amount, from, false);
                                }});
    ScenarioDriver::AddCommand("invulnerable",
                               {1, 1, [](ScenarioDriver&, Args a) {
                                    // Strict because the assignment below treats every word but
                                    // "on" as off.
                                    if (a[0] != "on" && a[0] != "off")
                                        ScenarioDriver::Bad("expected on or off, got \"" + a[0] + "\"");
                                    PlayerCharacter* p = Player();
                                    if (!p) ScenarioDriver::Fail("a live player", "none");
                                    p->invulnerable = a[0] == "on";
                                }});
    ScenarioDriver::AddCommand("touch", {1, 1, [](ScenarioDriver&, Args a) { Contact(a[0], true); }});
    ScenarioDriver::AddCommand("leave", {1, 1, [](ScenarioDriver&, Args a) { Contact(a[0], false); }});
    ScenarioDriver::AddCommand("fire",
                               {0, 1, [](ScenarioDriver& d, Args a) {
                                    int frames = 1;
                                    if (!a.empty() && (!ParseInt(a[0], frames) || frames < 1))
                                        ScenarioDriver::Bad("expected a frame count, got \"" + a[0] + "\"");
                                    PlayerCharacter* p = Player();
                                    auto* wm = p ? p->gameObject().GetComponent<WeaponManager>() : nullptr;
                                    if (!wm)
                                        ScenarioDriver::Fail("a live player with a weapon manager", "none");
                                    // Set before the frames run, so that they see the trigger
                                    // held: `fire 10` asks for 10 held frames and then runs 10.
                                    wm->heldFireFrames = frames;
                                    d.RunFrames(frames);
                                }});
    ScenarioDriver::AddCommand("aim",
                               {1, 2, [](ScenarioDriver&, Args a) { Aim(a[0], ParseOptions(a, 1, false)); }});
    return true;
}();

}  // namespace
}  // namespace ws::app
