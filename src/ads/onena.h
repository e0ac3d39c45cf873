#pragma once
// A scene helper that can close an ad placeholder panel after 3 seconds. Nothing starts its
// routine today; it is kept for the scenes that carry it.
#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace ws {

class onena : public Component {
public:
    Ref<GameObject> adsloadP;

    void OnEnable() override {}
    Routine stay();
};

}  // namespace ws
