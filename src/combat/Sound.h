#pragma once
// Keeps the object it sits on (the menus' music) alive across scene changes. The mission screen
// removes that object by its "sound" tag, so the music stops for missions and a menu scene that
// carries one brings a new copy.
#include "platform/Component.h"

namespace ws {

class Sound : public Component {
public:
    void Start() override;
};

}  // namespace ws
