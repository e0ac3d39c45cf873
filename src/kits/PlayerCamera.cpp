/*
 * Registers PlayerCamera with playerObj, which LookControl uses to find the body.
 */
#include "platform/CharacterKit.h"
#include "platform/Registry.h"

namespace ws {

WS_REGISTER(PlayerCamera, Component) { c.Field("playerObj", &PlayerCamera::playerObj); }

}  // namespace ws
