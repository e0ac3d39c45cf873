// The squad AI kit on its own terms: soldiers close in and shoot through the player's damage
// handler, cover stops their shots, the death check, followers and the minimap marker.
#include "../combat/CombatFixture.h"

namespace ws {
namespace {

class SquadKitTest : public test::CombatTest {
protected:
    // The tests count on these numbers: 5 units a second of walking until 10 units from the
    // player, then a shot of 4 damage every half second. Accuracy defaults to 1, so that shots
    // with a clear line can be counted exactly.
    SoldierAI* Arm(SoldierHealth* s, float accuracy = 1) {
        auto* ai = s->gameObject().AddComponent<SoldierAI>();
        ai->accuracy = accuracy;
        ai->engageRange = 10;
        ai->moveSpeed = 5;
        ai->fireRate = 0.5f;
        ai->shotDamage = 4;
        return ai;
    }
};

TEST_F(SquadKitTest, SoldierClosesInThenShootsThePlayer) {
    PlayerCharacter* p = MakePlayer();
    SoldierHealth* s = MakeSoldier("Soldier", 100, {0, 0, 30});
    Arm(s);
    Frames(60);  // 5 units closer
    EXPECT_NEAR(s->transform().position().z, 25, 0.1);
    EXPECT_FLOAT_EQ(p->hitPoints, 200);
    // From 25 to 10 is 15 units, 3 s at speed 5, which leaves about a second of shooting. The hit
    // points are therefore only checked to have dropped, not for an exact value.
    Frames(4 * 60);  // in range after 4 s
    EXPECT_NEAR(s->transform().position().z, 10, 1e-3);
    EXPECT_LT(p->hitPoints, 200);
    float before = p->hitPoints;
    Mark();
    Frames(60);  // one shot every half second, each through the player's damage handler
    EXPECT_EQ(Count("player-health"), 2);
    // Two shots of 4 each, measured from the value saved above because shots had already landed
    // before it.
    EXPECT_FLOAT_EQ(p->hitPoints, before - 8);
}

TEST_F(SquadKitTest, CoverStopsTheShots) {
    PlayerCharacter* p = MakePlayer();
    SoldierHealth* s = MakeSoldier("Soldier", 100, {0, 0, 10});
    Arm(s);
    GameObject* wall = CreateObject("Wall");
    // The box is 3 high and centred at 1.5, so it stands on the ground between the two. The
    // soldier starts at its engage range and need not walk.
    wall->transform().SetPosition({0, 1.5f, 5});
    wall->AddComponent<BoxCollider>()->size = {4, 3, 0.3f};
    Frames(120);
    EXPECT_FLOAT_EQ(p->hitPoints, 200);
    // Without this half the test would also pass for a soldier that never fires.
    wall->SetActive(false);
    Frames(60);
    EXPECT_LT(p->hitPoints, 200);
}

TEST_F(SquadKitTest, DeadSoldierStopsAndItsBodyGoes) {
    PlayerCharacter* p = MakePlayer();
    SoldierHealth* s = MakeSoldier("Soldier", 10, {0, 0, 10});
    SoldierAI* ai = Arm(s);
    Frames(1);
    Box(s, "Chest")->Damage(50);
    EXPECT_TRUE(s->dead);
    EXPECT_FALSE(ai->enabled());
    // The soldier may have fired in the one frame before it died, so the later check compares with
    // this value and not with 200.
    float hp = p->hitPoints;
    Frames(120);
    EXPECT_FLOAT_EQ(p->hitPoints, hp);
    // Six seconds after the death in all, by which time the body must be inactive.
    Frames(4 * 60);
    EXPECT_FALSE(s->gameObject().activeSelf());
}

TEST_F(SquadKitTest, WithoutTheGameHooksTheKitMarksTheDeathItself) {
    app::Game::Uninstall();
    SoldierHealth* s = MakeSoldier("Soldier", 10);
    Frames(1);
    Mark();
    Box(s, "Head")->Damage(10);
    EXPECT_TRUE(s->dead);
    EXPECT_TRUE(Box(s, "Head")->HeadShot);  // nothing credits a headshot
    EXPECT_TRUE(s->gameObject().transform().Find("Marker")->gameObject().activeSelf());
    // The head triples the 10, and health is not held at zero: 10 - 30 = -20.
    EXPECT_FLOAT_EQ(Box(s, "Head")->lastDamage, 30);
    EXPECT_EQ(Count("damage", "Soldier 30 hp=-20"), 1);
}

TEST_F(SquadKitTest, HitBoxWithoutHealthDoesNothing) {
    auto* box = CreateObject("Crate")->AddComponent<SoldierHitBox>();
    // Set beforehand so that a hit which cleared the flag would show.
    box->HeadShot = true;
    Frames(1);
    Mark();
    box->Damage(100);
    EXPECT_TRUE(box->HeadShot);
    EXPECT_EQ(Count("damage"), 0);
    EXPECT_EQ(Cash(), 0);
}

TEST_F(SquadKitTest, FollowersKeepNearTheirLeaderUntilTheySeeThePlayer) {
    SoldierHealth* lead = MakeSoldier("Leader", 100, {0, 0, 200});
    auto* leader = lead->gameObject().AddComponent<SquadLeader>();
    SoldierHealth* man = MakeSoldier("Follower", 100, {20, 0, 200});
    auto* follower = man->gameObject().AddComponent<SquadFollower>();
    follower->followDistance = 3;
    // Only the leader's list is filled in here; the follower's own link back must be set by the
    // kit while the frames run.
    leader->squadMembers = {follower};
    Frames(10 * 60);
    EXPECT_EQ(follower->leader.get(), leader);
    // The gap starts at 20 and must close to followDistance. No player is made in this test, so
    // nothing draws the follower away.
    EXPECT_NEAR(Vec3::Distance(man->transform().position(), lead->transform().position()), 3, 1e-3);
}

TEST_F(SquadKitTest, MarkerHidesOnTheHideMessage) {
    SoldierHealth* s = MakeSoldier("Soldier", 10);
    Frames(1);
    GameObject& marker = s->gameObject().transform().Find("Marker")->gameObject();
    // The marker must be showing first, or the check after the message would prove nothing.
    ASSERT_TRUE(marker.activeSelf());
    s->gameObject().SendMessage("hide");
    EXPECT_FALSE(marker.activeSelf());
}

}  // namespace
}  // namespace ws
