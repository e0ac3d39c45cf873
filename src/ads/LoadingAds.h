#pragma once
// The short loading panel shown in front of an interstitial. Handler::ShowInt shows it; then
//   +0.2 s  ShowInt: the provider is asked to show its current interstitial
//   +0.3 s  ShowNextScreen: the stored continuation runs; the panel closes at once when
//           IsTimeScaled is set, else 0.1 s later (DisableLoading)
// All three are delayed calls by name, in game time.
#include "ads/Handler.h"
#include "platform/Component.h"
#include "platform/Object.h"

namespace ws {

class LoadingAds : public Component {
public:
    Ref<Handler> handler;
    bool MediumBanner = false;  // kept for the scene data; the panel does not read them
    bool SmallBanner = false;
    bool IsTimeScaled = false;

    // What the panel calls back: the required continuations handed over since the last
    // call-back, then the last replaceable one. Shared by every panel; kept after the panel closes.
    static Handler::AfterLoading Notify;
    // The two parts of Notify that have yet to run: the required continuations, and the
    // replaceable one.
    static Handler::AfterLoading Pending;
    static Handler::AfterLoading Replaceable;

    // Stores a continuation for the next call-back: a required one joins the pending ones (once:
    // the same bound step asked for again is not added twice), a replaceable one takes the place
    // of the replaceable one stored before. Notify becomes the required ones, then the other.
    static void Queue(Handler::AfterLoading next, bool required);

    void OnEnable() override;
    void ShowInt();
    void ShowNextScreen();
    void DisableLoading();

    // Whether the panel has yet to call back in the sequence it is running.
    bool sequenceRunning() const;
    // Starts the sequence again on a panel that is still up but has already called back.
    void Restart();
};

}  // namespace ws
