#pragma once
// The privacy entries of the settings screen (on its `Extras` column): personalised ads on or
// off, usage statistics on or off, and the privacy text. A change is stored at once like the
// privacy panel's answer: analytics follow it at once, the next ad request carries it.
#include <string>

#include "platform/Component.h"
#include "platform/Object.h"

namespace ws {

class Text;

class PrivacySettings : public Component {
public:
    Ref<Text> adsText;         // "ON" / "OFF"
    Ref<Text> statisticsText;  // "ON" / "OFF"
    std::string PrivacyUrl;

    void OnEnable() override;

    // Buttons.
    void ToggleAds();
    void ToggleStatistics();
    void ReadPrivacyText();

private:
    void Refresh();
};

}  // namespace ws
