#pragma once
// Small helpers shared by the provider's format files.
#include <string_view>
#include <utility>

#include "ads/AdmobAdsManager.h"
#include "game/AdmobEvents.h"
#include "game/Admob_LogHelper.h"
#include "game/Logging.h"
#include "platform/MobileAds.h"

namespace ws::admob {

inline void Send(int code) { Admob_LogHelper::LogSender(AdmobEvents(code)); }
inline void Log(std::string_view line) { Logging::Log(line); }

// The tier a waterfall is on, from its flags: 0 High, 1 Medium, 2 Low, -1 none (the fallback
// network or nothing).
inline int PickTier(bool high, bool medium, bool low) { return high ? 0 : medium ? 1 : low ? 2 : -1; }

// From an SDK thread: `work(provider)` runs on the main loop in a later frame, if the provider
// still exists then. `self` was taken on the main loop when the handler was bound.
template <class F>
void Later(Ref<AdmobAdsManager> self, F work) {
    MobileAds::RunOnMainLoop([self, work = std::move(work)]() mutable {
        if (AdmobAdsManager* p = self.get()) work(*p);
    });
}

}  // namespace ws::admob
