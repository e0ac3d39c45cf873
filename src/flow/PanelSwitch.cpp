/*
 * Gives buttons operations, reached by registered name, that turn a given panel on or off or load
 * a scene; a null panel is ignored.
 */
#include "flow/PanelSwitch.h"

#include "platform/Registry.h"
#include "platform/Scenes.h"

namespace ws {

void PanelSwitch::Show(GameObject* panel) {
    if (panel) panel->SetActive(true);
}

void PanelSwitch::Hide(GameObject* panel) {
    if (panel) panel->SetActive(false);
}

void PanelSwitch::LoadScene(std::string sceneName) { Scenes::Load(sceneName); }

WS_REGISTER(PanelSwitch, Component) {
    c.Op("Show", &PanelSwitch::Show).Op("Hide", &PanelSwitch::Hide).Op("LoadScene", &PanelSwitch::LoadScene);
}

}  // namespace ws
