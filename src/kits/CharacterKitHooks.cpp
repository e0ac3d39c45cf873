/*
 * Provides the one shared hooks object, created on first use.
 */
#include "platform/CharacterKit.h"

namespace ws {

CharacterKitHooks& CharacterKitHooks::Get() {
    static CharacterKitHooks hooks;
    return hooks;
}

}  // namespace ws
