#pragma once
// The one long-lived holder of the store links: the rate-us page of this app and the
// publisher's page. A later copy gives way to the one already in charge.
#include <string>

#include "platform/Component.h"
#include "platform/Object.h"

namespace ws {

class LinkScript : public Component {
public:
    static inline Ref<LinkScript> instance;

    // The app store's web host; links are this host plus the store's own paths.
    std::string storeHost = "https://play.google.com";

    void Start() override;
    void Rate_Us();
    void MoreGames();

    std::string RateUsLink() const;
    std::string MoreGamesLink() const;

private:
    std::string Host() const;
};

}  // namespace ws
