/*
 * Loads the saved sensitivity before the kit's start steps; whatever value stands after them then
 * becomes workingSensitivity, so the hook order matters.
 */
#include "combat/LookSensitivityHook.h"

#include "game/SaveKeys.h"
#include "platform/CharacterKit.h"
#include "platform/PrefsStore.h"
#include "platform/TouchInput.h"

namespace ws {

void LookSensitivityHook::Starting(LookControl& look) {
    look.sensitivity = Prefs().GetFloat(SaveKeys::Sensitivity);
}

void LookSensitivityHook::Started(LookControl& look) {
    look.workingSensitivity = look.sensitivity;
    TouchInput::SetCursorHidden(true);
}

}  // namespace ws
