#include "ads/InertAdsProvider.h"

#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {

void InertAdsProvider::Awake() {
    // Only a root object can be kept; the panel is kept too when it hangs elsewhere.
    GameObject* root = &gameObject();
    while (root->parent()) root = root->parent();
    DontDestroyOnLoad(root);
    if (GameObject* panel = Loading.get()) {
        GameObject* panelRoot = panel;
        while (panelRoot->parent()) panelRoot = panelRoot->parent();
        DontDestroyOnLoad(panelRoot);
    }
}

WS_REGISTER(InertAdsProvider, Handler) {}

}  // namespace ws
