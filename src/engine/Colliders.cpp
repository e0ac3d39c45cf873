// The platform/Colliders.h calls, served by the current runtime's physics world.
#include "platform/Colliders.h"

#include "engine/PhysicsWorld.h"
#include "engine/Runtime.h"
#include "platform/Registry.h"

namespace ws {

using engine::Runtime;

namespace {
// Looked up on each call and null when no runtime exists, so every caller here tests it before
// use.
engine::PhysicsWorld* PW() { return Runtime::Exists() ? &Runtime::Current().physics() : nullptr; }
}  // namespace

Collider::~Collider() {
    // Torn down without lifecycle steps (the runtime is ending): leave quietly.
    if (auto* pw = PW()) pw->Remove(*this, false);
}

void Collider::OnEnable() {
    if (auto* pw = PW()) pw->Add(*this);
}

// Passes true where the destructor passes false: an ordinary disable takes the lifecycle steps
// that a teardown leaves out.
void Collider::OnDisable() {
    if (auto* pw = PW()) pw->Remove(*this, true);
}

// Quiet removal as for a collider, since a body can also outlive the lifecycle steps or the
// runtime itself.
Rigidbody::~Rigidbody() {
    if (auto* pw = PW()) pw->Remove(*this, false);
}

void Rigidbody::OnEnable() {
    if (auto* pw = PW()) pw->Add(*this);
}

void Rigidbody::OnDisable() {
    if (auto* pw = PW()) pw->Remove(*this, true);
}

// Gathers pushes in two sums, one for the continuous modes and one for the instant ones; the
// velocity is not changed here. Calls add up, so two forces of 5 along one axis leave 10 pending.
void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    ++forcesClock_;
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            // Multiplied by the mass so that the sum holds forces only: an acceleration of 3 on a
            // mass of 2 adds 6. The mass is the one at the time of the call.
            pendingForce_ += force * mass;
            break;
        case ForceMode::Impulse:
            pendingImpulse_ += force;
            break;
        case ForceMode::VelocityChange:
            pendingImpulse_ += force * mass;
            break;
    }
}

namespace Physics {

std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers) {
    auto* pw = PW();
    if (!pw) return std::nullopt;
    // The last argument is false here and true in RaycastAll; only the front entry of the answer
    // is used, and an empty answer becomes no hit.
    auto hits = pw->Raycast(origin, direction, maxDistance, hitTriggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers) {
    auto* pw = PW();
    return pw ? pw->Raycast(origin, direction, maxDistance, hitTriggers, true) : std::vector<RaycastHit>{};
}

std::optional<RaycastHit> RaycastFirst(Vec3 origin, Vec3 direction, float maxDistance,
                                       const std::function<bool(const GameObject&)>& lookThrough,
                                       bool hitTriggers) {
    auto* pw = PW();
    // The physics world takes hitTriggers before lookThrough, the reverse of this function's own
    // order.
    return pw ? pw->RaycastFirst(origin, direction, maxDistance, hitTriggers, lookThrough) : std::nullopt;
}

// Without a physics world this answers with ordinary gravity, 9.81 down the y axis, while
// SetGravity then has no effect.
Vec3 gravity() { return PW() ? PW()->gravity() : Vec3{0, -9.81f, 0}; }

void SetGravity(Vec3 g) {
    if (auto* pw = PW()) pw->SetGravity(g);
}

}  // namespace Physics

// The three shapes below name Collider as their base, so they register only their own dimensions.
WS_REGISTER(Collider, Component) {
    c.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}
WS_REGISTER(BoxCollider, Collider) { c.Field("size", &BoxCollider::size); }
WS_REGISTER(SphereCollider, Collider) { c.Field("radius", &SphereCollider::radius); }
WS_REGISTER(CapsuleCollider, Collider) {
    c.Field("radius", &CapsuleCollider::radius).Field("height", &CapsuleCollider::height);
}
WS_REGISTER(Rigidbody, Component) {
    c.Field("mass", &Rigidbody::mass)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("freezeRotation", &Rigidbody::freezeRotation)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("velocity", &Rigidbody::velocity)
        .Field("angularVelocity", &Rigidbody::angularVelocity);
}

}  // namespace ws
