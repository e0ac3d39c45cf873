/*
 * Passes text messages on to the platform's debug log unchanged.
 */
#include "game/Logging.h"

#include "platform/Debug.h"

namespace ws {

void Logging::Log(std::string_view message) { Debug::Log(message); }

}  // namespace ws
