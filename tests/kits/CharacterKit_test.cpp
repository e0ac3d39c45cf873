// The character and weapon kit on its own terms: firing along the aim through physics, weapon
// choice, zombies walking in and striking, death without the game's hooks.
#include "../combat/CombatFixture.h"
#include "platform/Time.h"

namespace ws {
namespace {

class CharacterKitTest : public test::CombatTest {
protected:
    Weapon* GiveWeapon(PlayerCharacter* p, const std::string& name, float damage, bool owned = true) {
        GameObject* g = Child(p->camera(), name, {0.2f, -0.2f, 0.4f});
        auto* w = g->AddComponent<Weapon>();
        w->damage = damage;
        w->haveWeapon = owned;
        p->gameObject().GetComponent<WeaponManager>()->weaponOrder.push_back(w);
        return w;
    }
    WeaponManager* Manager(PlayerCharacter* p) { return p->gameObject().GetComponent<WeaponManager>(); }
};

TEST_F(CharacterKitTest, WeaponHitsWhatTheCameraAimsAtThroughItsDamagePath) {
    PlayerCharacter* p = MakePlayer();
    Weapon* gun = GiveWeapon(p, "Rifle", 10);
    gun->fireRate = 0.15f;
    EnemyCharacter* z = MakeZombie("Zombie", 500, {0, 0, 12});
    Frames(1);
    p->camera()->GetComponent<LookControl>()->AimAt(Part(z, "Head")->transform().position());
    Mark();
    Manager(p)->heldFireFrames = 30;  // half a second of fire
    Frames(30);
    // Shots at 0, 0.15, 0.30 and 0.45 s, each doubled by the head.
    EXPECT_EQ(Count("damage"), 4);
    EXPECT_FLOAT_EQ(z->hitPoints, 500 - 4 * 20);
    EXPECT_EQ(Cash(), 8);  // the player's hits pay through the body part

    Frames(20);  // the gun is ready again
    p->camera()->GetComponent<LookControl>()->AimAt(Part(z, "Torso")->transform().position());
    Mark();
    Manager(p)->heldFireFrames = 1;
    Frames(20);
    EXPECT_EQ(Count("damage"), 1);
    EXPECT_EQ(Count("damage", "Zombie 10 hp=410"), 1);

    // Aimed at the sky: the gun fires and nothing is hit.
    p->camera()->GetComponent<LookControl>()->AimAt({0, 50, 1});
    Mark();
    EXPECT_TRUE(gun->Fire(*p));
    EXPECT_EQ(Count("damage"), 0);
}

TEST_F(CharacterKitTest, WeaponsOutOfRangeOrBehindCoverMiss) {
    PlayerCharacter* p = MakePlayer();
    Weapon* gun = GiveWeapon(p, "Pistol", 10);
    gun->range = 8;
    EnemyCharacter* z = MakeZombie("Zombie", 100, {0, 0, 12});
    Frames(1);
    auto* look = p->camera()->GetComponent<LookControl>();
    look->AimAt(Part(z, "Torso")->transform().position());
    EXPECT_TRUE(gun->Fire(*p));
    EXPECT_FLOAT_EQ(z->hitPoints, 100);

    gun->range = 200;
    GameObject* wall = CreateObject("Wall");
    wall->transform().SetPosition({0, 1, 6});
    wall->AddComponent<BoxCollider>()->size = {4, 4, 0.3f};
    Frames(20);
    look->AimAt(Part(z, "Torso")->transform().position());
    EXPECT_TRUE(gun->Fire(*p));
    EXPECT_FLOAT_EQ(z->hitPoints, 100);
    EXPECT_EQ(Weapon::AimedObject(*p, 200), wall);
}

TEST_F(CharacterKitTest, ThePlayersShotsPassThroughAlliesButNotAnEnemySquad) {
    PlayerCharacter* p = MakePlayer();
    Weapon* gun = GiveWeapon(p, "Rifle", 10);
    auto* captain = p->gameObject().AddComponent<SquadLeader>();
    EnemyCharacter* z = MakeZombie("Zombie", 100, {0, 0, 12});
    auto body = [&](const char* name, SquadLeader* leader) {
        GameObject* g = CreateObject(name);
        g->transform().SetPosition({0, 0, 6});
        auto* c = g->AddComponent<CapsuleCollider>();
        c->radius = 1;
        c->height = 4;
        c->center = {0, 1.5f, 0};
        auto* f = g->AddComponent<SquadFollower>();
        f->leader = leader;
        f->SetEnabled(false);  // standing still in the line of fire
        return g;
    };
    GameObject* ally = body("Ally", captain);
    Frames(1);
    auto* look = p->camera()->GetComponent<LookControl>();
    look->AimAt(Part(z, "Torso")->transform().position());
    EXPECT_EQ(Weapon::AimedObject(*p, 200), &Part(z, "Torso")->gameObject());
    EXPECT_TRUE(gun->Fire(*p));
    EXPECT_FLOAT_EQ(z->hitPoints, 90);

    ally->SetActive(false);
    auto* other = MakeSoldier("Leader", 100, {30, 0, 30})->gameObject().AddComponent<SquadLeader>();
    GameObject* enemy = body("Follower", other);
    Frames(1);
    EXPECT_EQ(Weapon::AimedObject(*p, 200), enemy);
}

TEST_F(CharacterKitTest, StartsWithTheFirstWeaponAndSwitchesOnlyToOwnedOnes) {
    PlayerCharacter* p = MakePlayer();
    Weapon* a = GiveWeapon(p, "A", 10, false);
    Weapon* b = GiveWeapon(p, "B", 10, false);
    Weapon* c = GiveWeapon(p, "C", 10, true);
    Manager(p)->firstWeapon = 1;
    Frames(1);
    EXPECT_EQ(Manager(p)->current(), b);
    EXPECT_TRUE(b->gameObject().activeSelf());
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_FALSE(c->gameObject().activeSelf());

    p->input.selectNextPress = true;
    Manager(p)->Update();
    EXPECT_EQ(Manager(p)->current(), c);
    Manager(p)->Update();  // A is not owned: round to B, the starting weapon
    EXPECT_EQ(Manager(p)->current(), b);
    p->input = {};
    EXPECT_FALSE(Manager(p)->SelectWeapon(0));
    EXPECT_EQ(Manager(p)->current(), b);
}

TEST_F(CharacterKitTest, ZombieWalksToThePlayerAndStrikesAtItsInterval) {
    PlayerCharacter* p = MakePlayer();
    EnemyCharacter* z = MakeZombie("Zombie", 100, {0, 0, 10});
    auto* brain = z->gameObject().AddComponent<EnemyBehaviour>();
    brain->walkSpeed = 2;
    brain->attackRange = 1.5f;
    brain->attackDamage = 10;
    brain->attackInterval = 1;
    Frames(60);
    EXPECT_NEAR(z->transform().position().z, 8, 0.1);
    EXPECT_FLOAT_EQ(p->hitPoints, 200);
    Frames(4 * 60);  // arrives after about 4.25 s, strikes a second later
    EXPECT_NEAR(z->transform().position().z, 1.5f, 1e-3);
    EXPECT_FLOAT_EQ(p->hitPoints, 200);
    Frames(60);
    EXPECT_FLOAT_EQ(p->hitPoints, 190);
    Frames(60);
    EXPECT_FLOAT_EQ(p->hitPoints, 180);

    // A dead zombie stops, and its body goes after its corpse time.
    Part(z, "Torso")->ApplyDamage(500, {}, {}, nullptr, false, false);
    Frames(120);
    EXPECT_FLOAT_EQ(p->hitPoints, 180);
    Frames(4 * 60);
    EXPECT_FALSE(z->gameObject().activeSelf());
}

TEST_F(CharacterKitTest, WithoutTheGameHooksThePlayerStillDies) {
    app::Game::Uninstall();
    PlayerCharacter* p = MakePlayer();
    auto* gun = GiveWeapon(p, "Rifle", 10);
    Frames(1);
    p->hitPoints = 65;
    Mark();
    p->ApplyDamage(80, nullptr, false);
    EXPECT_EQ(Count("cue", "HitSound"), 0);
    EXPECT_TRUE(p->dead);
    EXPECT_TRUE(p->restarting);
    EXPECT_FALSE(gun->gameObject().activeSelf());
    // Restarting: input is ignored, nothing moves.
    Vec3 at = p->transform().position();
    p->input.moveY = 1;
    Frames(10);
    EXPECT_EQ(p->transform().position(), at);
}

TEST_F(CharacterKitTest, PlayerWalksAndLooksByTheInput) {
    Prefs().SetFloat("Sensitivity", 2);
    PlayerCharacter* p = MakePlayer();
    Frames(1);
    auto* look = p->camera()->GetComponent<LookControl>();
    p->input.moveY = 1;
    p->Update();  // no input mapping on this player: the record stays as set
    EXPECT_NEAR(p->transform().position().z, 4.0 / 60, 1e-4);
    p->input = {};
    p->input.lookX = 45;  // 90 degrees at sensitivity 2
    look->Update();
    Vec3 f = p->transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-4);
    p->input = {};
    p->input.lookY = 100;  // held to the pitch limit
    look->Update();
    EXPECT_FLOAT_EQ(look->pitch(), -60);
}

}  // namespace
}  // namespace ws
