#pragma once
// The tutorial's keyboard lines, written from the player's key bindings when the tutorial shows,
// so a key moved in the settings is the key the tutorial names.
#include <string>

#include "platform/Component.h"

namespace ws {

class KeysHelp : public Component {
public:
    void OnEnable() override;
    // "Move:  W A S D or the arrow keys\nLook: ..." with the current keys.
    static std::string Lines();
};

}  // namespace ws
