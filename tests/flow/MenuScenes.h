#pragma once
// Scene data shared by the menu tests: a cue player and a level map with three mode pages.
#include <string>

#include "engine/Runtime.h"

namespace ws::test {

// Any object of the world by its path, shown or hidden (FindObject sees live objects only).
inline GameObject* Obj(const std::string& path) {
    for (auto& o : engine::Runtime::Current().world().Objects())
        if (!o->destroyed() && o->Path() == path) return o.get();
    return nullptr;
}

inline const char* kCuePlayer =
    R"({"name": "Cues", "components": [{"type": "AudioSource"}, {"type": "SoundCall",
    "SlideSound": "slide", "BackSound": "back", "StartSound": "start", "WinSound": "win", "LoseSound": "lose",
    "ErrorSound": "error", "UnlockSound": "unlock", "PauseSound": "pause", "HitSound": "hit",
    "GoodJobTeam": "good_job", "NextSound": ["next_a", "next_b"], "ClickSound": ["click_a", "click_b"],
    "EnemyDown": ["down_a"]}]})";

// A root object `name` carrying a Level_Selection: pages "name/Page<m>" (only page 0 shown), tiles
// "name/Page<m>/Tiles/L<i>" with the picture "locked", highlights "name/Focus<m>", and a hidden
// loading panel "name/Loading".
inline std::string LevelMapJson(const std::string& name, int tilesPerPage = 15, bool active = true) {
    std::string pages, focus, refsPages, refsFocus, refsContent;
    for (int m = 0; m < 3; ++m) {
        std::string tiles;
        for (int i = 0; i < tilesPerPage; ++i)
            tiles += std::string(i ? "," : "") + R"({"name": "L)" + std::to_string(i) +
                     R"(", "components": [{"type": "Image", "sprite": "locked"}]})";
        std::string sep = m ? "," : "";
        std::string on = m == 0 ? "true" : "false";
        pages += sep + R"({"name": "Page)" + std::to_string(m) + R"(", "active": )" + on +
                 R"(, "children": [{"name": "Tiles", "children": [)" + tiles + "]}]}";
        focus += sep + R"({"name": "Focus)" + std::to_string(m) + R"(", "active": )" + on + "}";
        refsPages += sep + "\"" + name + "/Page" + std::to_string(m) + "\"";
        refsFocus += sep + "\"" + name + "/Focus" + std::to_string(m) + "\"";
        refsContent += sep + "\"" + name + "/Page" + std::to_string(m) + "/Tiles\"";
    }
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "components": [{"type": "Level_Selection", "ChapterLevels": [)" + refsPages +
           R"(], "ModesFocus": [)" + refsFocus + R"(], "Content": [)" + refsContent + R"(], "Loading": ")" +
           name +
           R"(/Loading", "UnlockedLevelImage": "unlocked", "SelectedImg": "selected"}],
        "children": [)" +
           pages + "," + focus + R"(, {"name": "Loading", "active": false}]})";
}

}  // namespace ws::test
