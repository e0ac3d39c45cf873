#pragma once
// The second ad network, used when the primary one has no inventory: start-up with a game id,
// then load and show of placements by id, with listener reports.
//
// Calls are main loop only. Listener reports arrive on the network's own thread, never inside
// the call that caused them; a listener must hand its work to the main loop. Listeners are
// held by the network until their last report, so they must not refer to objects that may go
// away meanwhile except through checked handles.
#include <memory>
#include <string>

#include "platform/AdPrivacy.h"

namespace ws::FallbackAds {

enum class InitializationError { INTERNAL_ERROR, INVALID_ARGUMENT, AD_BLOCKER_DETECTED };
enum class LoadError { NO_FILL, TIMEOUT, INTERNAL_ERROR, INVALID_ARGUMENT, INITIALIZE_FAILED };
enum class ShowError { NOT_READY, NO_CONNECTION, INTERNAL_ERROR, INVALID_ARGUMENT, NOT_INITIALIZED };
enum class ShowCompletionState { SKIPPED = 0, COMPLETED = 1, UNKNOWN = 2 };

// The enumerator's own name: "NO_FILL", "NOT_READY", ...
const char* Name(InitializationError e);
const char* Name(LoadError e);
const char* Name(ShowError e);

class InitializationListener {
public:
    virtual ~InitializationListener() = default;
    virtual void OnInitializationComplete() = 0;
    virtual void OnInitializationFailed(InitializationError error, std::string message) = 0;
};
class LoadListener {
public:
    virtual ~LoadListener() = default;
    virtual void OnAdLoaded(std::string placementId) = 0;
    virtual void OnAdFailedToLoad(std::string placementId, LoadError error, std::string message) = 0;
};
class ShowListener {
public:
    virtual ~ShowListener() = default;
    virtual void OnShowFailure(std::string placementId, ShowError error, std::string message) = 0;
    virtual void OnShowStart(std::string placementId) = 0;
    virtual void OnShowClick(std::string placementId) = 0;
    virtual void OnShowComplete(std::string placementId, ShowCompletionState state) = 0;
};

void Initialize(const std::string& gameId, bool testMode, std::shared_ptr<InitializationListener> listener);
// Without a listener the load runs and nobody hears of its outcome. `privacy`: the player's
// choices, sent with the request.
void Load(const std::string& placementId, std::shared_ptr<LoadListener> listener = nullptr,
          const AdPrivacy& privacy = {});
void Show(const std::string& placementId, std::shared_ptr<ShowListener> listener);

}  // namespace ws::FallbackAds
