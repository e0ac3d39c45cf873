// The game's rules inside the character and squad kits: hit sounds, the one level failure, kill
// reports, head-shot and body-hit rewards, the zombie health bar, pickups and the look start.
#include <climits>

#include "CombatFixture.h"
#include "combat/PlayerDamageHook.h"
#include "combat/Spawner.h"
#include "combat/SpawnerZombie.h"
#include "flow/GamePlay.h"
#include "platform/TouchInput.h"

namespace ws {
namespace {

class CombatHooksTest : public test::CombatTest {
protected:
    // Gives the player tests a mission to fail; they check whether its delayed "FailedAd" call is
    // pending.
    GamePlay* MakeGame() {
        auto* g = CreateObject("GamePlay")->AddComponent<GamePlay>();
        g->totalEnemy = 10;
        return g;
    }
    // A spawner of that kind that has already brought `enemy` in.
    template <class S>
    S* SpawnerHolding(GameObject& enemy) {
        // The fields are filled after the frame, so the spawner's own start cannot overwrite them.
        // It then looks like one that has brought in 1 of 5. The object's name carries the enemy's
        // name, which lets a test find this spawner again.
        auto* s = CreateObject(std::string("Spawner ") + enemy.name())->AddComponent<S>();
        Frames(1);  // its start
        s->TargetsList.push_back(&enemy);
        s->spawnedamount = 1;
        s->totalspawn = 5;
        return s;
    }
};

// The edge values themselves are silent: 60 and 70 give no sound, while 60.5 and 65 do. The second
// half checks that a real hit follows the same rule.
TEST_F(CombatHooksTest, HitSoundPlaysStrictlyInsideTheBands) {
    struct Case {
        float health;
        bool sound;
    } cases[] = {{65, true},   {60, false},  {70, false},  {60.5f, true}, {25, true},  {20, false},
                 {30, false},  {170, true},  {165, false}, {180, false},  {115, true}, {110, false},
                 {120, false}, {200, false}, {55, false},  {1, false}};
    for (const Case& c : cases) EXPECT_EQ(PlayerDamageHook::InHitSoundBand(c.health), c.sound) << c.health;

    PlayerCharacter* p = MakePlayer();
    Frames(1);
    p->hitPoints = 65;
    Mark();
    // The health before the hit decides, not the health after it: 65 lies in a band and sounds,
    // although the hit leaves 55, which does not.
    p->ApplyDamage(10, nullptr, false);
    EXPECT_FLOAT_EQ(p->hitPoints, 55);
    EXPECT_EQ(Count("cue", "HitSound"), 1);
    EXPECT_EQ(Count("player-health", "55"), 1);
    p->ApplyDamage(10, nullptr, false);  // arrives at 55: outside every band
    EXPECT_EQ(Count("cue", "HitSound"), 1);
    EXPECT_FLOAT_EQ(p->hitPoints, 45);
}

// Health 25 lies in a sound band and the hit of 100 would kill, so the cue shows that the sound
// does not depend on the damage being taken.
TEST_F(CombatHooksTest, InvulnerablePlayerStillHearsTheHitButKeepsHealth) {
    PlayerCharacter* p = MakePlayer();
    GamePlay* game = MakeGame();
    Frames(1);
    p->hitPoints = 25;
    p->invulnerable = true;
    Mark();
    p->ApplyDamage(100, nullptr, false);
    EXPECT_FLOAT_EQ(p->hitPoints, 25);
    EXPECT_EQ(Count("cue", "HitSound"), 1);
    EXPECT_FALSE(p->dead);
    EXPECT_FALSE(game->IsInvoking("FailedAd"));
}

// Two hits land without a frame between them. The first takes 15 health by 20 and leaves exactly 0
// rather than -5; the second finds the player already dead.
TEST_F(CombatHooksTest, PlayerDiesOnceAndFailsTheLevelOnce) {
    PlayerCharacter* p = MakePlayer();
    GamePlay* game = MakeGame();
    Frames(1);
    p->hitPoints = 15;
    p->ApplyDamage(20, nullptr, false);
    p->ApplyDamage(20, nullptr, true);  // same frame, already down
    EXPECT_TRUE(p->dead);
    EXPECT_TRUE(p->restarting);  // the kit's "Die" handling ran
    EXPECT_FLOAT_EQ(p->hitPoints, 0);
    EXPECT_TRUE(game->IsInvoking("FailedAd"));  // the level fails after its delay
}

// Health under 1 counts as already down even though the dead flag is not set. The hit leaves no
// trace: no health change, no transcript line and no level failure.
TEST_F(CombatHooksTest, HitBelowOneHealthRunsNothing) {
    PlayerCharacter* p = MakePlayer();
    GamePlay* game = MakeGame();
    Frames(1);
    p->hitPoints = 0.5f;
    Mark();
    p->ApplyDamage(10, nullptr, false);
    EXPECT_FLOAT_EQ(p->hitPoints, 0.5f);
    EXPECT_FALSE(p->dead);
    EXPECT_FALSE(p->restarting);
    EXPECT_EQ(Count("player-health"), 0);
    EXPECT_FALSE(game->IsInvoking("FailedAd"));
}

TEST_F(CombatHooksTest, SoldierHeadshotKillCreditsOnce) {
    SoldierHealth* s = MakeSoldier("Soldier", 30);
    // The spawner must hold the soldier beforehand, so that the test can see the kill take him off
    // its list.
    auto* spawner = SpawnerHolding<Spawner>(s->gameObject());
    Frames(1);
    Mark();
    SoldierHitBox* head = Box(s, "Head");
    head->Damage(20);  // x3 = 60: dead
    EXPECT_TRUE(s->dead);
    // Crediting the kill clears the flag on the hit box. That is what keeps the next head hit from
    // paying again.
    EXPECT_FALSE(head->HeadShot);
    EXPECT_EQ(GameManager::Headshots, 1);
    EXPECT_EQ(Cash(), 50);
    EXPECT_EQ(Count("kill", "Soldier"), 1);
    EXPECT_TRUE(spawner->TargetsList.empty());
    EXPECT_EQ(Created("Skull Canvas"), 1);
    EXPECT_EQ(Created("MedKit"), 1);
    EXPECT_EQ(Count("cue", "soldier_headshot"), 1);
    EXPECT_FALSE(s->gameObject().transform().Find("Marker")->gameObject().activeSelf());  // "hide"
    EXPECT_FALSE(s->enabled());  // the kit's death handling

    // The medkit is thrown up from the head.
    GameObject* kit = FindObject("MedKit");
    // Stops the test here if no medkit was made, since the pointer is used below.
    ASSERT_NE(kit, nullptr);
    Vec3 start = kit->transform().position();
    Frames(3);
    EXPECT_GT(kit->GetComponent<Rigidbody>()->velocity.y, 0);
    EXPECT_GT(kit->transform().position().y, start.y);

    // The soldier is already dead and the flag is cleared, so every total must stay where the
    // first hit left it.
    head->Damage(20);
    EXPECT_EQ(GameManager::Headshots, 1);
    EXPECT_EQ(Cash(), 50);
    EXPECT_EQ(Count("kill"), 1);
    EXPECT_EQ(Created("MedKit"), 1);
}

// The chest has no raised multiplier, so 30 health goes to 10 and then to -10. The first hit must
// not report a kill, the second must, and the third must not report another.
TEST_F(CombatHooksTest, SoldierBodyKillCountsButPaysNothing) {
    SoldierHealth* s = MakeSoldier("Soldier", 30);
    SpawnerHolding<Spawner>(s->gameObject());
    Frames(1);
    Mark();
    Box(s, "Chest")->Damage(20);
    EXPECT_EQ(Count("kill"), 0);
    Box(s, "Chest")->Damage(20);
    Box(s, "Chest")->Damage(20);  // a second death check on a dead soldier
    EXPECT_EQ(Count("kill", "Soldier"), 1);
    EXPECT_EQ(Count("damage", "Soldier 20 hp=-10"), 1);
    EXPECT_EQ(Cash(), 0);
    EXPECT_EQ(GameManager::Headshots, 0);
    EXPECT_EQ(Created("MedKit") + Created("Skull Canvas"), 0);
    // A head hit on the body afterwards is no headshot kill.
    Box(s, "Head")->Damage(20);
    // The flag is still set because no headshot was credited; a dead soldier pays nothing even
    // with it set.
    EXPECT_TRUE(Box(s, "Head")->HeadShot);
    EXPECT_EQ(Cash(), 0);
    EXPECT_EQ(GameManager::Headshots, 0);
    EXPECT_EQ(Count("kill"), 1);
    // The force-and-direction handler never credits a headshot.
    SoldierHealth* other = MakeSoldier("Other", 10);
    // The same head box and a lethal hit, but through the other handler: the soldier dies, the
    // flag stays set and no cash is paid.
    Box(other, "Head")->DamageWithForce(20, {0, 0, 100}, {0, 0, 1});
    EXPECT_TRUE(other->dead);
    EXPECT_TRUE(Box(other, "Head")->HeadShot);
    EXPECT_EQ(Cash(), 0);
}

// Three hits of 10 use up 30 health exactly, and the killing hit pays like the others: 3 x 2 = 6.
// The asset named "fifty" goes with these payments of 2, while the skull goes with the larger head
// kill reward.
TEST_F(CombatHooksTest, ZombieBodyHitsPayTwoEachAndOneKill) {
    EnemyCharacter* z = MakeZombie("Zombie", 30);
    SpawnerHolding<SpawnerZombie>(z->gameObject());
    PlayerCharacter* p = MakePlayer();
    Frames(1);
    Mark();
    EnemyBodyPart* torso = Part(z, "Torso");
    for (int i = 0; i < 3; ++i) torso->ApplyDamage(10, {0, 0, 1}, {0, 0, 5}, &p->gameObject(), true, false);
    EXPECT_LE(z->hitPoints, 0);
    EXPECT_TRUE(z->death);
    EXPECT_EQ(Cash(), 6);
    EXPECT_EQ(Created("fifty"), 3);
    EXPECT_EQ(Created("Skull Canvas"), 0);
    EXPECT_EQ(Count("kill", "Zombie"), 1);
}

// The bonus needs a player's hit, no explosion, and a distance strictly below 15. A kill that
// qualifies pays 2 for the hit plus 50, so 52, and shows the skull instead of "fifty". If one
// condition fails, a player's hit still pays the plain 2, and a hit from elsewhere pays nothing.
TEST_F(CombatHooksTest, LethalHeadHitRewardDependsOnRangeSourceAndExplosion) {
    struct Case {
        const char* what;
        float distance;
        bool fromPlayer, explosion;
        int cash, skulls, fifties, headSounds;
    } cases[] = {
        {"close head kill", 10, true, false, 52, 1, 0, 1},
        {"just inside 15", 14.9f, true, false, 52, 1, 0, 1},
        {"exactly 15", 15, true, false, 2, 0, 1, 0},
        {"far head kill", 20, true, false, 2, 0, 1, 0},
        {"explosion", 5, true, true, 2, 0, 1, 0},
        {"not the player", 5, false, false, 0, 0, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cash is stored and would add up over the cases, so it starts from 0 in each.
        Prefs().SetInt("Cash", 0);
        // The counter gives each zombie its own name for the kill check, and places them 3 apart
        // along x.
        std::string name = "Z" + std::to_string(n++);
        EnemyCharacter* z = MakeZombie(name, 10, {float(n) * 3, 0, 0});
        SpawnerHolding<SpawnerZombie>(z->gameObject());
        Mark();
        EnemyBodyPart* head = Part(z, "Head");
        Vec3 at = head->transform().position();
        // The attack position is the head's own position moved back along z, so the distance
        // measured to the head is the case's number with no height difference mixed in.
        head->ApplyDamage(20, {0, 0, 1}, at - Vec3{0, 0, c.distance}, nullptr, c.fromPlayer, c.explosion);
        EXPECT_EQ(Cash(), c.cash);
        EXPECT_EQ(Created("Skull Canvas"), c.skulls);
        EXPECT_EQ(Created("fifty"), c.fifties);
        EXPECT_EQ(Count("cue", "zombie_headshot"), c.headSounds);
        // The mark on the part and the headshot sound go together: both appear in the two near
        // cases and in no other.
        EXPECT_EQ(head->headShotDone, c.headSounds == 1);
        EXPECT_EQ(Count("kill", name), 1);  // every source counts the kill
        // Damage of the player's hits is multiplied by the part; other hits pass unchanged.
        EXPECT_FLOAT_EQ(z->hitPoints, c.fromPlayer ? -30 : -10);
        // Uses the name SpawnerHolding gave it.
        GameObject* spawner = FindObject("Spawner " + name);
        spawner->SetActive(false);  // the next case's spawner is the one found
    }
    EXPECT_EQ(GameManager::Headshots, 0);  // zombie head kills are not soldier headshots
}

// The hit comes from no distance at all, so range cannot be what withholds the bonus. The health
// goes from 100 to 80, and a zombie left alive pays the plain 2.
TEST_F(CombatHooksTest, NonLethalHeadHitIsAPlainHit) {
    EnemyCharacter* z = MakeZombie("Zombie", 100);
    Frames(1);
    Mark();
    EnemyBodyPart* head = Part(z, "Head");
    head->ApplyDamage(10, {0, 0, 1}, head->transform().position(), nullptr, true, false);
    EXPECT_FLOAT_EQ(z->hitPoints, 80);
    EXPECT_EQ(Cash(), 2);
    EXPECT_EQ(Created("fifty"), 1);
    EXPECT_FALSE(head->headShotDone);
}

// The torso hit kills first and pays its 2. The head hit that follows would meet every other
// condition for the bonus, yet it pays nothing, leaves no damage line and does not mark the part.
TEST_F(CombatHooksTest, HitsOnAZombieAlreadyDownPayNothing) {
    EnemyCharacter* z = MakeZombie("Zombie", 10);
    Frames(1);
    Part(z, "Torso")->ApplyDamage(50, {}, {}, nullptr, true, false);
    ASSERT_TRUE(z->death);
    EXPECT_EQ(Cash(), 2);
    Mark();
    EnemyBodyPart* head = Part(z, "Head");
    head->ApplyDamage(50, {0, 0, 1}, head->transform().position(), nullptr, true, false);
    EXPECT_EQ(Cash(), 2);
    EXPECT_EQ(Created("Skull Canvas") + Created("fifty"), 0);
    EXPECT_FALSE(head->headShotDone);
    EXPECT_EQ(Count("damage"), 0);
}

// The kill line depends on a spawner holding the zombie; death itself does not.
TEST_F(CombatHooksTest, ZombieWithoutSpawnerDiesWithoutAKill) {
    EnemyCharacter* z = MakeZombie("Stray", 10);
    Frames(1);
    Mark();
    Part(z, "Torso")->ApplyDamage(50, {}, {}, nullptr, false, false);
    EXPECT_TRUE(z->death);
    EXPECT_EQ(Count("kill"), 0);
}

// A later hit restarts the three seconds instead of adding to what is left. At 60 frames a second
// the second hit comes at 2 s, so the bar must last until 5 s and not end at 3 s.
TEST_F(CombatHooksTest, HealthBarShowsForThreeSecondsAfterTheLatestHit) {
    EnemyCharacter* z = MakeZombie("Zombie", 0, {0, 0, 10}, false);
    z->hitPoints = 80;  // as the spawner sets it, before showing
    GameObject* bar = z->ZombieHealth.get();
    // The bar is switched on first, so that finding it hidden afterwards proves activation turned
    // it off.
    bar->SetActive(true);
    z->gameObject().SetActive(true);
    Slider* slider = bar->transform().GetChild(0)->gameObject().GetComponent<Slider>();
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_FLOAT_EQ(slider->maxValue, 80);
    EXPECT_FLOAT_EQ(slider->value, 80);
    EXPECT_FLOAT_EQ(z->initialHitPoints, 80);

    EnemyBodyPart* torso = Part(z, "Torso");
    torso->ApplyDamage(10, {}, {}, nullptr, false, false);
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_TRUE(z->healthbaractive);
    EXPECT_FLOAT_EQ(z->baractivetime, 3.0f);
    EXPECT_FLOAT_EQ(slider->value, 70);
    Frames(120);  // 2 s
    torso->ApplyDamage(10, {}, {}, nullptr, false, false);
    EXPECT_FLOAT_EQ(slider->value, 60);
    Frames(170);  // 2.83 s after the second hit, 4.83 s after the first
    EXPECT_TRUE(bar->activeSelf());
    // 170 + 12 = 182 frames, or 3.03 s after the second hit, just past the limit.
    Frames(12);
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_FALSE(z->healthbaractive);
}

TEST_F(CombatHooksTest, HitsOnADeadZombieLeaveItsBarAlone) {
    EnemyCharacter* z = MakeZombie("Zombie", 10);
    Frames(1);
    Part(z, "Torso")->ApplyDamage(20, {}, {}, nullptr, false, false);
    // 200 frames are about 3.3 s, enough for the bar shown by the killing hit to go away again.
    Frames(200);
    ASSERT_FALSE(z->ZombieHealth->activeSelf());
    Part(z, "Torso")->ApplyDamage(20, {}, {}, nullptr, false, false);
    EXPECT_FALSE(z->ZombieHealth->activeSelf());
    EXPECT_FALSE(z->healthbaractive);
}

// At full health the pickup plays its refusal cue and stays in the scene. From 190 the heal stops
// at 200, and the pickup is used up.
TEST_F(CombatHooksTest, HealthPickupAtFullHealthStaysAndWhenHurtHeals) {
    PlayerCharacter* p = MakePlayer();
    GameObject* kit = Instantiate("MedKit", {0, 0, 2});
    auto* pickup = kit->GetComponent<HealthPickup>();
    ASSERT_NE(pickup, nullptr);
    Frames(1);
    Mark();
    pickup->PickUp(p->gameObject());
    EXPECT_EQ(Count("cue", "medkit_full"), 1);
    EXPECT_EQ(Created("ten"), 0);
    Frames(1);
    EXPECT_NE(FindObject("MedKit"), nullptr);

    p->hitPoints = 190;
    pickup->PickUp(p->gameObject());
    EXPECT_FLOAT_EQ(p->hitPoints, 200);  // never above the maximum
    EXPECT_EQ(Created("ten"), 1);
    EXPECT_EQ(Count("cue", "medkit_pickup"), 1);
    // The removal is looked for after a frame, not straight after the call.
    Frames(1);
    EXPECT_EQ(FindObject("MedKit"), nullptr);
}

// With removal off the same pack heals twice, 100 + 30 + 30 = 160, and shows "ten" both times. An
// object tagged "Enemy" changes nothing.
TEST_F(CombatHooksTest, HealthPickupKeptWhenNotRemovedOnUseAndIgnoresOthers) {
    PlayerCharacter* p = MakePlayer();
    auto* pickup = CreateObject("Pack")->AddComponent<HealthPickup>();
    pickup->healthToAdd = 30;
    pickup->removeOnUse = false;
    GameObject* stranger = CreateObject("Zombie");
    stranger->SetTag("Enemy");
    Frames(1);
    p->hitPoints = 100;
    Mark();
    pickup->PickUp(*stranger);
    EXPECT_FLOAT_EQ(p->hitPoints, 100);
    pickup->PickUp(p->gameObject());
    pickup->PickUp(p->gameObject());
    EXPECT_FLOAT_EQ(p->hitPoints, 160);
    EXPECT_EQ(Created("ten"), 2);
    Frames(1);
    EXPECT_NE(FindObject("Pack"), nullptr);
}

TEST_F(CombatHooksTest, LookSensitivityComesFromTheStore) {
    // Set to visible first, so the later check proves that starting the player hid the cursor.
    TouchInput::SetCursorHidden(false);
    PlayerCharacter* p = MakePlayer();
    Frames(1);
    auto* look = p->camera()->GetComponent<LookControl>();
    EXPECT_FLOAT_EQ(look->sensitivity, 0);  // "Sensitivity" never written
    EXPECT_FLOAT_EQ(look->workingSensitivity, 0);
    EXPECT_TRUE(TouchInput::cursorHidden());
    // At 0 the view does not turn, whatever the stick does.
    Quat before = p->transform().rotation();
    p->input.lookX = 1;
    // Called by hand, so the stick value set just above is the one it works with.
    look->Update();
    EXPECT_EQ(p->transform().rotation(), before);

    Prefs().SetFloat("Sensitivity", 2.5f);
    // A second player is needed because the stored value is checked as it stands when a look
    // control starts; the first one started before the write.
    PlayerCharacter* second = MakePlayer({5, 0, 0});
    Frames(1);
    auto* look2 = second->camera()->GetComponent<LookControl>();
    EXPECT_FLOAT_EQ(look2->sensitivity, 2.5f);
    EXPECT_FLOAT_EQ(look2->workingSensitivity, 2.5f);
}

// One below the limit, the +2 alone would overflow an int. The sum must stop at INT_MAX, and the
// +50 must leave it there rather than wrap to a negative balance.
TEST_F(CombatHooksTest, CashStopsAtTheLargestValue) {
    Prefs().SetInt("Cash", INT_MAX - 1);
    EnemyCharacter* z = MakeZombie("Zombie", 10);
    Frames(1);
    EnemyBodyPart* head = Part(z, "Head");
    head->ApplyDamage(20, {0, 0, 1}, head->transform().position(), nullptr, true, false);  // +2 then +50
    EXPECT_EQ(Cash(), INT_MAX);
    // The soldier's reward has to respect the same limit. His headshot is still counted although
    // the cash can no longer grow.
    SoldierHealth* s = MakeSoldier("Soldier", 1);
    Box(s, "Head")->Damage(5);
    EXPECT_EQ(Cash(), INT_MAX);
    EXPECT_EQ(GameManager::Headshots, 1);
}

}  // namespace
}  // namespace ws
