/*
 * Lists Environment's fields in the registry, each under a text name, so a member left out here is
 * not registered. The class overrides no lifecycle step and only holds values.
 */
#include "platform/Environment.h"

#include "platform/Registry.h"

namespace ws {

WS_REGISTER(Environment, Component) {
    c.Field("skyColor", &Environment::skyColor)
        .Field("fogColor", &Environment::fogColor)
        .Field("fogStart", &Environment::fogStart)
        .Field("fogEnd", &Environment::fogEnd)
        .Field("sunDirection", &Environment::sunDirection)
        .Field("sunColor", &Environment::sunColor)
        .Field("ambientColor", &Environment::ambientColor)
        .Field("footsteps", &Environment::footsteps)
        .Field("enemyAlert", &Environment::enemyAlert)
        .Field("enemyAttack", &Environment::enemyAttack);
}

}  // namespace ws
