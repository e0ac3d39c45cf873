/*
 * Keeps the provider's object and loading panel alive across scene changes.
 */
#include "ads/InertAdsProvider.h"

#include "platform/Registry.h"

namespace ws {

void InertAdsProvider::Awake() { KeepAcrossScenes(); }

WS_REGISTER(InertAdsProvider, Handler) {}

}  // namespace ws
