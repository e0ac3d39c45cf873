/*
 * Each enable schedules "Deactivate" by name, and that call switches the whole object off after
 * kDelay.
 */
#include "combat/AutoDeactivate.h"

#include "platform/Registry.h"

namespace ws {

void AutoDeactivate::OnEnable() { Invoke("Deactivate", kDelay); }

void AutoDeactivate::Deactivate() { gameObject().SetActive(false); }

WS_REGISTER(AutoDeactivate, Component) { c.Op("Deactivate", &AutoDeactivate::Deactivate); }

}  // namespace ws
