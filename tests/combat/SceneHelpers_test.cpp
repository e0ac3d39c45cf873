// Small gameplay components: bomb zones and the charge, the shop's gun in hand, facing the player, and
// objects that hide, go away or swap after a delay.
#include "CombatFixture.h"
#include "combat/AutoDeactivate.h"
#include "combat/BombCharge.h"
#include "combat/BombPlant.h"
#include "combat/DeactiveObject.h"
#include "combat/Inventory.h"
#include "combat/SquadMemberSetter.h"
#include "combat/TargetLook.h"
#include "combat/waitAndDestroy.h"
#include "flow/GamePlay.h"

namespace ws {
namespace {

// Helpers for scenes built by hand. Trigger events are called directly on the zones, while timed
// behaviour is stepped with Frames(). Components that act on activation are put on an inactive
// object, filled in, and then shown.
class SceneHelpersTest : public test::CombatTest {
protected:
    struct Zone {
        BombPlant* zone;
        int plants = 0, detonates = 0;
    };
    // A GamePlay with both bomb buttons present but hidden, so a test can see which event shows
    // them.
    GamePlay* Game() {
        auto* g = CreateObject("GamePlay")->AddComponent<GamePlay>();
        GameObject* plant = CreateObject("PlantBtn");
        GameObject* detonate = CreateObject("DetonateBtn");
        plant->SetActive(false);
        detonate->SetActive(false);
        g->PlantBtn = plant;
        g->DetonateBtn = detonate;
        return g;
    }
    // The tag decides whether the zone plants, detonates or does neither. The listeners write
    // through the pointers, so the counters must outlive every event sent to the zone.
    BombPlant* MakeZone(const char* tag, int* plants, int* detonates) {
        GameObject* o = CreateObject(std::string("Zone ") + tag);
        o->SetTag(tag);
        auto* z = o->AddComponent<BombPlant>();
        z->Plant.AddListener([plants] { ++*plants; });
        z->Detonate.AddListener([detonates] { ++*detonates; });
        return z;
    }
};

// Entering is checked for the player, leaving is not. An enemy's entry does nothing, yet its exit
// hides the buttons, even from a zone whose tag is neither plant nor detonate.
TEST_F(SceneHelpersTest, BombZonesReactToThePlayerAndAnyLeaverHidesTheButtons) {
    GamePlay* g = Game();
    int plants = 0, detonates = 0;
    BombPlant* plant = MakeZone("plant", &plants, &detonates);
    BombPlant* detonate = MakeZone("detonate", &plants, &detonates);
    BombPlant* other = MakeZone("Untagged", &plants, &detonates);
    PlayerCharacter* p = MakePlayer();
    GameObject* enemy = CreateObject("Enemy");
    enemy->SetTag("Enemy");
    // The zones look up the GamePlay in this frame, so it has to exist by now.
    Frames(1);
    EXPECT_EQ(plant->game.get(), g);

    plant->OnTriggerEnter(*enemy);
    EXPECT_EQ(plants, 0);
    EXPECT_FALSE(g->PlantBtn->activeSelf());
    // There is no memory of who is inside: the second entry fires the event again and the count
    // reaches 2.
    plant->OnTriggerEnter(p->gameObject());
    plant->OnTriggerEnter(p->gameObject());
    EXPECT_EQ(plants, 2);
    EXPECT_TRUE(g->PlantBtn->activeSelf());
    EXPECT_FALSE(g->DetonateBtn->activeSelf());
    plant->OnTriggerExit(*enemy);  // the player is still inside: hidden all the same
    EXPECT_FALSE(g->PlantBtn->activeSelf());

    detonate->OnTriggerEnter(p->gameObject());
    EXPECT_EQ(detonates, 1);
    EXPECT_TRUE(g->DetonateBtn->activeSelf());

    // The untagged zone adds nothing: two plants and one detonation still make 3.
    other->OnTriggerEnter(p->gameObject());
    EXPECT_EQ(plants + detonates, 3);
    // Shown by hand, because the exit above hid it; the detonate button is still up from its own
    // zone.
    g->PlantBtn->SetActive(true);
    other->OnTriggerExit(*enemy);
    EXPECT_FALSE(g->PlantBtn->activeSelf());
    EXPECT_FALSE(g->DetonateBtn->activeSelf());
}

// The bomb must be given a site, planted, then detonated, and a call out of turn does nothing. The
// blast reaches 12 around x 40: Near is about 5.8 away and the zombie 8, so both are caught. Far
// is 20 away. Down is 1 away but already dead, so the count is 2.
TEST_F(SceneHelpersTest, BombChargeGoesOffOnceAtItsSiteAndCatchesOnlyTheLivingInReach) {
    MakePlayer();
    GameObject* level = CreateObject("Level 7");
    GameObject* site = Child(level, "Bomb Site", {40, 0, 0});
    GameObject* plantZone = Child(site, "PlantZone", {});
    GameObject* charge = Child(site, "Charge", {});
    GameObject* cover = Child(site, "DetonateZone", {-20, 0, 0});
    charge->SetActive(false);
    cover->SetActive(false);
    auto* bomb = CreateObject("Bomb")->AddComponent<BombCharge>();
    bomb->radius = 12;
    bomb->damage = 1000;
    SoldierHealth* near = MakeSoldier("Near", 100, {45, 0, 3});
    SoldierHealth* far = MakeSoldier("Far", 100, {60, 0, 0});
    SoldierHealth* down = MakeSoldier("Down", 0, {41, 0, 0});
    EnemyCharacter* zombie = MakeZombie("Zombie", 100, {32, 0, 0});
    Frames(1);
    // Starts from nothing, so the reward can be read as the whole sum.
    Prefs().SetInt("Cash", 0);

    bomb->Plant();  // no site reached yet
    EXPECT_FALSE(bomb->planted);
    bomb->AtSite(site, 750);
    bomb->Detonate();  // not planted yet
    EXPECT_EQ(Count("bomb"), 0);
    bomb->Plant();
    EXPECT_FALSE(plantZone->activeSelf());
    EXPECT_TRUE(charge->activeSelf());
    EXPECT_TRUE(cover->activeSelf());
    // The null site would show at once if it replaced the planted one.
    bomb->AtSite(nullptr, 0);  // walking into the zone again changes nothing now
    EXPECT_EQ(bomb->site.get(), site);

    bomb->Detonate();
    EXPECT_FALSE(near->alive());
    EXPECT_FALSE(zombie->alive());
    EXPECT_TRUE(far->alive());
    EXPECT_EQ(down->health, 0);
    EXPECT_EQ(Count("bomb", "blast Level 7 caught=2"), 1);
    EXPECT_FALSE(charge->activeSelf());
    EXPECT_FALSE(cover->activeSelf());
    EXPECT_EQ(Prefs().GetInt("Cash"), 750);
    // A second detonation adds neither a log entry nor another 750.
    bomb->Detonate();
    EXPECT_EQ(Count("bomb"), 2);  // planted, blast
    EXPECT_EQ(Prefs().GetInt("Cash"), 750);
}

// The gun at index GunNum of _weapons is looked up in the weapon manager's list, and its position
// there becomes firstWeapon. With gun 2 and the order {2, 0, 1} that is position 0. The owned mark
// follows GunNum even when the list lacks the gun.
TEST_F(SceneHelpersTest, InventoryStartsWithTheShopGunAndMarksOnlyItOwned) {
    struct Case {
        int gunNum;
        std::vector<int> order;  // weapon manager's list, as indices into _weapons (-1: a gun of its own)
        int firstWeapon;         // expected
    } cases[] = {
        {1, {0, 1, 2}, 1},
        {2, {2, 0, 1}, 0},
        {1, {1, 0, 1}, 2},   // every match counts, the last wins
        {2, {0, 1, -1}, 7},  // no match: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gunNum);
        GameManager::GunNum = c.gunNum;
        GameObject* holder = CreateObject("Loadout");
        // Inactive while the lists are filled, since Inventory reads them when the holder is
        // shown.
        holder->SetActive(false);
        auto* inv = holder->AddComponent<Inventory>();
        auto* wm = CreateObject("Weapons")->AddComponent<WeaponManager>();
        // Not a position in a list of three, so an unchanged value can be told from a match.
        wm->firstWeapon = 7;
        std::vector<Weapon*> guns;
        for (int i = 0; i < 3; ++i) {
            guns.push_back(CreateObject("Gun" + std::to_string(i))->AddComponent<Weapon>());
            inv->_weapons.push_back(guns.back());
        }
        for (int i : c.order)
            wm->weaponOrder.push_back(i < 0 ? CreateObject("Own")->AddComponent<Weapon>() : guns[size_t(i)]);
        inv->_playerweapons = wm;
        holder->SetActive(true);  // its creation
        EXPECT_EQ(wm->firstWeapon, c.firstWeapon);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(guns[size_t(i)]->haveWeapon, i == c.gunNum) << i;
    }
    // The number is static and would carry over into later tests.
    GameManager::GunNum = 0;
}

// The height difference is dropped before turning: a player at {10, 8, 0} gives a level facing
// along x, and the up axis stays upright.
TEST_F(SceneHelpersTest, TargetLookTurnsOnlyAboutTheVertical) {
    PlayerCharacter* p = MakePlayer({10, 8, 0});  // on higher ground
    auto* look = CreateObject("Sign")->AddComponent<TargetLook>();
    Frames(2);
    EXPECT_EQ(look->Player.get(), &p->gameObject());
    Vec3 f = look->transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-4);
    EXPECT_NEAR(f.y, 0, 1e-4);
    EXPECT_NEAR(look->transform().up().y, 1, 1e-4);
    // Seen from above there is no horizontal direction left to turn to.
    p->transform().SetPosition({0, 3, 0});  // straight above: keeps its facing
    Frames(1);
    EXPECT_NEAR(look->transform().forward().x, 1, 1e-4);
}

// Two seconds are 120 frames, so the checks at 115 and 125 sit on either side. The second show
// proves that the delay starts over each time.
TEST_F(SceneHelpersTest, AutoDeactivateHidesTwoSecondsAfterEachShow) {
    GameObject* flash = CreateObject("Flash");
    flash->SetActive(false);
    flash->AddComponent<AutoDeactivate>();
    flash->SetActive(true);
    Frames(115);
    EXPECT_TRUE(flash->activeSelf());
    Frames(10);
    EXPECT_FALSE(flash->activeSelf());
    flash->SetActive(true);
    Frames(125);
    EXPECT_FALSE(flash->activeSelf());
}

TEST_F(SceneHelpersTest, WaitAndDestroyRemovesItsObjectAfterWaitTime) {
    auto* w = CreateObject("Marker")->AddComponent<waitAndDestroy>();
    EXPECT_FLOAT_EQ(w->waitTime, 5.0f);
    // Changed before the first frame runs. With the default of 5 the marker would still be there
    // after 65 frames.
    w->waitTime = 1.0f;
    Frames(55);
    EXPECT_NE(FindObject("Marker"), nullptr);
    Frames(10);
    EXPECT_EQ(FindObject("Marker"), nullptr);
    // The combat assets go away by themselves.
    Instantiate("fifty", {});
    Instantiate("Skull Canvas", {});
    Frames(3 * 60);
    EXPECT_EQ(FindObject("fifty"), nullptr);
    EXPECT_EQ(FindObject("Skull Canvas"), nullptr);
}

// An object in both lists ends up shown. The delay of 1.5 seconds is 90 frames, between the checks
// at 85 and 95.
TEST_F(SceneHelpersTest, DeactiveObjectSwapsNowOrLaterAndShownWins) {
    GameObject* a = CreateObject("A");
    GameObject* b = CreateObject("B");
    GameObject* both = CreateObject("Both");
    b->SetActive(false);
    both->SetActive(false);
    auto* swap = CreateObject("Swap")->AddComponent<DeactiveObject>();
    swap->Object = {a, both};
    swap->ActivateObject = {b, both};
    Frames(1);
    ASSERT_TRUE(Registry::Get().Call(swap, "DeactiveObj", {OpArg::Float(1.5f)}));
    Frames(85);
    EXPECT_TRUE(a->activeSelf());
    Frames(10);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    EXPECT_TRUE(both->activeSelf());
    // Shown again so that the second call has something to hide. Without an argument it acts at
    // once, with no frame in between.
    a->SetActive(true);
    ASSERT_TRUE(Registry::Get().Call(swap, "DeactiveObj", {}));
    EXPECT_FALSE(a->activeSelf());
}

// The list is replaced, not extended: the old follower is gone and the new ones keep their order.
TEST_F(SceneHelpersTest, SquadMemberSetterReplacesTheCaptainsList) {
    auto* captain = CreateObject("Captain")->AddComponent<SquadLeader>();
    auto* old = CreateObject("Old")->AddComponent<SquadFollower>();
    captain->squadMembers = {old};
    auto* x = CreateObject("X")->AddComponent<SquadFollower>();
    auto* y = CreateObject("Y")->AddComponent<SquadFollower>();
    GameObject* holder = CreateObject("Setter");
    // Held back until the captain and the list are set, because the hand-over happens on
    // activation.
    holder->SetActive(false);
    auto* setter = holder->AddComponent<SquadMemberSetter>();
    setter->captain = captain;
    setter->squadMembers = {x, y};
    holder->SetActive(true);
    // Stops here on a wrong size, before the elements are indexed.
    ASSERT_EQ(captain->squadMembers.size(), 2u);
    EXPECT_EQ(captain->squadMembers[0].get(), x);
    EXPECT_EQ(captain->squadMembers[1].get(), y);
}

}  // namespace
}  // namespace ws
