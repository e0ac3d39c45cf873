#pragma once
// Starts the analytics service: asks it to check (and repair) what it needs on the device and
// records whether that worked. Events are sent whatever the outcome; nothing waits for it.
#include <functional>
#include <memory>

#include "platform/Analytics.h"
#include "platform/Component.h"

namespace ws {

class Firebase_Initializer : public Component {
public:
    // False until a check succeeds; false again after a check that failed.
    static bool IsFirebaseReady;

    void Start() override;
    void Init();

private:
    // The completion of a check. Made once and reused when Init runs again; it touches only
    // class-level state, so it is sound even if this object is gone by the time it runs.
    static std::shared_ptr<const std::function<void(Analytics::DependencyStatus)>> completion_;
};

}  // namespace ws
