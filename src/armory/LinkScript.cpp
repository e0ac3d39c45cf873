/*
 * Keeps one holder registered in a static reference across scene loads and opens store pages whose
 * links are built afresh from storeHost on each call.
 */
#include "armory/LinkScript.h"

#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {

void LinkScript::Start() {
    LinkScript* current = instance.get();
    // A holder whose object is destroyed no longer counts, so this one takes its place.
    if (current && current != this && !current->gameObject().destroyed()) {
        Destroy(this);  // only this component; its object stays with its scene
        return;
    }
    instance = this;
    DontDestroyOnLoad(&gameObject());
}

std::string LinkScript::Host() const {
    std::string h = storeHost;
    while (!h.empty() && h.back() == '/') h.pop_back();
    return h;
}

std::string LinkScript::RateUsLink() const {
    return Host() + "/store/apps/details?id=" + Device::PackageId();
}

std::string LinkScript::MoreGamesLink() const { return Host() + "/store/apps/developer?id=Tarvello"; }

void LinkScript::Rate_Us() { Device::OpenURL(RateUsLink()); }

void LinkScript::MoreGames() { Device::OpenURL(MoreGamesLink()); }

WS_REGISTER(LinkScript, Component) {
    c.Static("instance", &LinkScript::instance)
        .Field("storeHost", &LinkScript::storeHost)
        .Op("Rate_Us", &LinkScript::Rate_Us)
        .Op("MoreGames", &LinkScript::MoreGames);
}

}  // namespace ws
