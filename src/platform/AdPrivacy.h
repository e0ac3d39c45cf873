#pragma once
// What every ad request tells the ad networks about the player's privacy choices.
namespace ws {

struct AdPrivacy {
    enum class Consent {
        NotRequired,  // no consent is asked where the player is: ads may be personalised
        Granted,      // the player accepted personalised ads
        Refused,      // the player refused: non-personalised ads only
    } consent = Consent::NotRequired;
    bool childDirected = false;  // treat the player as a child (no personalisation either)
};

}  // namespace ws
