#include "bot/AutoPlayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "engine/Runtime.h"
#include "kits/TouchControls.h"
#include "platform/AdsOnScreen.h"
#include "platform/CharacterKit.h"
#include "platform/Colliders.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/SquadKit.h"
#include "platform/Widgets.h"

namespace ws::bot {

namespace {

constexpr float kDegrees = 180.0f / 3.14159265358979f;
constexpr int kModes = 3, kLevels = 15, kGuns = 7;
const char* const kModeNames[kModes] = {"SandStorm", "Scifi", "Zombie"};
const char* const kScenes[kModes] = {"GamePlay SandStorm", "GamePlay Scifi", "GamePlay Zombie"};
const std::string kShop = "Canvas/GunShopPanel/GunsParent/GunScroll/";

// The first live component of a registered class (in creation order), and a registered field
// of it. Read from the world's lists by class, not a walk over every component.
Component* LiveOf(const char* cls) {
    const ClassInfo* c = Registry::Get().Find(cls);
    if (!c) return nullptr;
    Component* best = nullptr;
    for (const std::vector<Component*>* list : detail::ComponentsOfType(c->type, c->isInstance))
        for (Component* comp : *list) {
            if (best && detail::CreationOrder(*comp) > detail::CreationOrder(*best)) break;
            if (comp->gameObject().activeInHierarchy()) {
                best = comp;
                break;
            }
        }
    return best;
}

// The live components of class T that are alive, in creation order: what FindObjectsOfType<T>
// gives less the dead, with only the live ones cast and sorted: a mission's scene holds a few
// live fighters among some two hundred hidden ones.
template <class T>
std::vector<T*> AliveOfType() {
    std::vector<T*> out;
    for (const std::vector<Component*>* list : detail::ComponentsOfType(typeid(T), &detail::IsA<T>))
        for (Component* c : *list)
            if (c->gameObject().activeInHierarchy())
                if (T* t = dynamic_cast<T*>(c); t->alive()) out.push_back(t);
    std::sort(out.begin(), out.end(),
              [](const T* a, const T* b) { return detail::CreationOrder(*a) < detail::CreationOrder(*b); });
    return out;
}

template <class T>
const T* FieldOf(const char* cls, const char* field, Kind kind) {
    Component* comp = LiveOf(cls);
    if (!comp) return nullptr;
    const ClassInfo* owner = nullptr;
    const FieldDesc* f = Registry::Get().Of(*comp)->FindField(field, &owner);
    if (!f || f->type->kind != kind) return nullptr;
    return static_cast<const T*>(f->addr(owner->self(comp)));
}

int StaticInt(const char* cls, const char* field) {
    const ClassInfo* c = Registry::Get().Find(cls);
    const StaticFieldDesc* f = c ? c->FindStatic(field) : nullptr;
    return f && f->type->kind == Kind::Int ? *static_cast<const int*>(f->address) : 0;
}

// The whole number in a price or cash text ("1500", "$ 1,500"); -1 when there is none.
long Number(std::string_view s) {
    long v = -1;
    for (char ch : s)
        if (std::isdigit(static_cast<unsigned char>(ch))) v = (v < 0 ? 0 : v * 10) + (ch - '0');
    return v;
}

Text* TextAt(std::string_view path) {
    GameObject* g = FindObject(path);
    return g ? g->GetComponent<Text>() : nullptr;
}

bool BelongsTo(const GameObject* g, const GameObject& root) {
    for (; g; g = g->parent())
        if (g == &root) return true;
    return false;
}

float Wrap(float deg) {
    while (deg > 180) deg -= 360;
    while (deg < -180) deg += 360;
    return deg;
}

float YawOf(Vec3 d) { return std::atan2(d.x, d.z) * kDegrees; }
float PitchOf(Vec3 d) { return -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kDegrees; }

kits::OnScreenControls& Screen() { return kits::TouchControls::Current().screen(); }

}  // namespace

std::optional<Skill> Skill::Named(std::string_view name) {
    Skill s;
    s.name = std::string(name);
    if (name == "best") return s;
    if (name == "good") {
        s.reaction = 0.35;
        s.aimError = 1.0f;
        s.turnGain = 0.25f;
        s.aimHead = false;
        return s;
    }
    if (name == "poor") {
        s.reaction = 0.9;
        s.aimError = 4.0f;
        s.turnGain = 0.08f;
        s.aimHead = false;
        return s;
    }
    return std::nullopt;
}

AutoPlayer::AutoPlayer(engine::Runtime& rt, BotOptions opts)
    : rt_(rt), opt_(std::move(opts)), rng_(opt_.seed), skill_(opt_.skill) {
    price_.fill(-1);
    listener_ =
        rt_.transcript().Listen([this](const engine::Transcript::Line& l) { OnLine(l.kind, l.detail); });
}

AutoPlayer::~AutoPlayer() { rt_.transcript().Unlisten(listener_); }

Vec2 AutoPlayer::LookStick(Vec2 out, float deadzone) {
    float len = out.Length();
    if (len < 1e-4f) return {};
    if (len > 1) {
        out = out * (1 / len);
        len = 1;
    }
    float accel = deadzone + (1 - deadzone) * len;  // length before the deadzone
    Vec2 a = out * (accel / len);
    auto root = [](float v) { return v < 0 ? -std::sqrt(-v) : std::sqrt(v); };
    return {root(a.x), root(a.y)};
}

double AutoPlayer::Now() const { return rt_.time.unscaled; }
double AutoPlayer::idleSeconds() const { return Now() - lastProgress_; }

bool AutoPlayer::done() const {
    return std::all_of(complete_.begin(), complete_.end(), [](bool b) { return b; }) && !opt_.soak;
}

void AutoPlayer::OnLine(std::string_view kind, std::string_view detail) {
    // A screen that changes, an enemy that comes, is hit or falls: the game is moving on.
    if (kind == "scene" || kind == "show" || kind == "hide" || kind == "spawn" || kind == "kill" ||
        kind == "damage" || kind == "player-health")
        lastProgress_ = Now();
    if (!inMission_ || !started_ || recorded_) return;
    if (kind == "cue" && detail.rfind("fire_", 0) == 0) ++current_.shots;
    if (kind == "damage") ++current_.hits;
}

bool AutoPlayer::Shown(std::string_view path) const {
    GameObject* g = FindObject(path);
    return g && g->activeInHierarchy();
}

bool AutoPlayer::Ready() const { return Now() >= nextClick_; }

bool AutoPlayer::Click(std::string_view path) {
    for (GameObject* g : FindObjects(path)) {
        auto* b = g->GetComponent<Button>();
        if (!b) continue;
        // A press runs game code between frames: a scene it loads comes in when the press is over.
        rt_.HoldLoads(true);
        b->Click();
        rt_.HoldLoads(false);
        nextClick_ = Now() + opt_.clickDelay;
        lastProgress_ = Now();
        return true;
    }
    return false;
}

bool AutoPlayer::Buy(const std::string& button, const std::string& priceText) {
    Text* t = TextAt(priceText);
    long price = t && t->gameObject().activeInHierarchy() ? Number(t->text) : -1;
    if (!Click(button)) return false;
    if (price > 0) charges_ += price;
    return true;
}

void AutoPlayer::ReleaseControls() {
    auto& s = Screen();
    if (firing_) s.Release("Fire");
    if (reloadHeld_) s.Release("Reload");
    firing_ = reloadHeld_ = false;
    for (const char* axis : {"Joystick Move X", "Joystick Move Y", "Joystick Look X", "Joystick Look Y"})
        s.SetAxis(axis, 0);
}

bool AutoPlayer::WatchAds() {
    // A full-screen ad covers the game: nothing behind it can be pressed. In a soak the viewer
    // closes it at a random moment, before or after its reward; else the viewer setting does.
    const std::optional<AdsOnScreen::Item> ad = AdsOnScreen::FullScreen();
    if (!ad) return false;
    lastProgress_ = Now();
    ReleaseControls();
    if (!opt_.soak) return true;
    if (ad->id != adId_) {
        adId_ = ad->id;
        adCloseAt_ = Now() + std::uniform_real_distribution<double>(0.5, 8.0)(rng_);
    }
    if (Now() >= adCloseAt_) AdsOnScreen::Close(ad->id);
    return true;
}

void AutoPlayer::BeforeFrame() {
    if (WatchAds()) {
        nextClick_ = Now() + opt_.clickDelay;  // the screen behind comes back first
        return;
    }
    if (rt_.activeScene() != scene_) {
        if (inMission_ && !recorded_ && started_) EndMission("left");
        scene_ = rt_.activeScene();
        inMission_ = false;
        mapStep_ = 0;
        shopDone_ = false;
        surveyGun_ = -1;
        ReleaseControls();
        lastProgress_ = Now();
        nextClick_ = Now() + opt_.clickDelay;
    }
    if (scene_ == "MainMenu")
        Menu();
    else if (scene_ == "LevelSelection")
        LevelSelect();
    else if (scene_.rfind("GamePlay ", 0) == 0)
        Mission();
    else
        lastProgress_ = Now();  // the splash moves on by itself
}

// ---- menus --------------------------------------------------------------------------------------

int AutoPlayer::NextMode() const {
    // Round the modes, so cash from one buys guns for the others.
    for (int k = 1; k <= kModes; ++k) {
        int m = (lastMode_ + k + kModes) % kModes;
        if (!complete_[size_t(m)]) return m;
    }
    return -1;
}

void AutoPlayer::Menu() {
    if (!Ready()) return;
    if (Shown("Canvas/ExitDialogue")) {
        Click("Canvas/ExitDialogue/NoButton");
        return;
    }
    if (Shown("Canvas/CrossPromoPanel")) {
        Click("Canvas/CloseBtn");
        return;
    }
    if (Shown("Canvas/SkinShopPanel")) {
        for (const char* ok :
             {"Canvas/SkinShopPanel/NotEnoughCoins/OkBtn", "Canvas/SkinShopPanel/Successfull/OkBtn"})
            if (Click(ok)) return;
        // Soak: a skin tile of the equipped gun, now and then a purchase, then back.
        std::uniform_int_distribution<int> pick(0, 3);
        int p = pick(rng_);
        if (p < 2) {
            int gun = StaticInt("GameManager", "GunNum");
            if (Click("Canvas/SkinShopPanel/SkinList/Groups/Gun" + std::to_string(gun) + "Skins/Skin" +
                      std::to_string(1 + p)))
                return;
        }
        if (p == 2 &&
            Buy("Canvas/SkinShopPanel/SkinList/BuyBtn", "Canvas/SkinShopPanel/SkinList/PriceObj/PriceText"))
            return;
        wantSkins_ = false;
        Click("Canvas/SkinShopPanel/SkinList/BackBtn");
        return;
    }
    if (Shown("Canvas/GunShopPanel")) {
        Shop();
        return;
    }
    if (Shown("Canvas/Maps")) {
        Click("Canvas/Maps/BackButton");
        return;
    }
    if (Shown("Canvas/MainPanel")) {
        long cash = rt_.prefs().GetInt("Cash");
        bool allOwned = std::all_of(owned_.begin(), owned_.end(), [](bool b) { return b; });
        bool skins = opt_.soak && std::bernoulli_distribution(allOwned ? 0.2 : 0.3)(rng_);
        if ((!allOwned && cash != cashAtShop_ && cash >= 1500) || (skins && allOwned)) {
            cashAtShop_ = cash;
            wantSkins_ = skins;
            Click("Canvas/MainPanel/ArmoryButton");
            return;
        }
        if (opt_.soak && std::bernoulli_distribution(0.15)(rng_)) {
            // The exit dialog (answered no), the sound switch, the free-cash offer.
            const char* const extras[] = {"Canvas/MainPanel/ExitButton", "Canvas/MainPanel/SoundButton",
                                          "Canvas/MainPanel/FreeCashButton"};
            if (Click(extras[std::uniform_int_distribution<int>(0, 2)(rng_)])) return;
        }
        Click("Canvas/MainPanel/PlayButton");
    }
}

void AutoPlayer::Shop() {
    for (const char* ok :
         {"Canvas/GunShopPanel/NotEnoughCoins/OkBtn", "Canvas/GunShopPanel/Successfull/OkBtn"})
        if (Click(ok)) return;
    // What the last pressed tile showed: a buy button and a price, or neither for a gun owned.
    if (surveyGun_ >= 0) {
        size_t g = size_t(surveyGun_);
        owned_[g] = !Shown(kShop + "Info/BuyBtn");
        if (!owned_[g])
            if (Text* t = TextAt(kShop + "Info/PricePanel/PriceText")) price_[g] = int(Number(t->text));
        if (owned_[g] && price_[g] < 0) price_[g] = 0;
    }
    if (shopDone_) {
        if (wantSkins_ && Click(kShop + "Info/ChangeSkinBtn")) return;
        Click(kShop + "BackBtn");
        return;
    }
    // Look at every gun once per visit: what is owned, what each costs.
    int next = surveyGun_ + 1;
    if (next < kGuns) {
        surveyGun_ = next;
        Click(kShop + "GunList/Gun" + std::to_string(next));
        return;
    }
    long cash = -1;
    if (Text* t = TextAt("Canvas/GunShopPanel/Header/CashText")) cash = Number(t->text);
    // The dearest gun owned is the one to carry; a dearer one is better.
    int best = -1;
    for (int g = 0; g < kGuns; ++g)
        if (owned_[size_t(g)] && (best < 0 || price_[size_t(g)] >= price_[size_t(best)])) best = g;
    int buy = -1;
    for (int g = 0; g < kGuns; ++g) {
        int p = price_[size_t(g)];
        if (owned_[size_t(g)] || p < 0 || p > cash) continue;
        if (best >= 0 && p <= price_[size_t(best)]) continue;
        if (buy < 0 || p > price_[size_t(buy)]) buy = g;
    }
    shopDone_ = true;
    surveyGun_ = -1;
    if (buy >= 0) {
        // Pressing the tile chooses the gun; the buy button pays and equips it.
        if (Click(kShop + "GunList/Gun" + std::to_string(buy))) {
            nextClick_ = Now();
            Buy(kShop + "Info/BuyBtn", kShop + "Info/PricePanel/PriceText");
            owned_[size_t(buy)] = true;
        }
    } else if (best >= 0) {
        Click(kShop + "GunList/Gun" + std::to_string(best));
    }
}

void AutoPlayer::LevelSelect() {
    if (!Ready()) return;
    const std::string map = "Canvas/LevelMap/";
    if (!Shown(map + "StartButton")) return;  // loading
    if (mapStep_ == 0) {
        int m = NextMode();
        if (m < 0) {
            // Soak after the campaign: any mode, any level open to it.
            m = std::uniform_int_distribution<int>(0, kModes - 1)(rng_);
        }
        wantMode_ = m;
        Click(map + "ModeButtons/Mode" + std::to_string(m));
        mapStep_ = 1;
        return;
    }
    if (mapStep_ == 1) {
        int unlocked = std::clamp(rt_.prefs().GetInt(std::string("UnlockedLevel_") + kModeNames[wantMode_]),
                                  0, NextMode() >= 0 ? opt_.levels - 1 : kLevels - 1);
        // The campaign takes the next level open; soak play after it any level open.
        wantLevel_ = NextMode() >= 0 ? unlocked : std::uniform_int_distribution<int>(0, unlocked)(rng_);
        Click(map + "Pages/Page" + std::to_string(wantMode_) + "/Content/Level" + std::to_string(wantLevel_));
        mapStep_ = 2;
        return;
    }
    if (mapStep_ == 2) {
        lastMode_ = wantMode_;
        Click(map + "StartButton");
        mapStep_ = 3;
    }
}

// ---- missions -----------------------------------------------------------------------------------

void AutoPlayer::EndMission(const std::string& result) {
    recorded_ = true;
    current_.result = result;
    if (const float* left = FieldOf<float>("GamePlay", "totalTime", Kind::Float))
        current_.timeUsed = std::max(0.0, current_.timeLimit - double(std::max(*left, 0.0f)));
    if (auto* p = FindObjectOfType<PlayerCharacter>(true)) current_.healthLeft = std::max(p->hitPoints, 0.0f);
    current_.headshots = StaticInt("GameManager", "Headshots");
    current_.cashEarned = long(rt_.prefs().GetInt("Cash")) - cashAtStart_;
    size_t m = size_t(current_.mode);
    if (result == "won") {
        losses_[m] = 0;
        if (current_.level >= opt_.levels - 1) complete_[m] = true;
    } else if (result != "left") {
        if (++losses_[m] >= opt_.maxAttempts && !complete_[m]) {
            complete_[m] = true;  // given up: the campaign check reports it
            givenUp_.push_back(std::string(kModeNames[m]) + " level " + std::to_string(current_.level));
        }
    }
    missions_.push_back(current_);
    if (onMission) onMission(current_);
    ReleaseControls();
}

void AutoPlayer::Mission() {
    Component* gp = LiveOf("GamePlay");
    if (!gp) return;
    if (!inMission_ || gp->gameObject().id() != missionId_) {
        if (inMission_ && started_ && !recorded_) EndMission("left");
        inMission_ = true;
        missionId_ = gp->gameObject().id();
        started_ = recorded_ = false;
        current_ = {};
        for (int m = 0; m < kModes; ++m)
            if (scene_ == kScenes[m]) current_.mode = m;
        current_.level = rt_.prefs().GetInt("SelectedLevel");
        int tries = 1;
        for (auto it = missions_.rbegin(); it != missions_.rend(); ++it) {
            if (it->mode != current_.mode || it->level != current_.level || it->result == "won") break;
            ++tries;
        }
        current_.attempt = tries;
        if (opt_.soak && NextMode() < 0) {
            // After the campaign, players of every skill: every kind of ending comes up.
            const char* const skills[] = {"best", "good", "poor"};
            skill_ = *Skill::Named(skills[std::uniform_int_distribution<int>(0, 2)(rng_)]);
        }
        target_ = {};
        pauseAt_ = -1;
        ReleaseControls();
        nextClick_ = Now() + opt_.clickDelay;
    }

    // The paths looked at every frame are written out whole: no string is built for a look.
    const std::string ui = "Canvas/";
    // The end panels: the first one seen is the mission's ending.
    struct End {
        const char* panel;  // its path
        const char* result;
    };
    for (End e : {End{"Canvas/LevelCompleteDG", "won"}, End{"Canvas/LevelFailedDG", "lost"},
                  End{"Canvas/TimeOverDG", "time-over"}}) {
        if (!Shown(e.panel)) continue;
        if (started_ && !recorded_) EndMission(e.result);
        if (!Ready()) return;
        if (Click(ui + "RateUsDG/LaterButton")) return;
        std::string p = std::string(e.panel) + "/";
        bool won = std::string(e.result) == "won";
        if (won && Shown(ui + "GameCompleteDG") && Click(ui + "GameCompleteDG/MainMenuButton")) return;
        // After a loss the same level again; after a win back through the menus (shop, next mode).
        if (!won && !complete_[size_t(current_.mode)]) {
            Click(p + "RestartButton");
            return;
        }
        if (opt_.soak && won && std::bernoulli_distribution(0.3)(rng_) && Click(p + "NextButton")) return;
        Click(p + "MainMenuButton");
        return;
    }
    if (Shown("Canvas/PauseDG")) {
        ReleaseControls();
        if (!Ready()) return;
        const char* choice = "ResumeButton";
        if (opt_.soak) {
            int r = std::uniform_int_distribution<int>(0, 9)(rng_);
            choice = r == 0 ? "MainMenuButton" : r == 1 ? "RestartButton" : "ResumeButton";
        }
        Click(ui + "PauseDG/" + choice);
        return;
    }
    if (Shown("Canvas/ObjectiveDG/StartButton")) {
        if (Ready() && Click(ui + "ObjectiveDG/StartButton")) {
            started_ = true;
            fightStarted_ = false;
            cashAtStart_ = rt_.prefs().GetInt("Cash");
            if (const float* t = FieldOf<float>("GamePlay", "totalTime", Kind::Float))
                current_.timeLimit = *t;
        }
        return;
    }
    if (Shown("Canvas/HUD/Tutorial/GotItButton")) {
        if (Ready()) Click(ui + "HUD/Tutorial/GotItButton");
        return;
    }
    if (!started_ || recorded_) return;
    if (opt_.soak) {
        if (pauseAt_ < 0) pauseAt_ = Now() + std::uniform_real_distribution<double>(5, 120)(rng_);
        if (Now() >= pauseAt_ && Shown("Canvas/HUD/Controls/PauseButton")) {
            pauseAt_ = Now() + std::uniform_real_distribution<double>(30, 600)(rng_);
            ReleaseControls();
            Click(ui + "HUD/Controls/PauseButton");
            return;
        }
    }
    Fight();
}

bool AutoPlayer::Visible(const GameObject& player, Vec3 eye, Vec3 point, const GameObject& enemy) {
    Vec3 d = point - eye;
    float dist = d.Length();
    if (dist < 1e-3f) return true;
    auto hit = Physics::RaycastFirst(eye, d * (1 / dist), dist + 0.5f,
                                     [&player](const GameObject& g) { return BelongsTo(&g, player); });
    return hit && BelongsTo(hit->gameObject, enemy);
}

std::vector<AutoPlayer::Target> AutoPlayer::Enemies(Vec3 eye) {
    std::vector<Target> out;
    bool head = skill_.aimHead;
    for (EnemyCharacter* z : AliveOfType<EnemyCharacter>()) {
        Vec3 p = z->transform().position() + Vec3{0, 1.15f, 0};
        for (EnemyBodyPart* part : z->gameObject().GetComponentsInChildren<EnemyBodyPart>())
            if (!part->headShotSound.empty() == head) {
                p = part->transform().position();
                break;
            }
        out.push_back({&z->gameObject(), p, (p - eye).Length(), true});
    }
    for (SoldierHealth* s : AliveOfType<SoldierHealth>()) {
        Vec3 p = s->transform().position() + Vec3{0, 0.9f, 0};
        for (SoldierHitBox* box : s->gameObject().GetComponentsInChildren<SoldierHitBox>())
            if (box->HeadShot == head) {
                p = box->transform().position();
                break;
            }
        out.push_back({&s->gameObject(), p, (p - eye).Length(), false});
    }
    return out;
}

void AutoPlayer::Look(GameObject& body, GameObject& cam, Vec3 point, float sensitivity) {
    Vec3 d = point - cam.transform().position();
    float wantYaw = YawOf(d) + offYaw_, wantPitch = PitchOf(d) + offPitch_;
    float yawErr = Wrap(wantYaw - YawOf(body.transform().forward()));
    float pitchErr = wantPitch - PitchOf(cam.transform().forward());
    float gain = skill_.turnGain;
    float s = std::max(sensitivity, 1e-3f);
    // The record turns lookX × sensitivity degrees a frame, lookY the other way for the pitch.
    Vec2 out{yawErr * gain / s, -pitchErr * gain / s};
    float frameScale = std::max(rt_.time.smooth * 60.0f, 1e-3f);
    out = out * (1 / frameScale);
    Vec2 stick = LookStick(out, 0.2f);
    Screen().SetAxis("Joystick Look X", stick.x);
    Screen().SetAxis("Joystick Look Y", stick.y);
}

// ---- fighting: target choice, aim and fire, steering --------------------------------------------

namespace {
// Target choice: the target under fire is kept over a nearer one until that one is this much
// nearer (a factor of distances), so the bot does not flick between two enemies.
constexpr float kKeepTargetFactor = 1.5f;
// Aim: a drawn aim offset (the skill's spread) is held this long before a new one is drawn.
constexpr double kAimOffsetHold = 0.5;
// Fire: the shot is taken when the aim is within the angle that the aimed part fills at its
// distance (half sizes in metres), never narrower than kMinFireCone degrees.
constexpr float kHeadHalfSize = 0.12f, kBodyHalfSize = 0.2f;
constexpr float kMinFireCone = 0.3f;
// Reach: as far as the gun carries (kRangeShare of its range) and the bot's spread still lands
// within kSpreadLanding metres, but never nearer than kMinReach.
constexpr float kRangeShare = 0.8f, kSpreadLanding = 0.5f, kMinReach = 8.0f;
constexpr float kMinSpreadDegrees = 0.01f;
// Steering: hurt below this share of full health, the bot walks to a health pickup; a zombie
// nearer than kZombieTooClose is backed away from; with none in sight it walks to the nearest
// enemy until kCloseEnough.
constexpr float kLowHealthShare = 0.4f;
constexpr float kZombieTooClose = 7.0f;
constexpr float kCloseEnough = 2.0f;
}  // namespace

AutoPlayer::Sight AutoPlayer::ChooseTarget(const std::vector<Target>& enemies, const GameObject& body,
                                           Vec3 eye) {
    // The nearest enemy in sight; the one under fire keeps the bot's attention while in sight.
    Sight s;
    for (const Target& t : enemies) {
        if (!s.nearest || t.distance < s.nearest->distance) s.nearest = &t;
        if (t.zombie && (!s.nearestZombie || t.distance < s.nearestZombie->distance)) s.nearestZombie = &t;
        if (!Visible(body, eye, t.point, *t.enemy.get())) continue;
        bool current = t.enemy == target_;
        if (!s.pick || (current && t.distance < s.pick->distance * kKeepTargetFactor) ||
            (!(s.pick->enemy == target_) && t.distance < s.pick->distance))
            s.pick = &t;
    }
    Ref<GameObject> was = target_;
    target_ = s.pick ? s.pick->enemy : Ref<GameObject>{};
    if (!(target_ == was)) {
        targetSince_ = Now();
        offsetSince_ = -1;
    }
    return s;
}

void AutoPlayer::AimAndFire(const Sight& s, GameObject& body, GameObject& cam, Vec3 eye) {
    if (offsetSince_ < 0 || Now() - offsetSince_ > kAimOffsetHold) {
        std::normal_distribution<float> err(0.0f, std::max(skill_.aimError, 0.0f));
        offYaw_ = skill_.aimError > 0 ? err(rng_) : 0;
        offPitch_ = skill_.aimError > 0 ? err(rng_) : 0;
        offsetSince_ = Now();
    }
    auto* look = cam.GetComponent<LookControl>();
    float sens = look ? look->workingSensitivity : 1.0f;
    bool fire = false;
    const Target* face = s.pick ? s.pick : s.nearest;
    if (face && Now() - targetSince_ >= skill_.reaction) {
        Look(body, cam, face->point, sens);
        if (s.pick) {
            Vec3 d = s.pick->point - eye;
            Vec3 f = cam.transform().forward();
            float err = std::hypot(Wrap(YawOf(d) + offYaw_ - YawOf(f)), PitchOf(d) + offPitch_ - PitchOf(f));
            float size =
                std::atan2(skill_.aimHead ? kHeadHalfSize : kBodyHalfSize, std::max(s.pick->distance, 0.1f)) *
                kDegrees;
            fire = err < std::max(size, kMinFireCone);
        }
    } else {
        Screen().SetAxis("Joystick Look X", 0);
        Screen().SetAxis("Joystick Look Y", 0);
    }
    if (fire != firing_) {
        if (fire)
            Screen().Press("Fire");
        else
            Screen().Release("Fire");
        firing_ = fire;
    }
    // Between targets a magazine down to less than half is topped up, so the next fight does not
    // run it dry (the reload then comes at the worst moment).
    auto* weapons = body.GetComponent<WeaponManager>();
    Weapon* gun = weapons ? weapons->current() : nullptr;
    if (reloadHeld_) {
        Screen().Release("Reload");
        reloadHeld_ = false;
    } else if (!s.pick && gun && gun->magazineSize > 0 && 2 * gun->rounds < gun->magazineSize &&
               !gun->reloading()) {
        Screen().Press("Reload");
        reloadHeld_ = true;
    }
}

float AutoPlayer::Reach(const GameObject& body) const {
    auto* weapons = body.GetComponent<WeaponManager>();
    Weapon* gun = weapons ? weapons->current() : nullptr;
    float range = gun ? gun->range : 100.0f;
    float spread = std::tan(std::max(skill_.aimError, kMinSpreadDegrees) / kDegrees);
    return std::max(kMinReach, std::min(kRangeShare * range, kSpreadLanding / spread));
}

void AutoPlayer::Steer(const Sight& s, const PlayerCharacter& player, float reach) {
    // Where to walk: to a health pickup when hurt, away from a zombie too close, towards the
    // nearest enemy when none is in sight or the one in sight is too far to hit.
    const GameObject& body = player.gameObject();
    Vec3 me = body.transform().position();
    Vec3 move{};
    HealthPickup* kit = nullptr;
    if (player.hitPoints < kLowHealthShare * player.maximumHitPoints) {
        float bestD = std::numeric_limits<float>::max();
        for (HealthPickup* h : FindObjectsOfType<HealthPickup>()) {
            float dd = (h->transform().position() - me).Length();
            if (dd < bestD) {
                bestD = dd;
                kit = h;
            }
        }
    }
    if (kit) {
        move = kit->transform().position() - me;
    } else if (s.nearestZombie && s.nearestZombie->distance < kZombieTooClose) {
        move = me - s.nearestZombie->enemy->transform().position();
    } else if (!s.pick && s.nearest && s.nearest->distance > kCloseEnough) {
        // Nothing in sight: towards the nearest enemy, round or through what hides it.
        move = s.nearest->enemy->transform().position() - me;
    } else if (s.pick && s.pick->distance > reach) {
        move = s.pick->enemy->transform().position() - me;  // in sight but too far to hit
    }
    move.y = 0;
    float mx = 0, my = 0;
    if (move.SqrLength() > 1e-4f) {
        move = move.Normalized();
        Vec3 fwd = body.transform().forward(), right = body.transform().right();
        fwd.y = right.y = 0;
        mx = Vec3::Dot(move, right.Normalized());
        my = Vec3::Dot(move, fwd.Normalized());
    }
    Screen().SetAxis("Joystick Move X", mx);
    Screen().SetAxis("Joystick Move Y", my);
}

void AutoPlayer::Fight() {
    auto* player = FindObjectOfType<PlayerCharacter>();
    GameObject* cam = player ? player->camera() : nullptr;
    if (!player || !cam || player->restarting) {
        ReleaseControls();
        return;
    }
    GameObject& body = player->gameObject();
    Vec3 eye = cam->transform().position();
    std::vector<Target> enemies = Enemies(eye);
    Sight sight = ChooseTarget(enemies, body, eye);
    AimAndFire(sight, body, *cam, eye);
    Steer(sight, *player, Reach(body));
}

}  // namespace ws::bot
