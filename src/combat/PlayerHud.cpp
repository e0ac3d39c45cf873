/*
 * Redraws the mission HUD from the player's and weapon manager's current state on each Update.
 * Start hides the hit marker and damage arc and records the crosshair's resting size. Update first
 * decides whether play is on screen, then fills the readouts, then derives the timed effects from
 * how long ago the last hit, damage or shot was. The effects therefore need no timers of their
 * own. Widgets are optional, and a missing one is skipped.
 */
#include "combat/PlayerHud.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/CharacterKit.h"
#include "platform/RectTransform.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"
#include "platform/Time.h"

namespace ws {

namespace {

// Degrees in one radian (180 / pi).
constexpr float kDegrees = 57.29578f;

// "#RRGGBBAA", written by hand: the HUD makes one or two a frame.
std::string Hex(float r, float g, float b, float a = 1) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(9, '#');
    size_t at = 1;
    for (float v : {r, g, b, a}) {
        // Clamping keeps c within 0 to 255, so both digit lookups stay in range. For 0.23, c is
        // 59, written as "3B".
        const int c = int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        out[at++] = kDigits[c >> 4];
        out[at++] = kDigits[c & 15];
    }
    return out;
}

const char* MarkerPicture(ShotHit hit) {
    switch (hit) {
        case ShotHit::Kill:
            return "kill_marker";
        case ShotHit::Head:
            return "head_marker";
        // Other hits share this picture; Update hides the marker for ShotHit::None before asking.
        default:
            return "hit_marker";
    }
}

}  // namespace

std::string PlayerHud::HealthColour(float share) {
    share = std::clamp(share, 0.0f, 1.0f);
    // Green above two thirds, amber at a third, red at none: the readout warns as it falls.
    struct Stop {
        float at, r, g, b;
    };
    const Stop stops[] = {
        {0.0f, 1.0f, 0.23f, 0.19f}, {0.35f, 1.0f, 0.72f, 0.24f}, {0.7f, 0.49f, 0.99f, 0.6f}};
    if (share >= stops[2].at) return Hex(stops[2].r, stops[2].g, stops[2].b);
    // Picks the pair of stops around the share and blends between them. A share of 0.175 lies
    // halfway from the first stop to the second, so green is 0.475, blue 0.215, and the result is
    // "#FF7937FF".
    int i = share >= stops[1].at ? 1 : 0;
    const Stop &a = stops[i], &b = stops[i + 1];
    float t = (share - a.at) / (b.at - a.at);
    return Hex(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t);
}

float PlayerHud::ScreenBearing(Vec3 eye, Vec3 forward, Vec3 target) {
    Vec3 d = target - eye;
    // Height is ignored. Angles run from +z towards +x, so facing +z with the target along +x
    // gives 90. Facing 170 with the target at -170 gives -340, which the loops bring to 20;
    // results lie above -180 and up to 180.
    float want = std::atan2(d.x, d.z), facing = std::atan2(forward.x, forward.z);
    float a = (want - facing) * kDegrees;
    while (a > 180) a -= 360;
    while (a <= -180) a += 360;
    return a;
}

void PlayerHud::Start() {
    // A player already assigned is kept; the search is only a fallback.
    if (!player) player = FindObjectOfType<PlayerCharacter>();
    // Update widens the crosshair from this size, so it has to be recorded before the first
    // change.
    if (RectTransform* c = crosshair.get()) crosshairSize_ = c->size;
    if (Image* m = hitMarker.get()) m->SetEnabled(false);
    if (Image* a = damageArc.get()) a->SetEnabled(false);
}

namespace {
// The first component of class T on `g`, as `kept` holds it while it is still there on `g`;
// else looked for again (a component is never moved, and one added later comes after it).
template <class T>
T* KeptOn(GameObject& g, Ref<T>& kept) {
    if (T* t = kept.get(); t && &t->gameObject() == &g) return t;
    T* t = g.GetComponent<T>();
    kept = t;
    return t;
}
}  // namespace

void PlayerHud::Update() {
    PlayerCharacter* p = player.get();
    if (!p) return;
    // The readouts go with the crosshair, each with the plate under it: the pause and end panels
    // hide it, and the medium banner those panels bring sits where the health bar is.
    bool inPlay = !crosshair || crosshair->gameObject().activeInHierarchy();
    // Advances past missing texts too, so a cache slot stays with one readout. After the loop it
    // is 4, the slot for the plate behind the health bar.
    size_t plate = 0;
    for (Component* c : std::initializer_list<Component*>{ammoText.get(), reloadText.get(), gunNameText.get(),
                                                          healthText.get()}) {
        if (c) {
            c->SetEnabled(inPlay);
            if (Image* i = KeptOn(c->gameObject(), plates_[plate])) i->SetEnabled(inPlay);
        }
        ++plate;
    }
    if (Image* f = healthFill.get()) {
        f->SetEnabled(inPlay);
        if (GameObject* bar = f->gameObject().parent())
            if (Image* back = KeptOn(*bar, plates_[plate])) back->SetEnabled(inPlay);
    }
    double now = Time::time();
    WeaponManager* weapons = KeptOn(p->gameObject(), weapons_);
    const Weapon* gun = weapons ? weapons->current() : nullptr;

    if (Text* t = gunNameText.get()) t->text = gun ? gun->displayName : "";
    bool hasMagazine = gun && gun->magazineSize > 0;
    // A gun being reloaded is not empty, so its count stays white and the text reads "RELOADING"
    // instead of "RELOAD".
    bool empty = hasMagazine && !gun->reloading() && gun->rounds <= 0;
    if (Text* t = ammoText.get()) {
        t->text = hasMagazine ? std::to_string(std::max(gun->rounds, 0)) : "";
        t->color = empty ? "#FF3B30" : "#FFFFFF";  // an empty magazine reads red
    }
    if (Text* t = reloadText.get())
        t->text = !hasMagazine ? "" : gun->reloading() ? "RELOADING" : empty ? "RELOAD" : "";

    // A maximum of 0 gives a share of 0 instead of a division by zero.
    float share = p->maximumHitPoints > 0 ? p->hitPoints / p->maximumHitPoints : 0;
    // The colour string is rebuilt only when the share changes.
    if (share != colourShare_) {
        colour_ = HealthColour(share);
        colourShare_ = share;
    }
    if (Image* f = healthFill.get()) {
        f->fillAmount = std::clamp(share, 0.0f, 1.0f);
        f->color = colour_;
    }
    if (Text* t = healthText.get()) t->color = colour_;

    if (Image* m = hitMarker.get()) {
        double age = weapons ? now - weapons->lastHitTime : 1e9;
        float shown = weapons && weapons->lastHit == ShotHit::Kill ? kKillSeconds : kMarkerSeconds;
        // Without a weapon manager the marker stays off. The age >= 0 test rejects a hit time
        // ahead of the clock.
        bool on = inPlay && weapons && weapons->lastHit != ShotHit::None && age >= 0 && age < shown;
        m->SetEnabled(on);
        if (on) m->sprite.name = MarkerPicture(weapons->lastHit);
    }

    if (Image* a = damageArc.get()) {
        double age = now - p->lastDamageTime;
        bool on = inPlay && age >= 0 && age < kArcSeconds && !p->dead;
        a->SetEnabled(on);
        GameObject* cam = p->camera();
        if (on && cam) {
            const Transform& view = cam->transform();
            float bearing = ScreenBearing(view.position(), view.forward(), p->lastAttackerPos);
            // Back to radians to place the arc on an ellipse: bearing 0 gives {0, -arcRadiusY} and
            // 90 gives {arcRadiusX, 0}.
            float r = bearing / kDegrees;
            if (auto* rt = a->gameObject().GetComponent<RectTransform>())
                rt->position = {arcRadiusX * std::sin(r), -arcRadiusY * std::cos(r)};
            // Turned so its bulge faces out, towards the attacker (clockwise on screen).
            a->transform().SetLocalRotation(Quat::AngleAxis(-bearing, Vec3::Forward()));
            // Fades in a straight line: halfway through kArcSeconds the opacity is 0.5.
            a->color = Hex(1, 1, 1, float(1 - age / kArcSeconds));
        }
    }

    if (RectTransform* c = crosshair.get()) {
        double since = weapons ? now - weapons->lastShotTime : 1e9;
        // Falls from 1 at the shot to 0 after kSpreadSeconds. The size below is computed from the
        // resting size, so rapid shots restart the spread without adding up.
        float open = since >= 0 && since < kSpreadSeconds ? float(1 - since / kSpreadSeconds) : 0;
        c->size = {crosshairSize_.x + kSpreadPixels * open, crosshairSize_.y + kSpreadPixels * open};
    }
}

// The caches and the resting crosshair size are not registered; they are filled at run time.
WS_REGISTER(PlayerHud, Component) {
    c.Field("player", &PlayerHud::player)
        .Field("ammoText", &PlayerHud::ammoText)
        .Field("reloadText", &PlayerHud::reloadText)
        .Field("gunNameText", &PlayerHud::gunNameText)
        .Field("healthFill", &PlayerHud::healthFill)
        .Field("healthText", &PlayerHud::healthText)
        .Field("hitMarker", &PlayerHud::hitMarker)
        .Field("damageArc", &PlayerHud::damageArc)
        .Field("crosshair", &PlayerHud::crosshair)
        .Field("arcRadiusX", &PlayerHud::arcRadiusX)
        .Field("arcRadiusY", &PlayerHud::arcRadiusY);
}

}  // namespace ws
