#pragma once
// One level's record in a gameplay scene: its story, its time limit and its score (which is also
// the cash paid when the level is completed).
#include <string>

#include "platform/Registry.h"

namespace ws {

struct LevelStats {
    std::string LevelStory;
    float totaltime = 0;  // seconds
    int LevelScore = 0;

    static void Describe(StructBuilder<LevelStats>& b) {
        b.Field("LevelStory", &LevelStats::LevelStory)
            .Field("totaltime", &LevelStats::totaltime)
            .Field("LevelScore", &LevelStats::LevelScore);
    }
};

}  // namespace ws
