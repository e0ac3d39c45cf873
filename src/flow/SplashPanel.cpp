#include "flow/SplashPanel.h"

#include <algorithm>

#include "flow/MainMenus.h"
#include "game/GameManager.h"
#include "game/Modes.h"
#include "game/SaveKeys.h"
#include "platform/Device.h"
#include "platform/PrefsStore.h"
#include "platform/Registry.h"
#include "platform/Scenes.h"
#include "platform/Time.h"

namespace ws {

void SplashPanel::Start() {
    startedAt_ = Time::time();
    if (Image* bar = progressBar.get()) bar->fillAmount = 0;
    StartCoroutine("changeScene");
}

void SplashPanel::Update() {
    if (Image* bar = progressBar.get())
        bar->fillAmount = std::clamp(float((Time::time() - startedAt_) / kSeconds), 0.0f, 1.0f);
}

Routine SplashPanel::changeScene() {
    co_await Wait{kSeconds};
    if (Image* bar = progressBar.get()) bar->fillAmount = 1;
    // A first run goes straight to the first mission, whose tutorial shows how to play; once.
    PrefsStore& prefs = Prefs();
    if (Device::OffersFirstRunTutorial() && !prefs.HasKey(SaveKeys::FirstRunDone)) {
        prefs.SetInt(SaveKeys::FirstRunDone, 1);
        prefs.SetInt(SaveKeys::SelectedLevel, 0);
        // What the main menu would have written on the way: the look must turn in the mission.
        if (!prefs.HasKey(SaveKeys::Sensitivity))
            prefs.SetFloat(SaveKeys::Sensitivity, MainMenus::kDefaultSensitivity);
        GameManager::ModeNum = 0;
        if (const Modes::Info* m = Modes::Find(0)) {
            Scenes::Load(std::string(m->scene));
            co_return;
        }
    }
    Scenes::Load(1);
}

WS_REGISTER(SplashPanel, Component) {
    c.Field("progressBar", &SplashPanel::progressBar).Op("changeScene", &SplashPanel::changeScene);
}

}  // namespace ws
