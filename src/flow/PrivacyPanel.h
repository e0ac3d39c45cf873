#pragma once
// The privacy panel of the main menu: on first start, where consent is required, it comes up
// before any ad is requested; the menu's Privacy button opens it again at any time. Accept and
// Refuse (of equal weight) answer for personalised ads; ads are shown either way. The usage
// statistics switch is the analytics choice, stored with the answer. The privacy text opens in
// the browser.
//
// The component sits on an object that is always active; `Panel` is the dialog it shows.
#include <string>

#include "platform/Component.h"
#include "platform/Object.h"

namespace ws {

class Text;

class PrivacyPanel : public Component {
public:
    Ref<GameObject> Panel;
    Ref<Text> StatisticsLabel;  // "Usage statistics: on" / "... off"
    std::string PrivacyUrl;

    void Start() override;

    // Buttons.
    void Open();
    void Accept();
    void Refuse();
    void ToggleStatistics();
    void ReadPrivacyText();

private:
    void Answer(bool personalisedAds);
    void ShowStatistics();
    bool statistics_ = false;  // the switch as shown, stored with the answer
};

}  // namespace ws
