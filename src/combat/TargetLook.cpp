#include "combat/TargetLook.h"

#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {

void TargetLook::Start() { Player = FindWithTag("Player"); }

void TargetLook::Update() {
    GameObject* p = Player.get();
    if (!p) return;
    Vec3 target = p->transform().position();
    Vec3 here = transform().position();
    target.y = here.y;
    // Standing right above or below: no direction to face, keep the current one.
    if ((target - here).SqrLength() < 1e-10f) return;
    transform().LookAt(target);
}

WS_REGISTER(TargetLook, Component) { c.Field("Player", &TargetLook::Player); }

}  // namespace ws
