// The ad networks of a run, and their scenario commands:
//   ads SETTING...       a setting of the simulated networks or of the game's ad policy
//                        (docs/ads-and-analytics.md):
//                        adapter NAME STATE DESCRIPTION | fill UNIT OUTCOME... | latency S |
//                        viewer close S|earn S|skip S|person S|click | fallback-init complete|failed ERROR
//                        MESSAGE | report-order paid-first|dismissed-first | init-delay S | jitter S
//   ad-close             the viewer closes the full-screen ad on screen
//   ad-click UNIT        the viewer taps the ad of that unit on screen
//   ads-screen           one `value ads-screen=...` line per ad on screen (`none` when empty)
//   expect-ad-objects N  interstitial and banner objects made and not destroyed
//   expect-hook NAME N   the provider's tier-advance hook NAME holds N entries
#include <filesystem>
#include <vector>

#include "ads/AdmobAdsManager.h"
#include "ads/Handler.h"
#include "app/AdsSetup.h"
#include "app/ScenarioDriver.h"
#include "app/ValueText.h"
#include "engine/SceneBuilder.h"
#include "game/AdsPrivacy.h"
#include "platform/AdsOnScreen.h"
#include "platform/SceneObjects.h"
#include "sdk/AdNetworks.h"

namespace ws::app {

namespace {

// The string fields of the live provider's ADMOB_ID record.
template <class F>
void ForEachUnit(F f) {
    // Goes through the string fields of the live Handler's ADMOB_ID record in field order, and
    // stops as soon as f returns true. FindField also reports which class in the hierarchy
    // declares the field, and owner->self turns the Handler pointer into that class's own before
    // the address is taken. With no Handler, no such field, or a field that is not a struct, f is
    // not called at all, so callers keep the result they started with.
    Handler* h = FindObjectOfType<Handler>(true);
    if (!h) return;
    const ClassInfo* cls = Registry::Get().Of(*h);
    const ClassInfo* owner = nullptr;
    const FieldDesc* rec = cls ? cls->FindField("ADMOB_ID", &owner) : nullptr;
    if (!rec || rec->type->kind != Kind::Struct) return;
    void* addr = rec->addr(owner->self(h));
    for (const FieldDesc& fd : rec->type->st->fields)
        if (fd.type->kind == Kind::String && f(fd.name, *static_cast<std::string*>(fd.addr(addr)))) return;
}

}  // namespace

// Starts from the text itself and replaces it only when a field has exactly that name, so a raw id
// passes through unchanged. A name whose field is empty gives an empty id, not the name.
std::string AdUnitId(const std::string& nameOrId) {
    std::string id = nameOrId;
    ForEachUnit([&](const std::string& name, const std::string& value) {
        if (name != nameOrId) return false;
        id = value;
        return true;
    });
    return id;
}

// The reverse of AdUnitId. If two fields hold the same id, the first in field order gives the
// name.
std::string AdUnitName(const std::string& id) {
    std::string out;
    // Without this, an empty id would match the first field that is not filled in and return its
    // name.
    if (id.empty()) return out;
    ForEachUnit([&](const std::string& name, const std::string& value) {
        if (value != id) return false;
        out = name;
        return true;
    });
    return out;
}

void PrepareAds(const Options& opts) {
    // Has to happen before a scene containing the provider is built. With ads off,
    // InertAdsProvider is named to take the place of AdmobAdsManager.
    engine::SceneBuilder::StandIn("AdmobAdsManager", opts.ads ? "" : "InertAdsProvider");
    // A static of the class, so it can be set while no provider exists yet.
    AdmobAdsManager::adsRetry = opts.adsRetry;
}

namespace {
void ApplyPolicy(const sdk::AdsPolicy& p) {
    // Filled by position: these four values must stay in the order in which the policy's members
    // are declared.
    AdsPrivacy::policy = {p.consentRequired, p.childDirected, p.minInterstitialInterval,
                          p.maxInterstitialsPerSession};
    // Comes after the assignment so that the analytics choice is worked out from the new policy,
    // not the previous one.
    AdsPrivacy::ApplyAnalytics();
}
}  // namespace

bool PlaysForAPerson(const Options& opts) {
    return !opts.headless && opts.scenario.empty() && !opts.autoplay && opts.screenshot.empty() &&
           opts.benchFrames == 0;
}

// Needs the live scene, because names in the settings files are turned into ids through the
// Handler's record. With ads off it returns before touching AdNetworks::Current(); Networks() and
// PersonWatchesAds() ask Exists() to recognise such a run.
std::string StartAds(engine::Runtime& rt, const Options& opts) {
    if (!opts.ads) {
        // No ad network: nothing to consent to but the usage statistics' own choice.
        AdsPrivacy::policy = {};
        // Set explicitly, so the result does not depend on the policy's default for consent.
        AdsPrivacy::policy.consentRequired = false;
        AdsPrivacy::ApplyAnalytics();
        return "";
    }
    sdk::AdNetworks& net = sdk::AdNetworks::Current();
    // Hands over the function, not a finished table: each call reads the record as it is at that
    // moment.
    net.SetUnitNamer(AdUnitName);
    const std::filesystem::path config = rt.config().contentDir / "config";
    // Files are loaded in the order they are added, all into the same settings object: ads.json,
    // then ads-shipped.json, then the --ads-config file. The first two are optional and skipped
    // when absent; the last is passed on without an existence check, since it was asked for by
    // name.
    std::vector<std::string> files;
    if (std::filesystem::exists(config / "ads.json")) files.push_back((config / "ads.json").string());
    // What the shipped builds add for a person playing (consent, pacing): not for scenarios, the
    // bot or pictures, which run on the development settings unless they ask for these.
    if (PlaysForAPerson(opts) && std::filesystem::exists(config / "ads-shipped.json"))
        files.push_back((config / "ads-shipped.json").string());
    if (!opts.adsConfig.empty()) files.push_back(opts.adsConfig);
    // Stops at the first file with an error. Settings from files before it stay in place, but the
    // policy is not applied.
    for (const std::string& f : files)
        if (std::string err = sdk::LoadAdsSettingsFile(net.settings(), f, AdUnitId); !err.empty()) return err;
    // Once, after the last file, so AdsPrivacy sees only the combined result.
    ApplyPolicy(net.settings().policy);
    return "";
}

void PersonWatchesAds() {
    // A run with no ad network has no viewer to set, so this does nothing there.
    if (!sdk::AdNetworks::Exists()) return;
    sdk::ViewerRule& v = sdk::AdNetworks::Current().settings().viewer;
    // Only the action changes; the other viewer values stay as the files set them. StartAds writes
    // to the same settings, so call this after it.
    v.action = sdk::ViewerRule::Action::Person;
}

namespace {

using Args = const std::vector<std::string>&;

// The commands' way to the networks: it turns a run without any into a bad command. The last line
// relies on Bad not returning.
sdk::AdNetworks& Networks() {
    if (!sdk::AdNetworks::Exists()) ScenarioDriver::Bad("this run has no ad network (--ads none)");
    return sdk::AdNetworks::Current();
}

const char* KindName(AdsOnScreen::Kind k) {
    switch (k) {
        case AdsOnScreen::Kind::Interstitial:
            return "interstitial";
        case AdsOnScreen::Kind::Rewarded:
            return "rewarded";
        case AdsOnScreen::Kind::RewardedInterstitial:
            return "rewarded-interstitial";
        case AdsOnScreen::Kind::Banner:
            return "banner";
        case AdsOnScreen::Kind::Fallback:
            return "fallback";
    }
    // Reached only by a value outside the kinds above. With no default case, a compiler can warn
    // when a new kind has no word here.
    return "";
}

// Looks up one of the provider's static hooks, so no live provider is needed and the pointer stays
// valid after the local table is gone. An unknown name gives null, which expect-hook reports.
AdHook* HookNamed(const std::string& n) {
    using A = AdmobAdsManager;
    // The comparison is exact, including case: Second_Small_banner_Low_Ecpm has a small b where
    // First_Small_Banner_Low_Ecpm has a capital. A new hook needs a row here before expect-hook
    // can name it.
    const std::pair<const char*, AdHook*> hooks[] = {
        {"Int_Medium_Ecpm", &A::Int_Medium_Ecpm},
        {"Int_Low_Ecpm", &A::Int_Low_Ecpm},
        {"Int_Fallback", &A::Int_Fallback},
        {"First_Small_Banner_Medium_Ecpm", &A::First_Small_Banner_Medium_Ecpm},
        {"First_Small_Banner_Low_Ecpm", &A::First_Small_Banner_Low_Ecpm},
        {"Second_Small_banner_Medium_Ecpm", &A::Second_Small_banner_Medium_Ecpm},
        {"Second_Small_banner_Low_Ecpm", &A::Second_Small_banner_Low_Ecpm},
        {"MediumbannerMediumEcpm", &A::MediumbannerMediumEcpm},
        {"MediumbannerLowEcpm", &A::MediumbannerLowEcpm},
        {"RewardVideoMediumECPM", &A::RewardVideoMediumECPM},
        {"RewardVideoLowECPM", &A::RewardVideoLowECPM},
        {"RewardVideo_Fallback", &A::RewardVideo_Fallback},
        {"RewardInterstitialMediumECPM", &A::RewardInterstitialMediumECPM},
        {"RewardInterstitialLowECPM", &A::RewardInterstitialLowECPM},
    };
    for (const auto& [name, hook] : hooks)
        if (n == name) return hook;
    return nullptr;
}

// Zero is a valid count, as in "expect-ad-objects 0"; -1 is refused.
int Count(const std::string& text) {
    int n = 0;
    if (!ParseInt(text, n) || n < 0) ScenarioDriver::Bad("expected a count, got \"" + text + "\"");
    return n;
}

// The lambda runs while the program's statics are initialised and adds the commands; the bool
// exists only to trigger it. The numbers before each handler are the fewest and most arguments,
// with -1 for no upper limit.
const bool registered = [] {
    ScenarioDriver::AddCommand("ads", {1, -1, [](ScenarioDriver&, Args a) {
                                           std::string err =
                                               sdk::ApplyAdsSetting(Networks().settings(), a, AdUnitId);
                                           if (!err.empty()) ScenarioDriver::Bad(err);
                                           // Repeated after each setting, whatever it was, since
                                           // it may have changed the policy. The networks'
                                           // settings are the source: this overwrites what
                                           // AdsPrivacy held.
                                           ApplyPolicy(Networks().settings().policy);
                                       }});
    ScenarioDriver::AddCommand("ad-close", {0, 0, [](ScenarioDriver&, Args) {
                                                // Closes the first listed ad that is not a banner
                                                // and returns at once, so the loop does not go on
                                                // over ads that the close may have changed.
                                                for (const auto& it : AdsOnScreen::List())
                                                    if (it.kind != AdsOnScreen::Kind::Banner) {
                                                        AdsOnScreen::Close(it.id);
                                                        return;
                                                    }
                                                ScenarioDriver::Fail("a full-screen ad on screen", "none");
                                            }});
    ScenarioDriver::AddCommand("ad-click", {1, 1, [](ScenarioDriver&, Args a) {
                                                // Accepts a field name or a raw id, because ads on
                                                // screen are compared by id. If the unit is shown
                                                // more than once, the first listed ad takes the tap.
                                                const std::string id = AdUnitId(a[0]);
                                                for (const auto& it : AdsOnScreen::List())
                                                    if (it.unit == id) {
                                                        AdsOnScreen::Click(it.id);
                                                        return;
                                                    }
                                                ScenarioDriver::Fail("an ad of " + a[0] + " on screen",
                                                                     "none");
                                            }});
    ScenarioDriver::AddCommand("ads-screen",
                               {0, 0, [](ScenarioDriver& d, Args) {
                                    // Called only for its check: a run without networks is a bad
                                    // command here, not an empty screen.
                                    Networks();
                                    auto list = AdsOnScreen::List();
                                    if (list.empty()) d.Value("ads-screen", "none");
                                    for (const auto& it : list) {
                                        std::string v = std::string(KindName(it.kind)) + " " + it.unit;
                                        // A banner has a place and a size, written "banner UNIT at
                                        // POSITION WIDTHxHEIGHT"; the other kinds show the seconds
                                        // left instead.
                                        if (it.kind == AdsOnScreen::Kind::Banner)
                                            v += " at " + std::to_string(it.position) + " " +
                                                 std::to_string(it.width) + "x" + std::to_string(it.height);
                                        else
                                            v += " left " + FormatFloat(it.secondsLeft);
                                        d.Value("ads-screen", v);
                                    }
                                }});
    ScenarioDriver::AddCommand("expect-ad-objects", {1, 1, [](ScenarioDriver&, Args a) {
                                                         int want = Count(a[0]);
                                                         // Must match exactly: an object left undestroyed
                                                         // fails the run just as a missing one does.
                                                         int got = Networks().liveObjects();
                                                         if (got != want)
                                                             ScenarioDriver::Fail(
                                                                 std::to_string(want) + " ad objects",
                                                                 std::to_string(got));
                                                     }});
    ScenarioDriver::AddCommand("expect-hook", {2, 2, [](ScenarioDriver&, Args a) {
                                                   AdHook* h = HookNamed(a[0]);
                                                   if (!h)
                                                       ScenarioDriver::Bad("unknown hook \"" + a[0] + "\"");
                                                   int want = Count(a[1]);
                                                   // Compares only how many entries the hook holds, not
                                                   // which ones.
                                                   if (int(h->size()) != want)
                                                       ScenarioDriver::Fail(
                                                           a[0] + " with " + a[1] + " entries",
                                                           std::to_string(h->size()));
                                               }});
    return true;
}();

}  // namespace
}  // namespace ws::app
