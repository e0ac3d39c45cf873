#pragma once
// The player's privacy choices and the game's ad policy.
//
// Where the policy requires consent, the first start asks the player (the privacy panel) before
// any ad is requested: Accept asks for personalised ads, Refuse for non-personalised ones (ads
// are shown either way). The answer is stored and can be changed at any time; every ad request
// carries the current one. Usage statistics (analytics) follow their own stored choice: on by
// default where no consent is required, otherwise off until the player turns them on.
#include "platform/AdPrivacy.h"

namespace ws {

class AdsPrivacy {
public:
    // Set by the app from the ads settings before the first frame.
    struct Policy {
        bool consentRequired = true;
        bool childDirected = false;
        double minInterstitialInterval = 0;  // seconds; 0: every transition
        int maxInterstitialsPerSession = 0;  // 0: no cap
    };
    static Policy policy;

    enum class Answer { NotAsked, Accepted, Refused };
    static Answer AdsAnswer();
    // Consent is required and the player has not answered yet: no ad may be requested.
    static bool NeedsAnswer();
    static bool AnalyticsOn();

    // The player's answer: stored, applied to analytics at once and to the next ad request.
    static void Choose(bool personalisedAds, bool analytics);
    // The options of an ad request made now.
    static AdPrivacy Request();
    // Hands the stored analytics choice to the analytics service.
    static void ApplyAnalytics();
};

}  // namespace ws
