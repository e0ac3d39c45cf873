#pragma once
// The player as the gameplay scenes build it, for tests of what reads its input: a body at the
// origin facing +z with its character and input mapping, and the main camera at eye height.
#include "combat/InputControl.h"
#include "platform/CharacterKit.h"
#include "platform/SceneObjects.h"

namespace ws::test {

struct PlayerRig {
    GameObject* body = nullptr;
    PlayerCharacter* player = nullptr;
    InputControl* ic = nullptr;
    GameObject* cam = nullptr;
};

inline PlayerRig MakePlayerRig() {
    PlayerRig r;
    r.body = CreateObject("Player");
    r.player = r.body->AddComponent<PlayerCharacter>();
    r.ic = r.body->AddComponent<InputControl>();
    r.cam = CreateObject("Main Camera");
    r.cam->SetTag("MainCamera");
    r.cam->transform().SetParent(&r.body->transform());
    r.cam->transform().SetLocalPosition({0, 1.6f, 0});
    r.cam->AddComponent<PlayerCamera>()->playerObj = r.body;
    return r;
}

}  // namespace ws::test
