#pragma once
// Plain navigation for menu buttons: show or hide a panel, or go to another scene. Screens bind
// these next to their own operations, e.g. the exit dialog's "no" button clears the menu's flag
// (MainMenus.Exit_No) and hides the dialog (PanelSwitch.Hide).
#include <string>

#include "platform/Component.h"
#include "platform/Object.h"

namespace ws {

class PanelSwitch : public Component {
public:
    void Show(GameObject* panel);
    void Hide(GameObject* panel);
    // Synchronous: the current scene is replaced at the end of the frame.
    void LoadScene(std::string sceneName);
};

}  // namespace ws
