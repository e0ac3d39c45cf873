/*
 * Routes the result of every dependency check, whether begun by Start or by the registered Init
 * operation, through one shared handler into the class-wide IsFirebaseReady flag.
 */
#include "services/Firebase_Initializer.h"

#include <string>

#include "platform/Debug.h"
#include "platform/Registry.h"

namespace ws {

bool Firebase_Initializer::IsFirebaseReady = false;
std::shared_ptr<const std::function<void(Analytics::DependencyStatus)>> Firebase_Initializer::completion_;

void Firebase_Initializer::Start() { Init(); }

void Firebase_Initializer::Init() {
    if (!completion_) {
        completion_ = std::make_shared<const std::function<void(Analytics::DependencyStatus)>>(
            [](Analytics::DependencyStatus status) {
                if (status == Analytics::DependencyStatus::Available) {
                    (void)Analytics::DefaultApp();
                    // Set only after DefaultApp has returned; its result is not needed here.
                    IsFirebaseReady = true;
                } else {
                    IsFirebaseReady = false;
                    Debug::Log(std::string("Could not resolve all Firebase dependencies: ") +
                               Analytics::StatusName(status));
                }
            });
    }
    // Each check captures its own reference to the handler and not `this`, so the handler stays
    // alive until the check lets go of it.
    Analytics::CheckAndFixDependenciesAsync(
        [handler = completion_](Analytics::DependencyStatus s) { (*handler)(s); });
}

WS_REGISTER(Firebase_Initializer, Component) {
    c.Static("IsFirebaseReady", &Firebase_Initializer::IsFirebaseReady)
        .Op("Init", &Firebase_Initializer::Init);
}

}  // namespace ws
