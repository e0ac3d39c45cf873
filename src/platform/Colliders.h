#pragma once
// Colliders, rigid bodies and the ray test.
//
// A collider takes part in physics while it is live (its object live in the hierarchy and the
// component enabled): it enters the physics world on activation and leaves it on deactivation or
// destruction. Sizes follow the object's scale; `center` is in the object's own space.
//
// Trigger volumes (`isTrigger`) push nothing; they report overlaps instead. When a trigger and
// another collider start to overlap, every live component of both objects gets
// OnTriggerEnter(the other object); when they stop overlapping, or one of them is hidden,
// disabled or destroyed, the components that are still live get OnTriggerExit. As with static
// scenery, two objects without a Rigidbody never report contacts to each other: a moving object
// that should set off triggers carries a Rigidbody (a kinematic one when code moves it).
//
// A Rigidbody makes its object's solid colliders one body. A dynamic body (not kinematic) is
// simulated at a fixed step and writes its position and rotation back to its object each frame;
// a kinematic body follows its object's transform and pushes dynamic bodies aside.
//
// Physics runs once per frame after the every-frame steps, in fixed steps of scaled game time,
// so a time scale of 0 freezes it. Raycasts see the transforms as they are at the moment of the
// call.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Watched.h"

namespace ws {

namespace engine {
class PhysicsWorld;
}

// Size and shape fields may be changed at run time; the change takes effect at the next step.
// They are watched values (platform/Watched.h): the physics looks at the colliders' shapes
// again only after one of them was written, never every step.
class Collider : public Component {
public:
    ~Collider() override;
    Watched<bool, Collider> isTrigger = false;
    Watched<Vec3, Collider> center;  // in the object's own space

    void OnEnable() override;
    void OnDisable() override;

    // Moves on at every write of any collider's shape field (main loop only).
    static uint64_t ShapeClock() { return shapeClock_; }
    static void Touched() { ++shapeClock_; }

protected:
    Collider() = default;

private:
    static inline uint64_t shapeClock_ = 0;
};

class BoxCollider : public Collider {
public:
    Watched<Vec3, Collider> size = Vec3{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    Watched<float, Collider> radius = 0.5f;
};

// A capsule along its object's up axis: `height` is the full length, caps included.
class CapsuleCollider : public Collider {
public:
    Watched<float, Collider> radius = 0.5f;
    Watched<float, Collider> height = 2.0f;
};

enum class ForceMode {
    Force,           // mass x acceleration, spread over the next physics step (the default)
    Acceleration,    // like Force, ignoring the mass
    Impulse,         // an instant change of momentum
    VelocityChange,  // an instant change of velocity, ignoring the mass
};

class Rigidbody : public Component {
public:
    ~Rigidbody() override;
    // What the body is made of: watched values, so that the physics looks at the bodies' make
    // again only after one of them was written (a fight has hundreds of kinematic bodies, and a
    // ray test before every shot), never at every look.
    Watched<float, Rigidbody> mass = 1.0f;
    Watched<bool, Rigidbody> isKinematic = false;
    bool useGravity = true;
    bool freezeRotation = false;
    float drag = 0.0f;          // fraction of the velocity lost per second, 0..1
    float angularDrag = 0.05f;  // the same for the spin
    // Read back after every physics step; a value written here is used from the next step on.
    Vec3 velocity;
    Vec3 angularVelocity;  // radians per second, world axes

    // Forces and accelerations act during the next physics step, impulses at its start.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);

    void OnEnable() override;
    void OnDisable() override;

    // Moves on at every write of any body's `mass` or `isKinematic` (main loop only).
    static uint64_t SettingsClock() { return settingsClock_; }
    static void Touched() { ++settingsClock_; }

private:
    friend class engine::PhysicsWorld;
    static inline uint64_t settingsClock_ = 0;
    static inline uint64_t forcesClock_ = 0;  // moves on at every AddForce of any body
    Vec3 pendingForce_;                       // mass-scaled, applied over one step
    Vec3 pendingImpulse_;                     // mass-scaled, applied at once
};

struct RaycastHit {
    GameObject* gameObject = nullptr;  // valid until the end of the frame
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

namespace Physics {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The nearest solid (non-trigger) collider of a live object along the ray, within maxDistance.
// A ray that starts inside a collider does not hit that collider.
std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                  bool hitTriggers = false);
// Every such hit, nearest first.
std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                   bool hitTriggers = false);
// The first of RaycastAll's hits on an object that `lookThrough` does not pass (a shooter's own
// body, its allies): the same hit, found without testing everything farther along the ray, so
// a line of fire through a crowd costs what its nearest few objects cost.
std::optional<RaycastHit> RaycastFirst(Vec3 origin, Vec3 direction, float maxDistance,
                                       const std::function<bool(const GameObject&)>& lookThrough,
                                       bool hitTriggers = false);

Vec3 gravity();
void SetGravity(Vec3 g);

}  // namespace Physics

}  // namespace ws
