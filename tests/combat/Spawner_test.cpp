// The wave spawners: timing of the waves, the active-list limit, endless mode, the kill reports
// and the health each kind of enemy gets.
#include "combat/Spawner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../engine/EngineFixture.h"
#include "app/Game.h"
#include "combat/SpawnerZombie.h"
#include "flow/GamePlay.h"
#include "platform/CharacterKit.h"
#include "platform/SceneObjects.h"
#include "platform/SquadKit.h"
#include "platform/Time.h"

namespace ws {
namespace {

// Runs waves of Spawner and SpawnerZombie frame by frame in a bare runtime and checks who appears,
// when, and what is counted. MakeWave builds a hidden level, Go shows it and sets time zero, and
// RunUntil steps frames up to a time measured from there. Spawns are read back from the
// transcript, while wave events land in vectors shared by all the waves of a test. Deaths are
// reported through UnRegisterSpawnTarget, called directly or reached through the character kit,
// and GamePlay adds them up in killedzombie.
struct Spawn {
    double t;
    std::string detail;
};

class SpawnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::MakeTempDir("spawner");
        engine::RuntimeConfig cfg = test::BareConfig(dir_ / "data");
        rt_ = std::make_unique<engine::Runtime>(cfg);
        app::Game::Install();  // deaths reach the spawners through the game's kit hooks
        game_ = CreateObject("GamePlay")->AddComponent<GamePlay>();
        game_->totalEnemy = 100;  // no level completes during these waves
    }
    void TearDown() override {
        // The hooks are removed while the runtime still exists, and the runtime goes before the
        // folder that its configuration points into.
        app::Game::Uninstall();
        rt_.reset();
        std::filesystem::remove_all(dir_);
    }

    // A hidden level root with `n` hidden enemies as children and the spawner on the root.
    template <class S>
    S* MakeWave(int n, int startDelay, int delay, int maxActive,
                std::vector<GameObject*>* enemies = nullptr) {
        GameObject* root = CreateObject("Level");
        // Hidden before the spawner is added, so the wave cannot begin while its fields are still
        // being filled in.
        root->SetActive(false);
        auto* s = root->AddComponent<S>();
        for (int i = 0; i < n; ++i) {
            GameObject* e = CreateObject("Enemy " + std::to_string(i + 1));
            e->transform().SetParent(&root->transform());
            // Hidden in its own right, so showing the root does not reveal it, and activeSelf
            // tells whether the spawner has brought it in.
            e->SetActive(false);
            s->Targets.push_back(e);
            if (enemies) enemies->push_back(e);
        }
        s->spawnstartdelay = startDelay;
        s->spawndelay = delay;
        s->totalspawn = n;
        s->maxActiveNpcs = maxActive;
        // Equal bounds leave a single possible health value, which lets a test compare the exact
        // text. Tests of the range change these before Go.
        s->minhealth = 50;
        s->maxhealth = 50;
        // These are absolute engine times, unlike those from Spawns(), so a test subtracts
        // startedAt_ itself.
        s->WaveStarts.AddListener([this] { waveStarts_.push_back(Time::time()); });
        s->WaveComplete.AddListener([this] { waveCompletes_.push_back(Time::time()); });
        return s;
    }
    void Go(WaveSpawner* s) {
        s->gameObject().SetActive(true);
        startedAt_ = Time::time();
    }
    // The limit counts from the last Go, not from this call: RunUntil(20) followed by RunUntil(23)
    // runs about three more seconds.
    void RunUntil(double seconds) {
        while (Time::time() - startedAt_ < seconds) rt_->Frame();
    }
    std::vector<Spawn> Spawns() const {
        std::vector<Spawn> out;
        for (auto& l : rt_->transcript().lines())
            if (l.kind == "spawn") out.push_back({l.t - startedAt_, l.detail});
        return out;
    }
    static GameObject* Target(WaveSpawner* s, int i) { return s->Targets[size_t(i)].get(); }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Runtime> rt_;
    GamePlay* game_ = nullptr;
    double startedAt_ = 0;
    std::vector<double> waveStarts_, waveCompletes_;
};

// Waits end on frame boundaries, so the expected times allow a few frames of slack.
constexpr double kFrame = 1.0 / 60;

// Start delay 3, spawn delay 2, room for 2, five enemies; one dies at 20 s.
TEST_F(SpawnerTest, FollowsTheWaveTimeline) {
    Spawner* s = MakeWave<Spawner>(5, 3, 2, 2);
    Go(s);
    RunUntil(20);
    auto spawns = Spawns();
    ASSERT_EQ(spawns.size(), 2u);
    EXPECT_NEAR(spawns[0].t, 3.0, 2 * kFrame);
    EXPECT_NEAR(spawns[1].t, 5.0, 3 * kFrame);
    EXPECT_EQ(spawns[0].detail, "Enemy 1 health=50.00");
    ASSERT_EQ(waveStarts_.size(), 1u);
    EXPECT_NEAR(waveStarts_[0] - startedAt_, 3.0, 2 * kFrame);
    EXPECT_TRUE(Target(s, 0)->activeSelf());
    EXPECT_TRUE(Target(s, 1)->activeSelf());
    EXPECT_FALSE(Target(s, 2)->activeSelf());
    // Enemy 3 would be due at 7 s, but two of two places are taken, so it is held back.
    EXPECT_EQ(s->TargetsList.size(), 2u);
    EXPECT_TRUE(s->spawncall);  // waiting for room

    // Frees a place at 20 s. The spawn delay of 2 still has to pass, which puts enemy 3 at about
    // 22 s.
    s->UnRegisterSpawnTarget(Target(s, 0));
    EXPECT_EQ(game_->killedzombie, 1);
    RunUntil(23);
    spawns = Spawns();
    ASSERT_EQ(spawns.size(), 3u);
    EXPECT_NEAR(spawns[2].t, 22.0, 3 * kFrame);

    // Kill everyone as they come; the wave completes once, after the fifth death.
    for (int i = 1; i < 5; ++i) {
        while (!Target(s, i)->activeSelf()) rt_->Frame();
        // Checked before each report, including the last, so the wave may not complete while the
        // fifth enemy is still alive.
        EXPECT_TRUE(waveCompletes_.empty());
        s->UnRegisterSpawnTarget(Target(s, i));
    }
    // Runs well beyond the last death to show that completion is not announced again.
    RunUntil(40);
    EXPECT_EQ(game_->killedzombie, 5);
    EXPECT_EQ(waveCompletes_.size(), 1u);
    EXPECT_EQ(s->spawnedamount, 5);
    EXPECT_FALSE(s->spawncall);
    EXPECT_EQ(waveStarts_.size(), 1u);
}

TEST_F(SpawnerTest, NoRoomMeansOnlyTheFirstEnemy) {
    // The first enemy comes without a check for room. With a limit of 0 or -3, even an empty list
    // counts as full for the second.
    for (int maxActive : {0, -3}) {
        SCOPED_TRACE(maxActive);
        SpawnerZombie* s = MakeWave<SpawnerZombie>(3, 1, 1, maxActive);
        Go(s);
        RunUntil(30);
        EXPECT_EQ(s->spawnedamount, 1);
        EXPECT_TRUE(Target(s, 0)->activeSelf());
        EXPECT_FALSE(Target(s, 1)->activeSelf());
        // Even after it dies nothing follows: the list never has room below zero.
        s->UnRegisterSpawnTarget(Target(s, 0));
        RunUntil(60);
        EXPECT_EQ(s->spawnedamount, 1);
        // Clears this level away before the next limit is tried, with a frame for the removal to
        // take effect.
        Destroy(&s->gameObject());
        rt_->Frame();
    }
}

TEST_F(SpawnerTest, EmptyWaveStillStarts) {
    Spawner* s = MakeWave<Spawner>(0, 2, 1, 3);
    Go(s);
    RunUntil(10);
    EXPECT_EQ(waveStarts_.size(), 1u);
    EXPECT_TRUE(Spawns().empty());
    // The start is announced after its delay even with nobody to bring in, but there is no death
    // to complete the wave.
    EXPECT_TRUE(waveCompletes_.empty());
    EXPECT_EQ(s->totalspawn, 0);
}

TEST_F(SpawnerTest, EndlessModeRunsPastTheTotalAndNeverCompletes) {
    SpawnerZombie* s = MakeWave<SpawnerZombie>(4, 1, 1, 10);
    // Set below the four entries, so that going past the total can be told from stopping at it.
    s->totalspawn = 2;
    s->infinitePlanes = true;
    Go(s);
    RunUntil(15);
    EXPECT_EQ(s->spawnedamount, 4);  // stops when the entries run out
    for (int i = 0; i < 4; ++i) s->UnRegisterSpawnTarget(Target(s, i));
    RunUntil(20);
    EXPECT_EQ(game_->killedzombie, 4);
    // Four deaths are twice the total of 2, yet endless mode announces no completion.
    EXPECT_TRUE(waveCompletes_.empty());
}

TEST_F(SpawnerTest, TotalSpawnIsKeptByZombiesAndTakenFromTheListBySoldiers) {
    SpawnerZombie* z = MakeWave<SpawnerZombie>(4, 1, 1, 10);
    z->totalspawn = 2;
    Spawner* s = MakeWave<Spawner>(4, 1, 1, 10);
    s->totalspawn = 2;
    Go(z);
    Go(s);
    RunUntil(15);
    EXPECT_EQ(z->totalspawn, 2);
    EXPECT_EQ(z->spawnedamount, 2);
    EXPECT_FALSE(Target(z, 2)->activeSelf());
    // The soldier spawner replaces the 2 set above with its number of entries, 4, while the zombie
    // spawner keeps its 2.
    EXPECT_EQ(s->totalspawn, 4);
    EXPECT_EQ(s->spawnedamount, 4);

    // Both waves write to this vector, so it is emptied before the zombie wave's own completion is
    // counted.
    waveCompletes_.clear();
    z->UnRegisterSpawnTarget(Target(z, 0));
    EXPECT_TRUE(waveCompletes_.empty());
    z->UnRegisterSpawnTarget(Target(z, 1));
    // The second death reaches the total of 2, although two of the four entries never appeared.
    EXPECT_EQ(waveCompletes_.size(), 1u);
}

TEST_F(SpawnerTest, ReportsOfEnemiesNotInTheActiveListCountNothing) {
    SpawnerZombie* s = MakeWave<SpawnerZombie>(3, 1, 1, 1);
    Go(s);
    // With a start delay of 1 and room for one, only enemy 1 is in by now.
    RunUntil(2);
    GameObject* stranger = CreateObject("Stranger");
    s->UnRegisterSpawnTarget(stranger);      // never brought in by a spawner
    s->UnRegisterSpawnTarget(Target(s, 1));  // not brought in yet
    s->UnRegisterSpawnTarget(nullptr);
    EXPECT_EQ(game_->killedzombie, 0);
    s->UnRegisterSpawnTarget(Target(s, 0));
    // The first report took this enemy off the active list, so the repeat finds nothing to count.
    s->UnRegisterSpawnTarget(Target(s, 0));  // a second report of the same death
    EXPECT_EQ(game_->killedzombie, 1);
    int kills = 0;
    for (auto& l : rt_->transcript().lines()) kills += l.kind == "kill";
    EXPECT_EQ(kills, 1);
}

TEST_F(SpawnerTest, TwoDeathsInOneFrameRefillOneDelayApart) {
    Spawner* s = MakeWave<Spawner>(4, 1, 3, 2);
    Go(s);
    RunUntil(10);
    // The spawns at about 1 s and 4 s have filled both places.
    ASSERT_EQ(s->spawnedamount, 2);
    s->UnRegisterSpawnTarget(Target(s, 0));
    s->UnRegisterSpawnTarget(Target(s, 1));
    EXPECT_EQ(game_->killedzombie, 2);
    RunUntil(20);
    auto spawns = Spawns();
    ASSERT_EQ(spawns.size(), 4u);
    // Both places open at 10 s, but the refills queue one after the other, at about 13 s and 16 s.
    EXPECT_NEAR(spawns[2].t, 13.0, 3 * kFrame);
    EXPECT_NEAR(spawns[3].t - spawns[2].t, 3.0, 2 * kFrame);
}

TEST_F(SpawnerTest, DelaysStandStillWhileTheGameIsFrozen) {
    Spawner* s = MakeWave<Spawner>(2, 2, 2, 2);
    Go(s);
    rt_->Frame();
    Time::SetTimeScale(0);
    // At 60 frames a second this would be 10 s, far beyond the start delay of 2, if the delays
    // were running.
    for (int i = 0; i < 600; ++i) rt_->Frame();
    EXPECT_TRUE(Spawns().empty());
    EXPECT_TRUE(waveStarts_.empty());
    Time::SetTimeScale(1);
    // About 2.2 s of running time: enough for the start delay, but short of the second spawn at 4
    // s.
    for (int i = 0; i < 130; ++i) rt_->Frame();
    EXPECT_EQ(Spawns().size(), 1u);
    EXPECT_EQ(waveStarts_.size(), 1u);
}

TEST_F(SpawnerTest, ZombiesGetHitPointsInTheirRangeAndDieThroughTheKit) {
    SpawnerZombie* s = MakeWave<SpawnerZombie>(6, 0, 0, 10);
    s->minhealth = 40;
    s->maxhealth = 60;
    // Added before Go, so the component is there when the spawner hands out hit points.
    for (auto& t : s->Targets) t->AddComponent<EnemyCharacter>();
    Go(s);
    RunUntil(1);
    ASSERT_EQ(s->spawnedamount, 6);
    for (auto& t : s->Targets) {
        auto* z = t->GetComponent<EnemyCharacter>();
        EXPECT_GE(z->hitPoints, 40.0f);
        EXPECT_LE(z->hitPoints, 60.0f);
        EXPECT_EQ(z->initialHitPoints, z->hitPoints);  // set before the zombie was shown
    }
    EnemyHit hit;
    // Far above the largest possible 60 hit points, so the first hit is sure to kill.
    hit.damage = 1000;
    Target(s, 2)->GetComponent<EnemyCharacter>()->ApplyDamage(hit);
    Target(s, 2)->GetComponent<EnemyCharacter>()->ApplyDamage(hit);  // already dead
    // The test never calls the spawner here. The kit's hook carries the death to it, and the hit
    // on the dead zombie adds nothing.
    EXPECT_EQ(game_->killedzombie, 1);
    EXPECT_EQ(s->TargetsList.size(), 5u);
}

TEST_F(SpawnerTest, SoldiersGetHealthAndDieThroughTheKit) {
    Spawner* s = MakeWave<Spawner>(3, 0, 0, 10);
    s->minhealth = 75;
    s->maxhealth = 75;
    for (auto& t : s->Targets) t->AddComponent<SoldierHealth>();
    Go(s);
    RunUntil(1);
    for (auto& t : s->Targets) EXPECT_EQ(t->GetComponent<SoldierHealth>()->health, 75.0f);
    // 80 damage against exactly 75 health kills in one hit, and the report takes the soldier off
    // the list, leaving two of three.
    Target(s, 0)->GetComponent<SoldierHealth>()->ApplyDamage(80);
    EXPECT_EQ(game_->killedzombie, 1);
    EXPECT_EQ(s->TargetsList.size(), 2u);
}

}  // namespace
}  // namespace ws
