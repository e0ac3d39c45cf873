#pragma once
// The autoplay bot: plays the game as a player would, only through the touch rig's named buttons
// and sticks and by pressing the buttons shown on screen. It reads what a player sees (which
// panels and buttons are shown, where enemies stand, whether a wall is in the way: the physics
// ray test) and, for its statistics, the run's transcript and a few registered fields.
//
// Call BeforeFrame() before each Runtime::Frame(). Choices are drawn from its own generator,
// seeded from the run's seed, so a headless run is repeatable.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace ws::engine {
class Runtime;
}

namespace ws {
class GameObject;
class Component;
class PlayerCharacter;
}  // namespace ws

namespace ws::bot {

// How good a player the bot is.
struct Skill {
    std::string name = "best";
    double reaction = 0.15;  // seconds from seeing a target to the first shot
    float aimError = 0.0f;   // degrees: spread of the aim's offset from the point aimed at
    float turnGain = 0.5f;   // share of the remaining aim angle closed per frame
    bool aimHead = true;     // aims at heads (else at bodies)

    // "best", "good" or "poor"; nothing for another name.
    static std::optional<Skill> Named(std::string_view name);
};

// One mission played to an ending (or left).
struct MissionRecord {
    int mode = 0;
    int level = 0;
    int attempt = 1;       // 1 for the first try of this level in this run
    std::string result;    // "won", "lost", "time-over", "left"
    double timeLimit = 0;  // seconds
    double timeUsed = 0;   // seconds of the limit used
    float healthLeft = 0;  // the player's health at the end
    int shots = 0, hits = 0, headshots = 0;
    long cashEarned = 0;  // "Cash" at the end minus at the start
};

struct BotOptions {
    Skill skill;
    uint64_t seed = 1;
    // Soak play: goes on after the campaign with random levels, and now and then pauses,
    // restarts, leaves a mission, visits the shop and the skin list.
    bool soak = false;
    double clickDelay = 0.4;  // seconds between two presses on menus
    int maxAttempts = 4;      // tries of one level before the bot gives the mode up
    int levels = 15;          // levels of each mode the campaign plays (a shorter campaign for tests)
};

class AutoPlayer {
public:
    AutoPlayer(engine::Runtime& rt, BotOptions opts);
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    void BeforeFrame();

    // Every mode won to its last level, or given up.
    bool done() const;
    // Levels the bot could not win in maxAttempts tries ("Zombie level 12"), in order.
    const std::vector<std::string>& givenUp() const { return givenUp_; }
    const std::vector<MissionRecord>& missions() const { return missions_; }
    // Heard when a mission ends (a record is added).
    std::function<void(const MissionRecord&)> onMission;
    // Seconds since the bot last pressed a menu button or played a mission frame: a screen
    // where no press leads on shows up here.
    double idleSeconds() const;

    // The prices shown on the buy buttons the bot pressed since the last call (what those
    // presses may take from "Cash").
    long TakeCharges() {
        long c = charges_;
        charges_ = 0;
        return c;
    }

    // Whether a ray from `eye` to `point` reaches `enemy` first (the player's own colliders
    // aside): walls and other bodies block the bot's sight as they block a shot.
    static bool Visible(const GameObject& player, Vec3 eye, Vec3 point, const GameObject& enemy);
    // The look stick's deflection that makes the player's input record read `turn` (each
    // component -1..1 of the full turn rate) at a 60 Hz frame: the inverse of the input
    // mapping's squaring and radial deadzone.
    static Vec2 LookStick(Vec2 turn, float deadzone);

private:
    struct Target {
        Ref<GameObject> enemy;
        Vec3 point;
        float distance = 0;
        bool zombie = false;
    };

    double Now() const;
    bool Shown(std::string_view path) const;
    bool Click(std::string_view path);  // a shown button at that path; false when none
    bool Buy(const std::string& button, const std::string& priceText);  // a buy press at the price shown
    bool Ready() const;                                                 // the click delay has passed
    void ReleaseControls();
    bool WatchAds();  // true while a full-screen ad is on screen
    void Menu();
    void Shop();
    void LevelSelect();
    void Mission();
    // A mission frame's fighting, in three steps: which enemy to fight, aiming and firing at
    // it, and where to walk.
    struct Sight {
        const Target* pick = nullptr;  // the enemy in sight that the bot fights
        const Target* nearest = nullptr;
        const Target* nearestZombie = nullptr;
    };
    void Fight();
    Sight ChooseTarget(const std::vector<Target>& enemies, const GameObject& body, Vec3 eye);
    void AimAndFire(const Sight& sight, GameObject& body, GameObject& cam, Vec3 eye);
    float Reach(const GameObject& body) const;  // how far off the bot can still hit
    void Steer(const Sight& sight, const PlayerCharacter& player, float reach);
    void EndMission(const std::string& result);
    int NextMode() const;
    std::vector<Target> Enemies(Vec3 eye);
    void Look(GameObject& body, GameObject& cam, Vec3 point, float sensitivity);
    void OnLine(std::string_view kind, std::string_view detail);

    engine::Runtime& rt_;
    BotOptions opt_;
    std::mt19937_64 rng_;
    int listener_ = 0;
    Skill skill_;  // the skill of the mission under way

    std::string scene_;
    ObjectId missionId_{};  // the mission controller's object: a restart makes a new one
    double nextClick_ = 0;
    double lastProgress_ = 0;
    long charges_ = 0;
    int adId_ = 0;
    double adCloseAt_ = 0;

    // campaign
    std::array<bool, 3> complete_{};
    std::array<int, 3> losses_{};  // losses in a row on the current level of each mode
    std::vector<std::string> givenUp_;
    std::vector<MissionRecord> missions_;
    int lastMode_ = -1;

    // level map
    int wantMode_ = -1, wantLevel_ = -1, mapStep_ = 0;

    // shop
    std::array<int, 7> price_{};  // -1 unknown; owned guns read 0
    std::array<bool, 7> owned_{};
    int surveyGun_ = -1;     // gun whose tile was pressed last
    bool shopDone_ = false;  // this visit's purchase is over
    long cashAtShop_ = -1;   // cash at the last shop visit
    bool wantSkins_ = false;

    // mission
    bool inMission_ = false, started_ = false, recorded_ = false, fightStarted_ = false;
    MissionRecord current_;
    long cashAtStart_ = 0;
    Ref<GameObject> target_;
    double targetSince_ = 0, offsetSince_ = -1;
    float offYaw_ = 0, offPitch_ = 0;
    bool firing_ = false;
    bool reloadHeld_ = false;  // the reload button is down for one frame
    double pauseAt_ = -1;      // soak: when to press pause in this mission
};

}  // namespace ws::bot
