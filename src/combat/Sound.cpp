/*
 * Marks its object at start to survive scene loads.
 */
#include "combat/Sound.h"

#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {

void Sound::Start() { DontDestroyOnLoad(&gameObject()); }

WS_REGISTER(Sound, Component) {}

}  // namespace ws
