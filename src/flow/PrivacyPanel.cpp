/*
 * Shows the consent dialog and turns its buttons into one stored answer. Opening copies the stored
 * analytics choice into a working switch, and toggling changes only that copy and its label.
 * Accept or Refuse then hands the copy to AdsPrivacy together with the ad choice and hides the
 * dialog.
 */
#include "flow/PrivacyPanel.h"

#include "game/AdsPrivacy.h"
#include "game/SoundCall.h"
#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/Widgets.h"

namespace ws {

void PrivacyPanel::Start() {
    if (AdsPrivacy::NeedsAnswer()) Open();
}

void PrivacyPanel::Open() {
    // Read afresh on each opening, so a switch flipped earlier without an answer does not carry
    // over.
    statistics_ = AdsPrivacy::AnalyticsOn();
    ShowStatistics();
    if (GameObject* p = Panel.get()) p->SetActive(true);
}

void PrivacyPanel::Accept() { Answer(true); }
void PrivacyPanel::Refuse() { Answer(false); }

void PrivacyPanel::Answer(bool personalisedAds) {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    AdsPrivacy::Choose(personalisedAds, statistics_);
    if (GameObject* p = Panel.get()) p->SetActive(false);
}

void PrivacyPanel::ToggleStatistics() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    statistics_ = !statistics_;
    ShowStatistics();
}

void PrivacyPanel::ShowStatistics() {
    if (Text* t = StatisticsLabel.get())
        t->text = std::string("Usage statistics: ") + (statistics_ ? "on" : "off");
}

void PrivacyPanel::ReadPrivacyText() {
    SoundCall::PlayFirst(&SoundCall::ClickSound);
    // With no address set, the button still clicks but opens nothing.
    if (!PrivacyUrl.empty()) Device::OpenURL(PrivacyUrl);
}

WS_REGISTER(PrivacyPanel, Component) {
    c.Field("Panel", &PrivacyPanel::Panel)
        .Field("StatisticsLabel", &PrivacyPanel::StatisticsLabel)
        .Field("PrivacyUrl", &PrivacyPanel::PrivacyUrl)
        .Op("Open", &PrivacyPanel::Open)
        .Op("Accept", &PrivacyPanel::Accept)
        .Op("Refuse", &PrivacyPanel::Refuse)
        .Op("ToggleStatistics", &PrivacyPanel::ToggleStatistics)
        .Op("ReadPrivacyText", &PrivacyPanel::ReadPrivacyText);
}

}  // namespace ws
