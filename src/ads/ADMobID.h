/*
 * Carries ad ids from scene data to the ad code as one plain record of strings. Describe binds
 * each member to a text key, and the registry's builder uses those bindings to fill a record by
 * name. No id is checked here, and one that is never filled in stays an empty string. Copying a
 * record copies its strings, so a provider's working copy does not follow later edits to the
 * record it was taken from.
 */
#pragma once
// The ad-unit and placement ids of one configuration (this platform, the other one, test ids).
// Filled in as scene data; the provider picks one record to work from.
#include <string>

#include "platform/Registry.h"

namespace ws {

struct ADMobID {
    std::string FallbackId;                // game id of the fallback ad network
    std::string Fallback_Interstitial_ID;  // fallback network placements
    std::string Fallback_RewardedVideo;
    std::string AdmobAPPID;  // kept for the app's manifest; no code reads it

    // The spelling "Intersitial" is also the key used in scene data, so correcting it means
    // changing the Field strings and the content together.
    std::string Intersitial_High_Ecpm;
    std::string Intersitial_Medium_Ecpm;
    std::string Intersitial_Low_Ecpm;

    // Some banner names start with a small s and others with a capital; the keys below repeat each
    // spelling exactly.
    std::string smallBanner_First_High_Ecpm;  // no banner loads a high tier
    std::string SmallBanner_First_Medium_Ecpm;
    std::string Small_banners_First_Ecpm;
    std::string smallBanner_Second_High_Ecpm;
    std::string SmallBanner_Second_Medium_Ecpm;
    std::string Small_banners_Second_Ecpm;
    std::string MediumBanner_High_Ecpm;
    std::string MediumBanner_Medium_Ecpm;
    std::string MediumBanner_Ecpm;

    std::string RewardedVideo_High_Ecpm;
    std::string RewardedVideo_Medium_Ecpm;
    std::string RewardedVideo_Low_Ecpm;

    std::string RewardedInt_High_Ecpm;
    std::string RewardedInt_Medium_Ecpm;
    std::string RewardedInt_Low_Ecpm;

    // A new id needs both a member and a Field line here, or scene data has no key for it. Since
    // the members are all std::string, pairing a key with the wrong one still compiles, so check
    // both halves of each line.
    static void Describe(StructBuilder<ADMobID>& b) {
        b.Field("FallbackId", &ADMobID::FallbackId)
            .Field("Fallback_Interstitial_ID", &ADMobID::Fallback_Interstitial_ID)
            .Field("Fallback_RewardedVideo", &ADMobID::Fallback_RewardedVideo)
            .Field("AdmobAPPID", &ADMobID::AdmobAPPID)
            .Field("Intersitial_High_Ecpm", &ADMobID::Intersitial_High_Ecpm)
            .Field("Intersitial_Medium_Ecpm", &ADMobID::Intersitial_Medium_Ecpm)
            .Field("Intersitial_Low_Ecpm", &ADMobID::Intersitial_Low_Ecpm)
            .Field("smallBanner_First_High_Ecpm", &ADMobID::smallBanner_First_High_Ecpm)
            .Field("SmallBanner_First_Medium_Ecpm", &ADMobID::SmallBanner_First_Medium_Ecpm)
            .Field("Small_banners_First_Ecpm", &ADMobID::Small_banners_First_Ecpm)
            .Field("smallBanner_Second_High_Ecpm", &ADMobID::smallBanner_Second_High_Ecpm)
            .Field("SmallBanner_Second_Medium_Ecpm", &ADMobID::SmallBanner_Second_Medium_Ecpm)
            .Field("Small_banners_Second_Ecpm", &ADMobID::Small_banners_Second_Ecpm)
            .Field("MediumBanner_High_Ecpm", &ADMobID::MediumBanner_High_Ecpm)
            .Field("MediumBanner_Medium_Ecpm", &ADMobID::MediumBanner_Medium_Ecpm)
            .Field("MediumBanner_Ecpm", &ADMobID::MediumBanner_Ecpm)
            .Field("RewardedVideo_High_Ecpm", &ADMobID::RewardedVideo_High_Ecpm)
            .Field("RewardedVideo_Medium_Ecpm", &ADMobID::RewardedVideo_Medium_Ecpm)
            .Field("RewardedVideo_Low_Ecpm", &ADMobID::RewardedVideo_Low_Ecpm)
            .Field("RewardedInt_High_Ecpm", &ADMobID::RewardedInt_High_Ecpm)
            .Field("RewardedInt_Medium_Ecpm", &ADMobID::RewardedInt_Medium_Ecpm)
            .Field("RewardedInt_Low_Ecpm", &ADMobID::RewardedInt_Low_Ecpm);
    }
};

}  // namespace ws
