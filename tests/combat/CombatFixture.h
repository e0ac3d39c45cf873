/*
 * Gives combat tests a running game without a real scene: a temporary content folder, an empty
 * arena, and hand-built characters. A test builds what it needs, runs a frame so that components
 * start, calls Mark, deals damage, and then reads the result from component fields, the stored
 * cash and the runtime's transcript. Count and Created look at transcript lines from the last mark
 * onward, so hits made before it do not show up there. Cash has no such mark and is the stored
 * total.
 */
#pragma once
// A headless runtime with the game's four combat assets, the cue player, and builders for a
// player, zombies and soldiers put together as the gameplay scenes put them together.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../engine/EngineFixture.h"
#include "app/Game.h"
#include "game/GameManager.h"
#include "game/SoundCall.h"
#include "platform/Audio.h"
#include "platform/CharacterKit.h"
#include "platform/Colliders.h"
#include "platform/Minimap.h"
#include "platform/PrefsStore.h"
#include "platform/SceneObjects.h"
#include "platform/SquadKit.h"
#include "platform/Widgets.h"

namespace ws::test {

class CombatTest : public ::testing::Test {
protected:
    // The order matters: content files must exist before the runtime is made from them, and the
    // static game state is reset before any component can see it.
    void SetUp() override {
        dir_ = MakeTempDir("combat");
        WriteFile(dir_ / "content/build.json", R"({"scenes": ["Arena"]})");
        WriteFile(dir_ / "content/scenes/Arena.json", R"({"objects": []})");
        std::filesystem::create_directories(dir_ / "content/assets");
        for (const char* a : {"Skull Canvas", "MedKit", "fifty", "ten"})
            std::filesystem::copy_file(
                std::filesystem::path(WS_SOURCE_DIR) / "content/assets" / (std::string(a) + ".json"),
                dir_ / "content/assets" / (std::string(a) + ".json"));
        engine::RuntimeConfig cfg;
        cfg.dataDir = dir_ / "data";
        cfg.contentDir = dir_ / "content";
        // The arena is listed in the build but not loaded at the start; tests create their objects
        // directly.
        cfg.loadFirstScene = false;
        cfg.lockstepEvents = true;
        // These statics belong to the process, not to the runtime, so values from the previous
        // test would carry over into this one.
        SoundCall::instance = nullptr;
        GameManager::instance = nullptr;
        GameManager::Headshots = 0;
        rt_ = std::make_unique<engine::Runtime>(cfg);
        app::Game::Install();

        GameObject* cues = CreateObject("Cues");
        cues->AddComponent<AudioSource>();
        auto* sc = cues->AddComponent<SoundCall>();
        // The cue is set before the frame that starts the component, so a hit sound is ready when
        // the test body begins.
        sc->HitSound = {"hit"};
        rt_->Frame();
    }
    // Undoes SetUp in reverse: the game's hooks go first, then the runtime, and the folder last
    // because the runtime was given its paths.
    void TearDown() override {
        app::Game::Uninstall();
        rt_.reset();
        std::filesystem::remove_all(dir_);
    }

    // The player's body (tag "Player") with the camera as its child at eye height.
    PlayerCharacter* MakePlayer(Vec3 at = {}) {
        // The caller runs a frame afterwards to let the components start. Fields a test wants to
        // control, such as hitPoints, are set after that frame.
        GameObject* body = CreateObject("Player");
        body->SetTag("Player");
        body->transform().SetPosition(at);
        auto* p = body->AddComponent<PlayerCharacter>();
        body->AddComponent<WeaponManager>();
        GameObject* cam = CreateObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetParent(&body->transform());
        cam->transform().SetLocalPosition({0, 1.6f, 0});
        cam->AddComponent<PlayerCamera>()->playerObj = body;
        cam->AddComponent<LookControl>()->playerObj = body;
        p->mainCamera = cam;
        return p;
    }

    // A zombie as the spawner finds it: hidden until brought in, with a head, a body and a bar.
    EnemyCharacter* MakeZombie(const std::string& name, float hp, Vec3 at = {0, 0, 10}, bool show = true) {
        GameObject* root = CreateObject(name);
        // Hidden while it is put together, because activation copies hitPoints into the bar's
        // range and hides the bar. Health and bar must be in place by then; pass show as false to
        // change them first.
        root->SetActive(false);
        root->transform().SetPosition(at);
        auto* z = root->AddComponent<EnemyCharacter>();
        z->hitPoints = hp;
        GameObject* bar = Child(root, "HealthBar", {0, 2.2f, 0});
        Child(bar, "Fill", {})->AddComponent<Slider>();
        z->ZombieHealth = bar;
        GameObject* head = Child(root, "Head", {0, 1.7f, 0});
        head->SetTag("Flesh");
        head->AddComponent<SphereCollider>()->radius = 0.15f;
        auto* hp_ = head->AddComponent<EnemyBodyPart>();
        hp_->character = z;
        // Doubles the player's hits only: 20 damage takes 40 health from the player and 20 from
        // another source.
        hp_->damageMultiplier = 2;
        hp_->headShotSound = {"zombie_headshot"};
        hp_->Skull = "Skull Canvas";
        GameObject* torso = Child(root, "Torso", {0, 1.0f, 0});
        torso->SetTag("Flesh");
        torso->AddComponent<BoxCollider>()->size = {0.5f, 0.8f, 0.3f};
        torso->AddComponent<EnemyBodyPart>()->character = z;
        if (show) root->SetActive(true);
        return z;
    }

    // A soldier with a head hit box (`HeadShot` set, its own audio source) and a chest hit box.
    SoldierHealth* MakeSoldier(const std::string& name, float hp, Vec3 at = {0, 0, 10}) {
        // Unlike the zombie's parts, the hit boxes are given no pointer to the health component;
        // being children of its object is the one link made here.
        GameObject* root = CreateObject(name);
        root->transform().SetPosition(at);
        auto* s = root->AddComponent<SoldierHealth>();
        s->health = hp;
        root->AddComponent<MinimapMarker>();
        Child(root, "Marker", {0, 3, 0});
        GameObject* head = Child(root, "Head", {0, 1.7f, 0});
        head->SetTag("HitBox");
        head->AddComponent<SphereCollider>()->radius = 0.15f;
        head->AddComponent<AudioSource>();
        auto* hb = head->AddComponent<SoldierHitBox>();
        // A hit of 20 on the head takes 60 health.
        hb->damageMultiplier = 3;
        hb->HeadShot = true;
        hb->headsound = {"soldier_headshot"};
        GameObject* chest = Child(root, "Chest", {0, 1.2f, 0});
        chest->SetTag("HitBox");
        chest->AddComponent<BoxCollider>()->size = {0.5f, 0.6f, 0.3f};
        chest->AddComponent<SoldierHitBox>();
        return s;
    }

    // The parent is set before the local position, so the offset is measured from the parent.
    static GameObject* Child(GameObject* parent, const std::string& name, Vec3 local) {
        GameObject* g = CreateObject(name);
        g->transform().SetParent(&parent->transform());
        g->transform().SetLocalPosition(local);
        return g;
    }
    // The name must be a child the builder made, "Head" or "Torso", since the lookup result is
    // used unchecked.
    static EnemyBodyPart* Part(EnemyCharacter* z, const char* name) {
        return z->gameObject().transform().Find(name)->gameObject().GetComponent<EnemyBodyPart>();
    }
    // Takes "Head" or "Chest", under the same condition as Part.
    static SoldierHitBox* Box(SoldierHealth* s, const char* name) {
        return s->gameObject().transform().Find(name)->gameObject().GetComponent<SoldierHitBox>();
    }

    // Transcript lines of a kind (and, when given, with that exact detail) since the last Mark().
    int Count(const std::string& kind, const std::string& detail = {}) const {
        // An empty detail matches every line of the kind.
        int n = 0;
        const auto& lines = rt_->transcript().lines();
        for (size_t i = mark_; i < lines.size(); ++i)
            if (lines[i].kind == kind && (detail.empty() || lines[i].detail == detail)) ++n;
        return n;
    }
    // Created assets by name since the last Mark().
    int Created(const std::string& asset) const {
        int n = 0;
        const auto& lines = rt_->transcript().lines();
        // Matches the name as a prefix together with the space after it, so "ten" does not count
        // an asset whose name merely begins with those letters.
        for (size_t i = mark_; i < lines.size(); ++i)
            if (lines[i].kind == "create" && lines[i].detail.rfind(asset + " ", 0) == 0) ++n;
        return n;
    }
    void Mark() { mark_ = rt_->transcript().lines().size(); }
    static int Cash() { return Prefs().GetInt("Cash"); }
    // The timed tests count 60 frames to a second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt_->Frame();
    }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Runtime> rt_;
    // Zero until the first Mark, so counts then cover the whole transcript, set-up included.
    size_t mark_ = 0;
};

}  // namespace ws::test
