// The fallback network: start-up, placements' loads and shows.
#include <algorithm>

#include "sdk/AdNetworksInternal.h"

namespace ws::sdk {

using MobileAds::AdError;
using MobileAds::detail::Ad;
using MobileAds::detail::Args;

// The result is settled at the call, from the settings and the game id, but fallbackReady_ and
// fallbackFailed_ change only when the delayed task runs. FallbackLoad tests fallbackFailed_ at
// the moment it is called, so a load made during the delay does not yet feel a failed start.
void AdNetworks::FallbackInitialize(const std::string& gameId, bool testMode,
                                    std::shared_ptr<FallbackAds::InitializationListener> l) {
    Write("fallback init " + gameId + (testMode ? " test" : ""));
    bool ok = settings_.fallbackInitOk && !gameId.empty();
    // An empty game id fails the start even when fallbackInitOk is true, and its error and message
    // take the place of the configured ones.
    auto error =
        gameId.empty() ? FallbackAds::InitializationError::INVALID_ARGUMENT : settings_.fallbackInitError;
    std::string message = gameId.empty() ? "Game id is empty" : settings_.fallbackInitMessage;
    At(settings_.initDelay, kFallbackThread, [this, l, ok, error, message]() -> std::function<void()> {
        fallbackReady_ = ok;
        fallbackFailed_ = !ok;
        Write(ok ? "fallback ready" : std::string("fallback initfail ") + FallbackAds::Name(error));
        // The flags and the log line above are updated even when no listener was given; null means
        // there is no callback to run.
        if (!l) return nullptr;
        if (ok) return [l] { l->OnInitializationComplete(); };
        return [l, error, message] { l->OnInitializationFailed(error, message); };
    });
}

void AdNetworks::FallbackLoad(const std::string& placement, std::shared_ptr<FallbackAds::LoadListener> l,
                              const AdPrivacy& privacy) {
    const std::string unit = UnitText(placement);
    Write("fallback load " + unit + PrivacyText(privacy));
    using E = FallbackAds::LoadError;
    bool fill = false;
    E err = E::INTERNAL_ERROR;
    std::string message;
    // Refusals are tried in a fixed order: failed start, empty placement, no connection.
    // NextOutcome is asked only when none of them applies.
    if (fallbackFailed_) {
        err = E::INITIALIZE_FAILED;
        message = "The network did not start";
    } else if (placement.empty()) {
        err = E::INVALID_ARGUMENT;
        message = "Placement id is empty";
    } else if (!online_()) {
        err = E::TIMEOUT;
        message = "No answer from the ad server";
    } else {
        AdOutcome o = NextOutcome(placement);
        fill = o == AdOutcome::Fill;
        // After a fill these two also get the internal-error values, but the task returns from its
        // fill branch before reading them.
        err = o == AdOutcome::NoFill ? E::NO_FILL : E::INTERNAL_ERROR;
        message = o == AdOutcome::NoFill ? "No fill for this placement" : "Internal error";
    }
    At(settings_.latency, kFallbackThread,
       [this, l, placement, unit, fill, err, message]() -> std::function<void()> {
           if (fill) {
               // One flag per placement, not a count: two fills before a show still allow one
               // show. A later failed load leaves the flag as it is, so an ad that already arrived
               // can still be shown.
               fallbackLoaded_[placement] = true;
               Write("fallback loaded " + unit);
               if (!l) return nullptr;
               return [l, placement] { l->OnAdLoaded(placement); };
           }
           Write((err == E::NO_FILL ? "fallback nofill "
                                    : std::string("fallback error ") + FallbackAds::Name(err) + " ") +
                 unit);
           if (!l) return nullptr;
           return [l, placement, err, message] { l->OnAdFailedToLoad(placement, err, message); };
       });
}

void AdNetworks::FallbackShow(const std::string& placement, std::shared_ptr<FallbackAds::ShowListener> l) {
    const std::string unit = UnitText(placement);
    Write("fallback show " + unit);
    using E = FallbackAds::ShowError;
    // A placement never loaded gets a false entry here and so reads as not ready.
    const bool ready = fallbackLoaded_[placement];
    const bool online = online_();
    if (!ready || !online || fallbackShowing_) {
        // Not ready outranks no connection, which outranks another ad showing. A refusal leaves
        // the loaded flag alone: a loaded placement shown while offline gets NO_CONNECTION, and
        // showing it again once online works without a new load.
        E err = !ready ? E::NOT_READY : !online ? E::NO_CONNECTION : E::INTERNAL_ERROR;
        std::string message = !ready    ? "Placement is not ready"
                              : !online ? "No connection"
                                        : "Another ad is showing";
        At(
            0, kFallbackThread,
            [this, l, placement, unit, err, message]() -> std::function<void()> {
                Write("fallback showfail " + unit);
                if (!l) return nullptr;
                return [l, placement, err, message] { l->OnShowFailure(placement, err, message); };
            },
            true);
        return;
    }
    // The ad is used up at the call, before the start is reported, so a second show of this
    // placement needs a new load.
    fallbackLoaded_[placement] = false;
    auto show = std::make_shared<FallbackShowState>();
    show->id = nextId_++;
    show->placement = placement;
    show->listener = std::move(l);
    // Taken at once rather than in the start task, so that any show requested in between is
    // refused.
    fallbackShowing_ = show;
    At(
        0, kFallbackThread,
        [this, show, unit]() -> std::function<void()> {
            Write("fallback start " + unit);
            if (!show->listener) return nullptr;
            return [l = show->listener, p = show->placement] { l->OnShowStart(p); };
        },
        true);
    ScheduleFallbackViewer(show);
}

void AdNetworks::ScheduleFallbackViewer(const std::shared_ptr<FallbackShowState>& show) {
    const ViewerRule v = settings_.viewer;
    // Each scheduling gets a new token, and its tasks act only while the show still carries it.
    // Scheduling the same show again, say from token 1 to 2, turns the tasks holding 1 into
    // no-ops.
    const int token = ++show->token;
    const double closeIn = Delay(v.seconds);
    show->closeAt = clock_() + closeIn;
    const std::string unit = UnitText(show->placement);
    if (v.action == ViewerRule::Action::Person) {
        // Seen to its end, it completes when the person closes it; before, it is skipped.
        At(
            closeIn, kFallbackThread,
            [show, token]() -> std::function<void()> {
                // This only marks the show as watched. It stays open, with fallbackShowing_ still
                // set, because no closing task is queued for a person.
                if (!show->done && show->token == token) show->watched = true;
                return nullptr;
            },
            true);
        return;
    }
    if (v.action == ViewerRule::Action::Click)
        At(
            std::min(1.0, closeIn), kFallbackThread,
            [this, show, token, unit]() -> std::function<void()> {
                if (show->done || show->token != token) return nullptr;
                Write("fallback click " + unit);
                if (!show->listener) return nullptr;
                return [l = show->listener, p = show->placement] { l->OnShowClick(p); };
            },
            true);
    // A click counts as seen to the end, just like Earn; the actions left at this point count as
    // skipped.
    const bool completed = v.action == ViewerRule::Action::Earn || v.action == ViewerRule::Action::Click;
    At(
        closeIn, kFallbackThread,
        [this, show, token, unit, completed]() -> std::function<void()> {
            if (show->done || show->token != token) return nullptr;
            show->done = true;
            // The slot is freed before the listener's callback is handed back, so a listener that
            // starts another show from OnShowComplete is not refused on account of this one.
            if (fallbackShowing_ == show) fallbackShowing_.reset();
            Write((completed ? "fallback complete " : "fallback skip ") + unit);
            if (!show->listener) return nullptr;
            auto state = completed ? FallbackAds::ShowCompletionState::COMPLETED
                                   : FallbackAds::ShowCompletionState::SKIPPED;
            return [l = show->listener, p = show->placement, state] { l->OnShowComplete(p, state); };
        },
        true);
}

}  // namespace ws::sdk
