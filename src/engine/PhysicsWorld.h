#pragma once
// The physics behind platform/Colliders.h, on Bullet.
//
// Every object with live colliders or a live Rigidbody has one entry. Its Bullet objects are
// (re)built lazily, at the next sync, from the components' fields: a Rigidbody's solid colliders
// form one compound body, every other collider is its own collision object. Sync also follows
// the objects' transforms (and any size, scale or body setting changed by game code) into
// Bullet; it runs before every physics step and every ray test, and looks only at the objects
// whose transforms changed (Transform::TakeChanged), the bodies, and the entries that came, went
// or changed. A static part moved by code is simply placed anew; a dynamic body moved by code is
// teleported. Static parts never wake: Bullet's per-step walks cover only bodies and triggers,
// a step with no dynamic body runs only the contact search, one while they all sleep no islands
// or solver, and a trigger pair lying as at its last test that changed nothing is not tested.
//
// A collider leaving (hidden, disabled, destroyed) takes its Bullet object out at once and ends
// its trigger contacts then and there, so no contact outlives the objects it names.
//
// Dynamic bodies that come to rest sleep (they cost nothing) until a push, a teleport, another
// body, or the solid ground under them moving or going away wakes them.
//
// Deterministic: fixed steps of scaled time, containers ordered by object id, no wall clock.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Colliders.h"
#include "platform/Object.h"

class btCollisionConfiguration;
class btCollisionObject;
class btBroadphaseInterface;
class btConstraintSolver;
struct btOverlapFilterCallback;

namespace ws::engine {

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static constexpr double kFixedStep = 1.0 / 60.0;
    // A long frame runs at most this many steps; the rest of its time is dropped (slow motion
    // instead of a spiral of ever longer frames).
    static constexpr int kMaxStepsPerFrame = 8;

    void Add(Collider& c);
    // `notify`: deliver the trigger exits that the removal causes (false while tearing down).
    void Remove(Collider& c, bool notify);
    void Add(Rigidbody& rb);
    void Remove(Rigidbody& rb, bool notify);

    // One frame of `scaledDelta` seconds: as many fixed steps as are due.
    void Step(float scaledDelta);
    // Hits along the ray, nearest first; only the nearest unless `all`.
    std::vector<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers,
                                    bool all);
    // The first of Raycast(..., all = true)'s hits whose object `lookThrough` does not pass
    // (the same hit, ties included), without the exact test of whatever lies beyond it.
    std::optional<RaycastHit> RaycastFirst(Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers,
                                           const std::function<bool(const GameObject&)>& lookThrough);

    // What a trigger contact tells one side: every live, enabled component of `self` hears of
    // `other` (nothing when `self` is not live).
    static void NotifyTrigger(GameObject& self, GameObject& other, bool enter);

    Vec3 gravity() const { return gravity_; }
    void SetGravity(Vec3 g) { gravity_ = g; }

    // For tests and benchmarks.
    size_t ContactCount() const { return contacts_.size(); }
    long StepCount() const { return steps_; }
    long BuildCount() const { return builds_; }  // objects' Bullet parts made anew

    // For tests: off, every step goes through the whole of Bullet's step and every sync looks at
    // every object, the reference the shortcuts must match exactly.
    void SetShortcuts(bool on);

    struct Part;
    struct Entry;
    struct BulletWorld;
    struct Dispatcher;
    // Whether Bullet should look at a pair of parts at all.
    static bool Wanted(const Part& a, const Part& b);

private:
    struct ContactKey {
        uint64_t a, b;  // collider ids, a < b
        auto operator<=>(const ContactKey&) const = default;
    };
    struct Contact {
        ObjectId objA, objB;
    };
    struct TriggerEvent {
        ContactKey key;
        ObjectId objA, objB;
        bool enter;
    };

    void Sync();
    void Build(Entry& e);
    void TearDown(Entry& e);
    // Wakes the sleeping dynamic bodies near a part that moves or goes away.
    void WakeAround(btCollisionObject& obj);
    // `moved`: the object's transforms changed since the last look; `shapesWritten`: some
    // collider's shape field was written since the last look; `bodiesWritten`: some body's mass
    // or kind was (each look after such a write sees every body, so without one they still match).
    bool NeedsRebuild(const Entry& e, bool moved, bool shapesWritten, bool bodiesWritten) const;
    void PlaceParts(Entry& e, bool includeBody);
    void PushBodyState(Entry& e);
    void ReadBack(Entry& e);
    void SingleStep();
    void UpdateContacts();
    void Deliver(const std::vector<TriggerEvent>& events);
    Entry* Find(uint64_t key) const;  // by the object's key, as in entries_

    std::unique_ptr<btCollisionConfiguration> config_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<BulletWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::map<uint64_t, std::unique_ptr<Entry>> entries_;  // by object id: a stable order
    // The same entries by the object's slot, so that the objects a sync walks past (a crowd's
    // roots and health bars) cost one read each, not a walk down the map. Exact while no slot
    // has held two entries at once (an entry outlived by its object's successor); else the map.
    std::vector<Entry*> bySlot_;
    bool slotsExact_ = true;
    void IndexSlot(Entry& e);
    void Erase(std::map<uint64_t, std::unique_ptr<Entry>>::iterator it);  // from both
    // entries_ in its order, and those with a body, as plain lists for the per-step loops;
    // made again only after an entry came, went or gained or lost its body.
    std::vector<Entry*> order_, bodies_;
    bool orderDirty_ = true;
    bool entriesChanged_ = true;          // an entry came, went or was marked for a rebuild since Sync
    uint64_t syncedClock_ = 0;            // Transform::Clock() at the last full Sync
    uint64_t shapesSeen_ = 0;             // Collider::ShapeClock() at the last Sync
    uint64_t bodiesSeen_ = ~uint64_t{0};  // Rigidbody::SettingsClock() at the last Sync
    void RefreshOrder();
    // Adds the entries of `go` and of everything below it to moved_.
    void LookBelow(GameObject& go);
    std::vector<ObjectId> changed_;           // the transforms' changes taken at this sync
    uint64_t lastTake_ = 0;                   // the number of this world's last take of them
    std::vector<uint64_t> fresh_;             // entries that came, went or changed parts since the last sync
    bool freshOverflowed_ = false;            // some were not listed: look at everything
    void MarkFresh(Entry& e);                 // marks it for a rebuild and lists it
    std::vector<Entry*> look_;                // the entries this sync looks at
    std::vector<Entry*> moved_;               // the entries besides the bodies that it looks at
    std::map<uint64_t, uint64_t> owners_;     // collider or body id -> object id
    std::map<ContactKey, Contact> contacts_;  // trigger overlaps now in effect
    std::vector<std::pair<ContactKey, Contact>> found_;  // those found by a step, kept for its room
    Vec3 gravity_{0, -9.81f, 0};
    double accumulator_ = 0;
    long steps_ = 0;
    long builds_ = 0;
    // Rigidbody's count of AddForce calls and builds_ at the last walk handing the bodies' state over.
    uint64_t forcesSeen_ = ~uint64_t{0};
    long buildsSeen_ = -1;
    int dynamicBodies_ = 0;  // dynamic bodies in Bullet's world now
    bool shortcuts_ = true;
};

}  // namespace ws::engine
