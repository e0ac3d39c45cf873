/*
 * A coroutine that waits three seconds, hides the adsloadP panel if it still exists, and stores 0
 * under AdsLoad.
 */
#include "ads/onena.h"

#include "game/SaveKeys.h"
#include "platform/PrefsStore.h"
#include "platform/Registry.h"

namespace ws {

Routine onena::stay() {
    co_await Wait(3.0f);
    if (GameObject* panel = adsloadP.get()) panel->SetActive(false);
    Prefs().SetInt(SaveKeys::AdsLoad, 0);
}

WS_REGISTER(onena, Component) { c.Field("adsloadP", &onena::adsloadP).Op("stay", &onena::stay); }

}  // namespace ws
