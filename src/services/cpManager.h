#pragma once
// The one long-lived cross-promotion manager: downloads every promoted app's picture and link
// once per run and keeps them for the tiles (LoadCp) of every screen.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "services/Links.h"

namespace ws {

class cpManager : public Component {
public:
    static Ref<cpManager> instance;

    std::vector<Links> _links;  // a tile refers to an entry by its index
    // Remote status texts, fetched only when the scene sets isAdBackendCall. Nothing reads them:
    // no ad decision depends on them.
    bool isAdBackendCall = false;
    std::string AdsStatusLink;
    std::string getAdsStatus;
    std::string bannerAdLink;
    std::string getBannerStatus;
    float AdsVersionID = 0;
    float versionID = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // One entry at a time, in index order; a failure only leaves that entry without its download.
    Routine GetTexture();
    Routine GetText();
    Routine checkAdsStatus();
    Routine checkBannerAds();

    // The entry at `index`, or null (with a debug line naming `who`) when there is none.
    Links* Entry(int index, const char* who);
};

}  // namespace ws
