#pragma once
// The in-memory game state that passes from one scene to the next. Nothing here is saved: a new
// run of the app starts at mode 0 with gun 0 equipped and shown.
#include "platform/Component.h"
#include "platform/Object.h"

namespace ws {

class GameManager : public Component {
public:
    static inline Ref<GameManager> instance;
    static inline bool sound = true;  // never switched off; missions unpause audio when set
    static inline int ModeNum = 0;    // current mode index (see Modes)
    static inline int GunNum = 0;     // the gun the next mission starts with
    static inline int Headshots = 0;  // head-shot kills of the current mission
    static inline int TempGun = 0;    // the gun last shown in the shop, owned or not

    // A newcomer registers itself when nothing live is registered; otherwise the registered
    // component is removed and the newcomer stays unregistered (the next one registers again).
    void Awake() override;
};

}  // namespace ws
