/*
 * Keeps the player's two privacy answers in the store and turns them into ad request options and
 * the analytics switch. Nothing is cached, so each query reads the store again and sees the latest
 * choice.
 */
#include "game/AdsPrivacy.h"

#include "game/Logging.h"
#include "game/SaveKeys.h"
#include "platform/Analytics.h"
#include "platform/PrefsStore.h"

namespace ws {

AdsPrivacy::Policy AdsPrivacy::policy;

AdsPrivacy::Answer AdsPrivacy::AdsAnswer() {
    // GetInt alone can't tell a refusal from a missing key, as both would read 0.
    if (!Prefs().HasKey(SaveKeys::AdsConsent)) return Answer::NotAsked;
    return Prefs().GetInt(SaveKeys::AdsConsent) == 1 ? Answer::Accepted : Answer::Refused;
}

bool AdsPrivacy::NeedsAnswer() { return policy.consentRequired && AdsAnswer() == Answer::NotAsked; }

bool AdsPrivacy::AnalyticsOn() {
    // A stored choice wins over the policy; the policy only decides while the key is missing.
    if (Prefs().HasKey(SaveKeys::AnalyticsConsent)) return Prefs().GetInt(SaveKeys::AnalyticsConsent) == 1;
    return !policy.consentRequired;
}

void AdsPrivacy::Choose(bool personalisedAds, bool analytics) {
    Prefs().SetInt(SaveKeys::AdsConsent, personalisedAds ? 1 : 0);
    Prefs().SetInt(SaveKeys::AnalyticsConsent, analytics ? 1 : 0);
    Logging::Log(std::string("GR >> Privacy: ") + (personalisedAds ? "personalised" : "non-personalised") +
                 " ads, usage statistics " + (analytics ? "on" : "off"));
    // Must follow the writes above, because it reads the choice back from the store.
    ApplyAnalytics();
}

AdPrivacy AdsPrivacy::Request() {
    AdPrivacy p;
    // An answer is honoured wherever it was given, also where none is required.
    switch (AdsAnswer()) {
        case Answer::Accepted:
            p.consent = AdPrivacy::Consent::Granted;
            break;
        case Answer::Refused:
            p.consent = AdPrivacy::Consent::Refused;
            break;
        case Answer::NotAsked:
            // Given even where the policy requires consent, so callers check NeedsAnswer first.
            p.consent = AdPrivacy::Consent::NotRequired;
            break;
    }
    p.childDirected = policy.childDirected;
    return p;
}

void AdsPrivacy::ApplyAnalytics() { Analytics::SetCollectionEnabled(AnalyticsOn()); }

}  // namespace ws
