/*
 * Schedules the object's removal at start, so waitTime must be set before then.
 */
#include "combat/waitAndDestroy.h"

#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {

void waitAndDestroy::Start() { Destroy(&gameObject(), waitTime); }

WS_REGISTER(waitAndDestroy, Component) { c.Field("waitTime", &waitAndDestroy::waitTime); }

}  // namespace ws
