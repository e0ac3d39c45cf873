/*
 * Holds the fixed table of game modes and looks rows up by index or scene name. The table is
 * static, so returned pointers stay valid.
 */
#include "game/Modes.h"

namespace ws {

const std::array<Modes::Info, Modes::Count>& Modes::All() {
    static constexpr std::array<Info, Count> table{{
        {0, "SandStorm", "UnlockedLevel_SandStorm", "GamePlay SandStorm", "0"},
        {1, "Scifi", "UnlockedLevel_Scifi", "GamePlay Scifi", "1"},
        {2, "Zombie", "UnlockedLevel_Zombie", "GamePlay Zombie", "2"},
    }};
    return table;
}

const Modes::Info* Modes::Find(int mode) {
    if (mode < 0 || mode >= Count) return nullptr;
    // Picks by position, so rows must stay in index order.
    return &All()[size_t(mode)];
}

const Modes::Info* Modes::FindByScene(std::string_view scene) {
    for (const Info& m : All())
        if (m.scene == scene) return &m;
    return nullptr;
}

}  // namespace ws
