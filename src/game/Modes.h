#pragma once
// The three game modes and what belongs to each: its unlocked-level key, its gameplay scene and
// the mode text written into analytics event names.
#include <array>
#include <string_view>

namespace ws {

class Modes {
public:
    struct Info {
        int index;
        std::string_view name;
        std::string_view unlockedKey;
        std::string_view scene;
        std::string_view analyticsText;
    };

    static constexpr int Count = 3;
    static constexpr int LevelsPerMode = 15;
    static constexpr int LastLevel = LevelsPerMode - 1;

    static const std::array<Info, Count>& All();
    // Null for an index outside 0..Count-1.
    static const Info* Find(int mode);
    // The mode whose gameplay scene has this name; null for any other scene.
    static const Info* FindByScene(std::string_view scene);
};

}  // namespace ws
