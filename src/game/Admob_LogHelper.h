#pragma once
// The one way the game sends analytics events. Every event is a bare name; the values that matter
// (mode, level, ad format, price tier) are written into the name. All operations are class-level;
// the component may sit on a scene object, which changes nothing.
#include <string>
#include <string_view>

#include "game/AdmobEvents.h"
#include "platform/Component.h"

namespace ws {

class Admob_LogHelper : public Component {
public:
    // Debug line "GR >> " + log, then the event `log`.
    static void LogGAEvent(std::string log);
    // The event named for an ad event code; the reward codes (and codes out of range) send nothing.
    static void LogSender(AdmobEvents Log);
    // "LevelStarted_<mode>_Level_<level>"
    static void MissionOrLevelStartedEventLog(std::string GameMode, int LevelNumber);
    // "LevelFail_<mode>_Level_<level>"; its debug line reads "_Level_Number_"
    static void MissionOrLevelFailEventLog(std::string GameMode, int LevelNumber);
    // "LevelComplete_<mode>_Level_<level>"
    static void MissionOrLevelCompletedEventLog(std::string GameMode, int LevelNumber);

    // The event name of a code, or null for codes that send nothing.
    static const char* EventName(AdmobEvents code);
};

}  // namespace ws
