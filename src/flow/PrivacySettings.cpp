/*
 * Lets the player flip either privacy choice on its own, without keeping a copy of them here. A
 * toggle reads both choices from AdsPrivacy, stores the pair with one reversed, and redraws both
 * labels from what is then stored.
 */
#include "flow/PrivacySettings.h"

#include "game/AdsPrivacy.h"
#include "game/SoundCall.h"
#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"

namespace ws {

namespace {

// Personalised ads as the next request asks for them: where no answer is stored and none is
// required, the request leaves them personalised.
bool PersonalisedAds() { return AdsPrivacy::AdsAnswer() != AdsPrivacy::Answer::Refused; }

}  // namespace

// Runs on every showing, so an answer given elsewhere in the meantime appears here.
void PrivacySettings::OnEnable() { Refresh(); }

void PrivacySettings::Refresh() {
    if (Text* t = adsText.get()) t->text = PersonalisedAds() ? "ON" : "OFF";
    if (Text* t = statisticsText.get()) t->text = AdsPrivacy::AnalyticsOn() ? "ON" : "OFF";
}

void PrivacySettings::ToggleAds() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    // Choose takes both answers together, so the statistics choice is passed back unchanged. With
    // no stored answer ads count as on, and the first press stores a refusal.
    AdsPrivacy::Choose(!PersonalisedAds(), AdsPrivacy::AnalyticsOn());
    Refresh();
}

void PrivacySettings::ToggleStatistics() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    AdsPrivacy::Choose(PersonalisedAds(), !AdsPrivacy::AnalyticsOn());
    Refresh();
}

void PrivacySettings::ReadPrivacyText() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    if (!PrivacyUrl.empty()) Device::OpenURL(PrivacyUrl);
}

WS_REGISTER(PrivacySettings, Component) {
    c.Field("adsText", &PrivacySettings::adsText)
        .Field("statisticsText", &PrivacySettings::statisticsText)
        .Field("PrivacyUrl", &PrivacySettings::PrivacyUrl)
        .Op("ToggleAds", &PrivacySettings::ToggleAds)
        .Op("ToggleStatistics", &PrivacySettings::ToggleStatistics)
        .Op("ReadPrivacyText", &PrivacySettings::ReadPrivacyText);
}

}  // namespace ws
