/*
 * Turns ad event codes and level milestones into analytics event names, writing a debug line and
 * then sending the event for each. Ad codes enter through LogSender, which looks the name up in a
 * fixed table and hands it to LogGAEvent; the level methods build their names from the mode text
 * and the level number. Both routes end in Send, the one place here that calls the analytics
 * service. No state is kept between calls, so they may come in any order.
 */
#include "game/Admob_LogHelper.h"

#include <array>

#include "game/Logging.h"
#include "platform/Analytics.h"
#include "platform/Registry.h"

namespace ws {
namespace {

// Indexed by code. Spellings are the analytics dashboard's: "NoInventery" for the full-screen
// formats and "NoInventory" for banners are both intended. Reward codes send nothing.
constexpr std::array<const char*, kAdmobEventCount> kEventNames = {
    /*  0 */ "AdmobInitializing",
    /*  1 */ "AdmobInitialized",
    /*  2 */ "Admob_iAd_LoadRequest_H_Ecpm",
    /*  3 */ "Admob_iAd_LoadRequest_M_Ecpm",
    /*  4 */ "Admob_iAd_LoadRequest_L_Ecpm",
    /*  5 */ "Admob_iAd_ShowCall_H_Ecpm",
    /*  6 */ "Admob_iAd_ShowCall_M_Ecpm",
    /*  7 */ "Admob_iAd_ShowCall_L_Ecpm",
    /*  8 */ "Admob_iAd_WillDisplay_H_Ecpm",
    /*  9 */ "Admob_iAd_WillDisplay_M_Ecpm",
    /* 10 */ "Admob_iAd_WillDisplay_L_Ecpm",
    /* 11 */ "Admob_iAd_Displayed_H_Ecpm",
    /* 12 */ "Admob_iAd_Displayed_M_Ecpm",
    /* 13 */ "Admob_iAd_Displayed_L_Ecpm",
    /* 14 */ "Admob_iAd_NoInventery_H_Ecpm",
    /* 15 */ "Admob_iAd_NoInventery_M_Ecpm",
    /* 16 */ "Admob_iAd_NoInventery_L_Ecpm",
    /* 17 */ "Admob_iAd_Closed_H_Ecpm",
    /* 18 */ "Admob_iAd_Closed_M_Ecpm",
    /* 19 */ "Admob_iAd_Closed_L_Ecpm",
    /* 20 */ "Admob_iAd_Loaded_H_Ecpm",
    /* 21 */ "Admob_iAd_Loaded_M_Ecpm",
    /* 22 */ "Admob_iAd_Loaded_L_Ecpm",
    /* 23 */ "Admob_AB_LoadRequest_H_Ecpm",
    /* 24 */ "Admob_AB_LoadRequest_M_Ecpm",
    /* 25 */ "Admob_AB_LoadRequest_L_Ecpm",
    /* 26 */ "Admob_AB_ShowCall_H_Ecpm",
    /* 27 */ "Admob_AB_ShowCall_M_Ecpm",
    /* 28 */ "Admob_AB_ShowCall_L_Ecpm",
    /* 29 */ "Admob_AB_Loaded_H_Ecpm",
    /* 30 */ "Admob_AB_Loaded_M_Ecpm",
    /* 31 */ "Admob_AB_Loaded_L_Ecpm",
    /* 32 */ "Admob_AB_Displayed_H_Ecpm",
    /* 33 */ "Admob_AB_Displayed_M_Ecpm",
    /* 34 */ "Admob_AB_Displayed_L_Ecpm",
    /* 35 */ "Admob_AB_NoInventory_H_Ecpm",
    /* 36 */ "Admob_AB_NoInventory_M_Ecpm",
    /* 37 */ "Admob_AB_NoInventory_L_Ecpm",
    /* 38 */ "Admob_MB_LoadRequest_H_Ecpm",
    /* 39 */ "Admob_MB_LoadRequest_M_Ecpm",
    /* 40 */ "Admob_MB_LoadRequest_L_Ecpm",
    /* 41 */ "Admob_MB_ShowCall_H_Ecpm",
    /* 42 */ "Admob_MB_ShowCall_M_Ecpm",
    /* 43 */ "Admob_MB_ShowCall_L_Ecpm",
    /* 44 */ "Admob_MB_Loaded_H_Ecpm",
    /* 45 */ "Admob_MB_Loaded_M_Ecpm",
    /* 46 */ "Admob_MB_Loaded_L_Ecpm",
    /* 47 */ "Admob_MB_Displayed_H_Ecpm",
    /* 48 */ "Admob_MB_Displayed_M_Ecpm",
    /* 49 */ "Admob_MB_Displayed_L_Ecpm",
    /* 50 */ "Admob_MB_NoInventory_H_Ecpm",
    /* 51 */ "Admob_MB_NoInventory_M_Ecpm",
    /* 52 */ "Admob_MB_NoInventory_L_Ecpm",
    /* 53 */ "Admob_rAd_LoadRequest_H_Ecpm",
    /* 54 */ "Admob_rAd_LoadRequest_M_Ecpm",
    /* 55 */ "Admob_rAd_LoadRequest_L_Ecpm",
    /* 56 */ "Admob_rAd_ShowCall_H_Ecpm",
    /* 57 */ "Admob_rAd_ShowCall_M_Ecpm",
    /* 58 */ "Admob_rAd_ShowCall_L_Ecpm",
    /* 59 */ "Admob_rAd_WillDisplay_H_Ecpm",
    /* 60 */ "Admob_rAd_WillDisplay_M_Ecpm",
    /* 61 */ "Admob_rAd_WillDisplay_L_Ecpm",
    /* 62 */ "Admob_rAd_Displayed_H_Ecpm",
    /* 63 */ "Admob_rAd_Displayed_M_Ecpm",
    /* 64 */ "Admob_rAd_Displayed_L_Ecpm",
    /* 65 */ "Admob_rAd_NoInventery_H_Ecpm",
    /* 66 */ "Admob_rAd_NoInventery_M_Ecpm",
    /* 67 */ "Admob_rAd_NoInventery_L_Ecpm",
    /* 68 */ "Admob_rAd_Closed_H_Ecpm",
    /* 69 */ "Admob_rAd_Closed_M_Ecpm",
    /* 70 */ "Admob_rAd_Closed_L_Ecpm",
    /* 71 */ "Admob_rAd_Loaded_H_Ecpm",
    /* 72 */ "Admob_rAd_Loaded_M_Ecpm",
    /* 73 */ "Admob_rAd_Loaded_L_Ecpm",
    /* 74 */ nullptr,
    /* 75 */ nullptr,
    /* 76 */ nullptr,
    /* 77 */ "Admob_riAd_LoadRequest_H_Ecpm",
    /* 78 */ "Admob_riAd_LoadRequest_M_Ecpm",
    /* 79 */ "Admob_riAd_LoadRequest_L_Ecpm",
    /* 80 */ "Admob_riAd_ShowCall_H_Ecpm",
    /* 81 */ "Admob_riAd_ShowCall_M_Ecpm",
    /* 82 */ "Admob_riAd_ShowCall_L_Ecpm",
    /* 83 */ "Admob_riAd_NoInventery_H_Ecpm",
    /* 84 */ "Admob_riAd_NoInventery_M_Ecpm",
    /* 85 */ "Admob_riAd_NoInventery_L_Ecpm",
    /* 86 */ "Admob_riAd_Displayed_H_Ecpm",
    /* 87 */ "Admob_riAd_Closed_H_Ecpm",
    /* 88 */ nullptr,
    /* 89 */ "Admob_riAd_Displayed_M_Ecpm",
    /* 90 */ "Admob_riAd_Closed_M_Ecpm",
    /* 91 */ nullptr,
    /* 92 */ "Admob_riAd_Displayed_L_Ecpm",
    /* 93 */ "Admob_riAd_Closed_L_Ecpm",
    /* 94 */ nullptr,
};

// Takes two texts because the debug line isn't always the event name behind a prefix: the
// level-fail event words them differently. Neither text is checked, so an empty name is passed on
// as well.
void Send(const std::string& name, const std::string& debugLine) {
    Logging::Log(debugLine);
    Analytics::LogEvent(name);
}

}  // namespace

// Uses the code itself as the index into kEventNames, so the table's order has to follow the
// enum's values: code 14 gives "Admob_iAd_NoInventery_H_Ecpm" and code 74 gives null. The names
// are string literals, so callers may keep the pointer and must not free it.
const char* Admob_LogHelper::EventName(AdmobEvents code) {
    const int v = static_cast<int>(code);
    // Tested before indexing because the registered LogSender accepts a plain int, which can lie
    // outside the table at either end.
    if (v < 0 || v >= kAdmobEventCount) return nullptr;
    return kEventNames[static_cast<size_t>(v)];
}

// Sends any text as it stands; it isn't compared with the table, so callers can use names that
// have no code.
void Admob_LogHelper::LogGAEvent(std::string log) { Send(log, "GR >> " + log); }

void Admob_LogHelper::LogSender(AdmobEvents Log) {
    // The null test has to come before the call: LogGAEvent takes a std::string, and building one
    // from a null pointer is undefined behaviour.
    if (const char* name = EventName(Log)) LogGAEvent(name);
}

void Admob_LogHelper::MissionOrLevelStartedEventLog(std::string GameMode, int LevelNumber) {
    // Mode and level are joined as given, with no offset or range check: "2" and 0 give
    // "LevelStarted_2_Level_0".
    const std::string name = "LevelStarted_" + GameMode + "_Level_" + std::to_string(LevelNumber);
    Send(name, "GR >> " + name);
}

void Admob_LogHelper::MissionOrLevelFailEventLog(std::string GameMode, int LevelNumber) {
    const std::string level = std::to_string(LevelNumber);
    // For mode "1" and level 3 the event is "LevelFail_1_Level_3" but the debug line ends in
    // "LevelFail_1_Level_Number_3", so searching the log for the event name won't find it.
    Send("LevelFail_" + GameMode + "_Level_" + level,
         "GR >> LevelFail_" + GameMode + "_Level_Number_" + level);
}

void Admob_LogHelper::MissionOrLevelCompletedEventLog(std::string GameMode, int LevelNumber) {
    // Each pair of mode and level makes an event name of its own, so changing this text splits the
    // counts from those already collected.
    const std::string name = "LevelComplete_" + GameMode + "_Level_" + std::to_string(LevelNumber);
    Send(name, "GR >> " + name);
}

WS_REGISTER(Admob_LogHelper, Component) {
    // LogSender is registered through a lambda so that its caller can pass the code as an int. The
    // cast checks nothing; EventName does the range check afterwards.
    c.StaticOp("LogGAEvent", &Admob_LogHelper::LogGAEvent)
        .StaticOp(
            "LogSender", +[](int code) { Admob_LogHelper::LogSender(static_cast<AdmobEvents>(code)); })
        .StaticOp("MissionOrLevelStartedEventLog", &Admob_LogHelper::MissionOrLevelStartedEventLog)
        .StaticOp("MissionOrLevelFailEventLog", &Admob_LogHelper::MissionOrLevelFailEventLog)
        .StaticOp("MissionOrLevelCompletedEventLog", &Admob_LogHelper::MissionOrLevelCompletedEventLog);
}

}  // namespace ws
