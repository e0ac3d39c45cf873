#pragma once
// Swaps scene objects: hides one list, then shows another, now or after a delay. Scene events
// bind "DeactiveObj" with no argument (the swap, now) or with seconds (the swap, later).
#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"

namespace ws {

class DeactiveObject : public Component {
public:
    std::vector<Ref<GameObject>> Object;          // hidden by the swap
    std::vector<Ref<GameObject>> ActivateObject;  // shown by the swap, after the hiding

    void DeactiveObj();
    void DeactiveObj(float time);
};

}  // namespace ws
