/*
 * Keeps the squad hooks in one shared instance, made on first use.
 */
#include "platform/SquadKit.h"

namespace ws {

SquadKitHooks& SquadKitHooks::Get() {
    static SquadKitHooks hooks;
    return hooks;
}

}  // namespace ws
