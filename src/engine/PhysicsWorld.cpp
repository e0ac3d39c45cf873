#include "engine/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <unordered_map>

#include "engine/Runtime.h"

namespace ws::engine {

namespace {

uint64_t KeyOf(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }
btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 Ws(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat Ws(const btQuaternion& q) { return Quat{q.x(), q.y(), q.z(), q.w()}.Normalized(); }
btTransform Bt(Vec3 p, Quat q) { return btTransform(Bt(q), Bt(p)); }

Vec3 Mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
Vec3 Abs(Vec3 a) { return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)}; }

// The product of the scales up the hierarchy (rotated parents with uneven scales are not
// sheared; colliders stay boxes, spheres and capsules).
Vec3 LossyScale(const Transform& t) {
    Vec3 s = t.localScale();
    for (const Transform* p = t.parent(); p; p = p->parent()) s = Mul(s, p->localScale());
    return s;
}

// Smaller than this, Bullet's shapes misbehave; a zero-sized collider still gets a tiny shape.
constexpr float kMinExtent = 1e-3f;

struct ShapeSpec {
    enum Kind { Box, Sphere, Capsule } kind = Box;
    Vec3 center;
    Vec3 size;
    float radius = 0, height = 0;
    bool trigger = false;
    bool operator==(const ShapeSpec&) const = default;
};

ShapeSpec::Kind KindOf(const Collider& c) {
    if (dynamic_cast<const SphereCollider*>(&c)) return ShapeSpec::Sphere;
    if (dynamic_cast<const CapsuleCollider*>(&c)) return ShapeSpec::Capsule;
    return ShapeSpec::Box;
}

// The kind is looked up once when the collider arrives; this runs at every sync.
ShapeSpec SpecOf(const Collider& c, ShapeSpec::Kind kind) {
    ShapeSpec s;
    s.kind = kind;
    s.center = c.center;
    s.trigger = c.isTrigger;
    switch (kind) {
        case ShapeSpec::Box:
            s.size = static_cast<const BoxCollider&>(c).size;
            break;
        case ShapeSpec::Sphere:
            s.radius = static_cast<const SphereCollider&>(c).radius;
            break;
        case ShapeSpec::Capsule:
            s.radius = static_cast<const CapsuleCollider&>(c).radius;
            s.height = static_cast<const CapsuleCollider&>(c).height;
            break;
    }
    return s;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeSpec& s, Vec3 scale) {
    Vec3 a = Abs(scale);
    switch (s.kind) {
        case ShapeSpec::Box: {
            btVector3 h(std::max(std::fabs(s.size.x) * a.x * 0.5f, kMinExtent),
                        std::max(std::fabs(s.size.y) * a.y * 0.5f, kMinExtent),
                        std::max(std::fabs(s.size.z) * a.z * 0.5f, kMinExtent));
            auto box = std::make_unique<btBoxShape>(h);
            // The margin lies inside the extents; keep it small against thin boxes.
            box->setMargin(std::min(0.04f, float(h[h.minAxis()]) * 0.25f));
            return box;
        }
        case ShapeSpec::Sphere:
            return std::make_unique<btSphereShape>(
                std::max(std::fabs(s.radius) * std::max({a.x, a.y, a.z}), kMinExtent));
        case ShapeSpec::Capsule: {
            float r = std::max(std::fabs(s.radius) * std::max(a.x, a.z), kMinExtent);
            float h = std::max(std::fabs(s.height) * a.y - 2 * r, 0.0f);
            return std::make_unique<btCapsuleShape>(r, h);
        }
    }
    return nullptr;
}

bool IsAncestorOrSelf(const GameObject* a, const GameObject* b) {
    for (const GameObject* g = b; g; g = g->parent())
        if (g == a) return true;
    return false;
}

}  // namespace

// One Bullet collision object.
struct PhysicsWorld::Part {
    Entry* entry = nullptr;
    std::vector<Collider*> colliders;  // one, or the compound body's children in order
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody for the body part
    btRigidBody* body = nullptr;
    bool trigger = false;
    bool dynamic = false;
    // A kinematic body's motion since Bullet last noted it: its world transform was set since the
    // last note, and whether that note saw it where the one before had left it.
    bool placed = true;
    bool stillAtLastNote = false;
    // A dynamic body's placement at the last full read back (see ReadBack).
    bool readKnown = false;
    btTransform readFrom;
    // The placement at the last bounds update and the bounds it gave (see UpdateBounds).
    bool boundsKnown = false;
    btTransform boundsFrom, boundsFromPredicted;
    btVector3 boundsMin, boundsMax;

    Collider* ColliderAt(int index) const {
        if (colliders.empty()) return nullptr;
        if (index >= 0 && size_t(index) < colliders.size()) return colliders[size_t(index)];
        return colliders.front();
    }
};

// The physics of one object.
struct PhysicsWorld::Entry {
    GameObject* go = nullptr;
    uint64_t key = 0;                  // the object's, as in entries_
    std::vector<Collider*> colliders;  // live ones, in the order they came
    std::vector<ShapeSpec::Kind> kinds;
    Rigidbody* rb = nullptr;
    bool dirty = true;

    std::vector<std::unique_ptr<Part>> parts;
    Part* bodyPart = nullptr;
    // What the parts were built from, to notice changes made by game code.
    std::vector<ShapeSpec> specs;
    Vec3 scale;
    bool hadBody = false;
    float mass = 0;
    bool kinematic = false;
    // The transform as last put into or read out of Bullet.
    Vec3 pos;
    Quat rot;
    // The body's velocities as last read back.
    Vec3 velocity, angularVelocity;
    // Transform::Clock() when Sync last looked at the placement.
    uint64_t syncedAt = 0;
};

namespace {

// Which pairs of collision objects Bullet looks at: never parts of one object (or of an object
// and its children); only where a Rigidbody takes part; solids only against a dynamic body.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* a = o0 ? static_cast<PhysicsWorld::Part*>(o0->getUserPointer()) : nullptr;
        auto* b = o1 ? static_cast<PhysicsWorld::Part*>(o1->getUserPointer()) : nullptr;
        return a && b && PhysicsWorld::Wanted(*a, *b);
    }
};

}  // namespace

bool PhysicsWorld::Wanted(const Part& a, const Part& b) {
    if (a.entry == b.entry) return false;
    if (!a.entry->rb && !b.entry->rb) return false;
    if (IsAncestorOrSelf(a.entry->go, b.entry->go) || IsAncestorOrSelf(b.entry->go, a.entry->go))
        return false;
    if (a.trigger || b.trigger) return true;
    return a.dynamic || b.dynamic;
}

namespace {
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
static_assert(sizeof(btTransform) == 16 * sizeof(btScalar), "a transform is its rows and origin, unpadded");
}  // namespace

// Bullet's world with its per-step walks over every collision object cut down to the parts that can
// move. A mission's map is a few hundred static parts against a handful of bodies and triggers;
// static parts sleep for good (their bounds are set by PlaceParts when code moves them), so
// Bullet's own step would only walk past them, several times a step.
struct PhysicsWorld::BulletWorld : btDiscreteDynamicsWorld {
    BulletWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
        // Made and freed as Bullet makes and frees its own.
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
        m_islandManager = new (btAlignedAlloc(sizeof(Islands), 16)) Islands(*this);
    }

    // Bullet's islands, with their two walks over every collision object cut down to the parts
    // that can move: of a static part they only write what it holds already (no island, no
    // solver body: see Build), so the union of bodies, its order and everything it writes on the
    // movers are Bullet's own.
    struct Islands : btSimulationIslandManager {
        explicit Islands(BulletWorld& w) : world(w) {}
        BulletWorld& world;

        void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override {
            if (!world.shortcuts)
                return btSimulationIslandManager::updateActivationState(colWorld, dispatcher);
            world.SortMovers();
            int index = 0;
            for (btCollisionObject* o : world.movers) {
                if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
                o->setCompanionId(-1);
                o->setHitFraction(1);
            }
            initUnionFind(index);
            findUnions(dispatcher, colWorld);
        }

        void storeIslandActivationState(btCollisionWorld* colWorld) override {
            if (!world.shortcuts) return btSimulationIslandManager::storeIslandActivationState(colWorld);
            int index = 0;
            for (btCollisionObject* o : world.movers) {
                if (!o->isStaticOrKinematicObject()) {
                    o->setIslandTag(getUnionFind().find(index));
                    getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
                    o->setCompanionId(-1);
                    ++index;
                } else {
                    o->setIslandTag(-1);
                    o->setCompanionId(-2);
                }
            }
        }
    };

    // Every part that can be awake (bodies and triggers), in no set order: Bullet's order, by
    // index in its object array, is restored before each use.
    std::vector<btCollisionObject*> movers;
    bool shortcuts = true;

    // The dynamic bodies among them, in the order they came.
    std::vector<btRigidBody*> dynamics;

    void AddMover(btCollisionObject* o) {
        movers.push_back(o);
        if (btRigidBody* b = btRigidBody::upcast(o); b && !b->isStaticOrKinematicObject())
            dynamics.push_back(b);
    }
    void RemoveMover(btCollisionObject* o) {
        std::erase(movers, o);
        std::erase(dynamics, o);
    }

    void SortMovers() {
        auto byIndex = [](const btCollisionObject* a, const btCollisionObject* b) {
            return a->getWorldArrayIndex() < b->getWorldArrayIndex();
        };
        if (!std::is_sorted(movers.begin(), movers.end(), byIndex))
            std::sort(movers.begin(), movers.end(), byIndex);
    }

    // As Bullet's: the bounds of the awake objects, in the order of its object array (the
    // broadphase's lists follow the order of the updates).
    void updateAabbs() override {
        if (!shortcuts) return btDiscreteDynamicsWorld::updateAabbs();
        SortMovers();
        for (btCollisionObject* o : movers)
            if (getForceUpdateAllAabbs() || o->isActive()) UpdateBounds(o);
    }

    // As updateSingleAabb. Bullet's broadphase keeps an object in its tree of moving ones, at the
    // head of this step's list, for as long as its bounds are set at every step, even to the same
    // values; left alone for two steps it moves to the tree of still ones, which changes the order
    // in which pairs are found from then on. So bounds that would come out as they are (the object
    // lies as it lay at its last update) are not simply left alone: only what the update would
    // still do is done, the object moved to the head of this step's list.
    void UpdateBounds(btCollisionObject* o) {
        auto* part = static_cast<Part*>(o->getUserPointer());
        auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
        // Bullet's bounds of a dynamic body cover where it is headed too.
        const bool predicted = getDispatchInfo().m_useContinuous &&
                               o->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
                               !o->isStaticOrKinematicObject();
        if (shortcuts && part && part->boundsKnown && proxy->stage != btDbvtBroadphase::STAGECOUNT &&
            SameBits(part->boundsFrom, o->getWorldTransform()) &&
            (!predicted || SameBits(part->boundsFromPredicted, o->getInterpolationWorldTransform())) &&
            SameBits(part->boundsMin, proxy->m_aabbMin) && SameBits(part->boundsMax, proxy->m_aabbMax)) {
            auto& bp = static_cast<btDbvtBroadphase&>(*getBroadphase());
            ++bp.m_updates_call;
            btDbvtProxy*& from = bp.m_stageRoots[proxy->stage];
            if (proxy->links[0])
                proxy->links[0]->links[1] = proxy->links[1];
            else
                from = proxy->links[1];
            if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
            proxy->stage = bp.m_stageCurrent;
            btDbvtProxy*& to = bp.m_stageRoots[bp.m_stageCurrent];
            proxy->links[0] = nullptr;
            proxy->links[1] = to;
            if (to) to->links[0] = proxy;
            to = proxy;
            return;
        }
        updateSingleAabb(o);
        if (!part) return;
        // A body whose bounds came out too large to be believed was taken out of the simulation.
        part->boundsKnown = o->getActivationState() != DISABLE_SIMULATION;
        part->boundsFrom = o->getWorldTransform();
        part->boundsFromPredicted = o->getInterpolationWorldTransform();
        part->boundsMin = proxy->m_aabbMin;
        part->boundsMax = proxy->m_aabbMax;
    }

    // As Bullet's: each awake kinematic body notes how far code moved it (its velocity for the
    // contacts with dynamic bodies). The note depends only on where the body was at the last note
    // and where it is now: a body that stood still since a note that already found it standing
    // still would be given the very same values again, so it is left as it is.
    void saveKinematicState(btScalar timeStep) override {
        if (!shortcuts) return btDiscreteDynamicsWorld::saveKinematicState(timeStep);
        for (btCollisionObject* o : movers) {
            btRigidBody* body = btRigidBody::upcast(o);
            if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject())
                continue;
            auto* part = static_cast<Part*>(body->getUserPointer());
            if (timeStep == lastNoteStep && !part->placed && part->stillAtLastNote) continue;
            body->saveKinematicState(timeStep);
            part->stillAtLastNote = !part->placed;
            part->placed = false;
        }
        lastNoteStep = timeStep;
    }
    btScalar lastNoteStep = -1;

    // One fixed step while no dynamic body is in the world: then all that Bullet's step does is
    // note the kinematic bodies' motion and find the contacts (the triggers'); gravity, islands,
    // the solver and the integration have no body to work on.
    void StepWithoutDynamicBodies(btScalar timeStep) {
        saveKinematicState(timeStep);
        btDispatcherInfo& info = getDispatchInfo();
        info.m_timeStep = timeStep;
        info.m_stepCount = 0;
        info.m_debugDraw = getDebugDrawer();
        performDiscreteCollisionDetection();
    }

    // As Bullet's step, but while every dynamic body sleeps the islands and the solver are left
    // out: they would find sleeping islands only, solve nothing and change nothing that outlasts
    // the step (the islands are made anew at each step that uses them). Unless an awake kinematic
    // body's contact is about to wake a sleeping body: then the step goes on as Bullet's.
    void internalSingleStepSimulation(btScalar timeStep) override {
        if (!shortcuts || !AllDynamicBodiesAsleep())
            return btDiscreteDynamicsWorld::internalSingleStepSimulation(timeStep);
        predictUnconstraintMotion(timeStep);
        btDispatcherInfo& info = getDispatchInfo();
        info.m_timeStep = timeStep;
        info.m_stepCount = 0;
        info.m_debugDraw = getDebugDrawer();
        createPredictiveContacts(timeStep);
        performDiscreteCollisionDetection();
        if (KinematicContactWakes()) {
            calculateSimulationIslands();
            getSolverInfo().m_timeStep = timeStep;
            solveConstraints(getSolverInfo());
        }
        integrateTransforms(timeStep);
        updateActions(timeStep);
        updateActivationState(timeStep);
    }

    bool AllDynamicBodiesAsleep() const {
        if (getNumConstraints() > 0 || m_actions.size() > 0 || m_internalTickCallback ||
            m_internalPreTickCallback)
            return false;
        for (const btCollisionObject* o : movers)
            if (!o->isStaticOrKinematicObject() && o->getActivationState() != ISLAND_SLEEPING) return false;
        return true;
    }

    // Bullet's islands wake a body that has a contact manifold (touching or not) with an awake
    // kinematic body that responds to contacts.
    bool KinematicContactWakes() {
        btDispatcher& d = *getDispatcher();
        for (int i = 0; i < d.getNumManifolds(); ++i) {
            const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            auto wakes = [](const btCollisionObject* k, const btCollisionObject* other) {
                return k->isKinematicObject() && k->getActivationState() != ISLAND_SLEEPING &&
                       k->hasContactResponse() && !other->isStaticOrKinematicObject();
            };
            if (wakes(a, b) || wakes(b, a)) return true;
        }
        return false;
    }
};

// Bullet's narrow phase with one shortcut: a pair with a trigger in it that lies as it lay at the
// pair's last test, where that test left its contact points as they were, is not tested again (a
// med kit's trigger resting on the ground). Such a test is a function of the two placements and
// the points alone, so once it changed nothing it would change nothing again; only the points'
// ages would grow, and nothing reads those of a pair that the solver never sees. Only pairs of
// two simple shapes (boxes, spheres, capsules), whose test keeps no state besides the points.
struct PhysicsWorld::Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;

    struct Seen {
        btTransform a, b;      // the placements at the pair's last test
        bool settled = false;  // that test changed no point
    };
    struct PairHash {
        size_t operator()(const std::pair<const void*, const void*>& p) const {
            return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
        }
    };
    std::unordered_map<std::pair<const void*, const void*>, Seen, PairHash> seen;
    bool shortcuts = true;

    void Forget(const btCollisionObject* o) {
        std::erase_if(seen, [o](const auto& kv) { return kv.first.first == o || kv.first.second == o; });
    }

    static bool Simple(const btCollisionObject& o) {
        switch (o.getCollisionShape()->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE:
            case SPHERE_SHAPE_PROXYTYPE:
            case CAPSULE_SHAPE_PROXYTYPE:
                return true;
            default:
                return false;
        }
    }

    struct Points {
        int count = 0;
        btManifoldPoint points[MANIFOLD_CACHE_SIZE];
    };
    static Points PointsOf(btCollisionAlgorithm& algorithm) {
        btManifoldArray manifolds;
        algorithm.getAllContactManifolds(manifolds);
        Points p;
        if (manifolds.size() != 1) {
            p.count = -1 - manifolds.size();
            return p;
        }
        p.count = manifolds[0]->getNumContacts();
        for (int i = 0; i < p.count; ++i) p.points[i] = manifolds[0]->getContactPoint(i);
        return p;
    }
    // Every field but the age.
    static bool Same(const btManifoldPoint& a, const btManifoldPoint& b) {
        return SameBits(a.m_localPointA, b.m_localPointA) && SameBits(a.m_localPointB, b.m_localPointB) &&
               SameBits(a.m_positionWorldOnB, b.m_positionWorldOnB) &&
               SameBits(a.m_positionWorldOnA, b.m_positionWorldOnA) &&
               SameBits(a.m_normalWorldOnB, b.m_normalWorldOnB) && SameBits(a.m_distance1, b.m_distance1) &&
               SameBits(a.m_combinedFriction, b.m_combinedFriction) &&
               SameBits(a.m_combinedRollingFriction, b.m_combinedRollingFriction) &&
               SameBits(a.m_combinedSpinningFriction, b.m_combinedSpinningFriction) &&
               SameBits(a.m_combinedRestitution, b.m_combinedRestitution) && a.m_partId0 == b.m_partId0 &&
               a.m_partId1 == b.m_partId1 && a.m_index0 == b.m_index0 && a.m_index1 == b.m_index1 &&
               a.m_userPersistentData == b.m_userPersistentData &&
               a.m_contactPointFlags == b.m_contactPointFlags &&
               SameBits(a.m_appliedImpulse, b.m_appliedImpulse) && SameBits(a.m_prevRHS, b.m_prevRHS) &&
               SameBits(a.m_appliedImpulseLateral1, b.m_appliedImpulseLateral1) &&
               SameBits(a.m_appliedImpulseLateral2, b.m_appliedImpulseLateral2) &&
               SameBits(a.m_contactMotion1, b.m_contactMotion1) &&
               SameBits(a.m_contactMotion2, b.m_contactMotion2) && SameBits(a.m_contactCFM, b.m_contactCFM) &&
               SameBits(a.m_contactERP, b.m_contactERP) && SameBits(a.m_frictionCFM, b.m_frictionCFM) &&
               SameBits(a.m_lateralFrictionDir1, b.m_lateralFrictionDir1) &&
               SameBits(a.m_lateralFrictionDir2, b.m_lateralFrictionDir2);
    }
    static bool Same(const Points& a, const Points& b) {
        if (a.count != b.count) return false;
        for (int i = 0; i < a.count; ++i)
            if (!Same(a.points[i], b.points[i])) return false;
        return true;
    }

    static void Near(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto& self = static_cast<Dispatcher&>(d);
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!self.shortcuts || (o0->hasContactResponse() && o1->hasContactResponse()) || !Simple(*o0) ||
            !Simple(*o1) || !d.needsCollision(o0, o1))
            return defaultNearCallback(pair, d, info);
        Seen& s = self.seen[{o0, o1}];
        // A pair made anew has no test behind it (its objects may have been others at the same address).
        const bool still = pair.m_algorithm && SameBits(s.a, o0->getWorldTransform()) &&
                           SameBits(s.b, o1->getWorldTransform());
        if (still && s.settled) return;
        Points before;
        if (still) before = PointsOf(*pair.m_algorithm);
        defaultNearCallback(pair, d, info);
        s.a = o0->getWorldTransform();
        s.b = o1->getWorldTransform();
        s.settled = still && pair.m_algorithm && Same(before, PointsOf(*pair.m_algorithm));
    }
};

namespace {
// Bullet's default pools (4,096 contact manifolds and collision algorithms) are written through
// when the world is made, a few megabytes of page faults at every start; a mission has far fewer
// pairs touching at once, and past the pool Bullet allocates from the heap as it goes.
btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}
}  // namespace

PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>(SmallPools())),
      dispatcher_(std::make_unique<Dispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(
          std::make_unique<BulletWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get())),
      filter_(std::make_unique<PairFilter>()) {
    world_->setGravity(Bt(gravity_));
    dispatcher_->setNearCallback(&Dispatcher::Near);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Static parts get their bounds refreshed when they move (see FollowTransforms).
    world_->setForceUpdateAllAabbs(false);
}

void PhysicsWorld::SetShortcuts(bool on) {
    shortcuts_ = on;
    world_->shortcuts = on;
    dispatcher_->shortcuts = on;
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [key, e] : entries_) TearDown(*e);
    entries_.clear();
}

PhysicsWorld::Entry* PhysicsWorld::Find(uint64_t key) const {
    if (!slotsExact_) {
        auto it = entries_.find(key);
        return it == entries_.end() ? nullptr : it->second.get();
    }
    const size_t slot = size_t(key >> 32);
    Entry* e = slot < bySlot_.size() ? bySlot_[slot] : nullptr;
    return e && e->key == key ? e : nullptr;
}

void PhysicsWorld::IndexSlot(Entry& e) {
    const size_t slot = size_t(e.key >> 32);
    if (slot >= bySlot_.size()) bySlot_.resize(slot + 1, nullptr);
    // Two entries of one slot (an object's and its successor's) cannot both be found by slot.
    if (bySlot_[slot]) slotsExact_ = false;
    bySlot_[slot] = &e;
}

void PhysicsWorld::Erase(std::map<uint64_t, std::unique_ptr<Entry>>::iterator it) {
    const size_t slot = size_t(it->first >> 32);
    if (slot < bySlot_.size() && bySlot_[slot] == it->second.get()) bySlot_[slot] = nullptr;
    entries_.erase(it);
}

void PhysicsWorld::Add(Collider& c) {
    auto& slot = entries_[KeyOf(c.gameObject().id())];
    if (!slot) {
        slot = std::make_unique<Entry>();
        slot->go = &c.gameObject();
        slot->key = KeyOf(c.gameObject().id());
        IndexSlot(*slot);
    }
    if (std::find(slot->colliders.begin(), slot->colliders.end(), &c) == slot->colliders.end()) {
        slot->colliders.push_back(&c);
        slot->kinds.push_back(KindOf(c));
    }
    owners_[KeyOf(c.id())] = KeyOf(c.gameObject().id());
    MarkFresh(*slot);
    orderDirty_ = true;
}

void PhysicsWorld::Add(Rigidbody& rb) {
    auto& slot = entries_[KeyOf(rb.gameObject().id())];
    if (!slot) {
        slot = std::make_unique<Entry>();
        slot->go = &rb.gameObject();
        slot->key = KeyOf(rb.gameObject().id());
        IndexSlot(*slot);
    }
    if (slot->rb && slot->rb != &rb) return;  // one body per object; a second Rigidbody does nothing
    slot->rb = &rb;
    owners_[KeyOf(rb.id())] = KeyOf(rb.gameObject().id());
    MarkFresh(*slot);
    orderDirty_ = true;
}

void PhysicsWorld::MarkFresh(Entry& e) {
    e.dirty = true;
    entriesChanged_ = true;
    // Kept short while no sync comes (physics paused): past the objects' number, the next sync
    // looks at everything anyway.
    if (fresh_.size() <= entries_.size())
        fresh_.push_back(e.key);
    else
        freshOverflowed_ = true;
}

void PhysicsWorld::Remove(Collider& c, bool notify) {
    auto owner = owners_.find(KeyOf(c.id()));
    if (owner == owners_.end()) return;
    uint64_t entryKey = owner->second;
    owners_.erase(owner);
    auto it = entries_.find(entryKey);
    if (it != entries_.end()) {
        Entry& e = *it->second;
        auto at = std::find(e.colliders.begin(), e.colliders.end(), &c);
        if (at != e.colliders.end()) {
            e.kinds.erase(e.kinds.begin() + (at - e.colliders.begin()));
            e.colliders.erase(at);
        }
        TearDown(e);
        MarkFresh(e);
        if (e.colliders.empty() && !e.rb) Erase(it);
        orderDirty_ = true;
    }
    // Its contacts end now, while both objects still exist.
    uint64_t k = KeyOf(c.id());
    std::vector<TriggerEvent> exits;
    for (auto ct = contacts_.begin(); ct != contacts_.end();) {
        if (ct->first.a == k || ct->first.b == k) {
            exits.push_back({ct->first, ct->second.objA, ct->second.objB, false});
            ct = contacts_.erase(ct);
        } else {
            ++ct;
        }
    }
    if (notify) Deliver(exits);
}

void PhysicsWorld::Remove(Rigidbody& rb, bool /*notify*/) {
    auto owner = owners_.find(KeyOf(rb.id()));
    if (owner == owners_.end()) return;
    uint64_t entryKey = owner->second;
    owners_.erase(owner);
    auto it = entries_.find(entryKey);
    if (it == entries_.end()) return;
    Entry& e = *it->second;
    if (e.rb != &rb) return;
    e.rb = nullptr;
    TearDown(e);
    MarkFresh(e);
    // Contacts that needed the body end at the next step.
    if (e.colliders.empty()) Erase(it);
    orderDirty_ = true;
}

void PhysicsWorld::WakeAround(btCollisionObject& obj) {
    if (shortcuts_ && dynamicBodies_ == 0) return;  // nothing that sleeps
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            auto* p = o ? static_cast<Part*>(o->getUserPointer()) : nullptr;
            if (p && p->dynamic && p->body) p->body->activate(true);
            return true;
        }
    } waker;
    btVector3 lo, hi;
    obj.getCollisionShape()->getAabb(obj.getWorldTransform(), lo, hi);
    btVector3 slack(0.05f, 0.05f, 0.05f);
    // The broadphase's search hands over the objects whose tree volumes meet the box; with a few
    // dynamic bodies, asking each of theirs is the same answer without a walk down both trees.
    if (shortcuts_ && world_->dynamics.size() <= 32) {
        const btDbvtVolume box = btDbvtVolume::FromMM(lo - slack, hi + slack);
        for (btRigidBody* b : world_->dynamics)
            if (Intersect(static_cast<btDbvtProxy*>(b->getBroadphaseHandle())->leaf->volume, box))
                b->activate(true);
        return;
    }
    broadphase_->aabbTest(lo - slack, hi + slack, waker);
}

void PhysicsWorld::TearDown(Entry& e) {
    for (auto& p : e.parts)
        if (!p->dynamic && !p->trigger) WakeAround(*p->object);
    for (auto& p : e.parts) {
        if (p->body) {
            world_->removeRigidBody(p->body);
            if (p->dynamic) --dynamicBodies_;
        } else {
            world_->removeCollisionObject(p->object.get());
        }
        if (p->body || p->trigger) world_->RemoveMover(p->object.get());
        if (!p->body) dispatcher_->Forget(p->object.get());  // bodies' shapes are never simple
    }
    e.parts.clear();
    e.bodyPart = nullptr;
}

bool PhysicsWorld::NeedsRebuild(const Entry& e, bool moved, bool shapesWritten, bool bodiesWritten) const {
    if (e.dirty) return true;
    if (e.hadBody != (e.rb != nullptr)) return true;
    if (bodiesWritten && e.rb && (e.rb->mass != e.mass || e.rb->isKinematic != e.kinematic)) return true;
    if (shapesWritten) {
        if (e.specs.size() != e.colliders.size()) return true;
        for (size_t i = 0; i < e.colliders.size(); ++i)
            if (!(SpecOf(*e.colliders[i], e.kinds[i]) == e.specs[i])) return true;
    }
    return moved && !(LossyScale(e.go->transform()) == e.scale);
}

namespace {
// Whether the object's transform or one of its parents' changed after `since`.
bool ChangedSince(const GameObject& go, uint64_t since) {
    for (const GameObject* g = &go; g; g = g->parent())
        if (g->transform().changedAt() > since) return true;
    return false;
}
}  // namespace

void PhysicsWorld::RefreshOrder() {
    if (!orderDirty_) return;
    orderDirty_ = false;
    order_.clear();
    bodies_.clear();
    for (auto& [key, e] : entries_) {
        order_.push_back(e.get());
        if (e->rb) bodies_.push_back(e.get());
    }
}

void PhysicsWorld::Build(Entry& e) {
    ++builds_;
    TearDown(e);
    Transform& t = e.go->transform();
    e.specs.clear();
    for (size_t i = 0; i < e.colliders.size(); ++i) e.specs.push_back(SpecOf(*e.colliders[i], e.kinds[i]));
    e.scale = LossyScale(t);
    e.hadBody = e.rb != nullptr;
    e.pos = t.position();
    e.rot = t.rotation();
    e.dirty = false;

    if (e.rb) {
        auto part = std::make_unique<Part>();
        part->entry = &e;
        part->compound = std::make_unique<btCompoundShape>(true, int(e.colliders.size()));
        for (size_t i = 0; i < e.colliders.size(); ++i) {
            if (e.specs[i].trigger) continue;
            auto shape = MakeShape(e.specs[i], e.scale);
            part->compound->addChildShape(
                btTransform(btQuaternion::getIdentity(), Bt(Mul(e.specs[i].center, e.scale))), shape.get());
            part->shapes.push_back(std::move(shape));
            part->colliders.push_back(e.colliders[i]);
        }
        e.mass = e.rb->mass;
        e.kinematic = e.rb->isKinematic;
        part->dynamic = !e.kinematic;
        float mass = part->dynamic ? std::max(e.mass, 1e-4f) : 0.0f;
        btCollisionShape* shape = part->compound.get();
        btVector3 inertia(0, 0, 0);
        if (part->colliders.empty()) {
            // A body without solid colliders still falls; it touches nothing.
            auto empty = std::make_unique<btEmptyShape>();
            shape = empty.get();
            part->shapes.push_back(std::move(empty));
            if (part->dynamic) inertia = btVector3(1, 1, 1) * (0.1f * mass);
        } else if (part->dynamic) {
            part->compound->calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(Bt(e.pos, e.rot));
        body->setInterpolationWorldTransform(body->getWorldTransform());
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // A resting dynamic body sleeps until something wakes it (a push, a teleport, a body
        // running into it, the ground under it moving or going away); kinematic bodies stay awake.
        if (!part->dynamic) {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->forceActivationState(DISABLE_DEACTIVATION);
        }
        if (part->dynamic) {
            body->setLinearVelocity(Bt(e.rb->velocity));
            body->setAngularVelocity(Bt(e.rb->angularVelocity));
        }
        e.velocity = e.rb->velocity;
        e.angularVelocity = e.rb->angularVelocity;
        body->setUserPointer(part.get());
        part->body = body.get();
        part->object = std::move(body);
        world_->addRigidBody(part->body, 1, -1);
        world_->AddMover(part->body);
        if (part->dynamic) ++dynamicBodies_;
        e.bodyPart = part.get();
        e.parts.push_back(std::move(part));
    }

    for (size_t i = 0; i < e.colliders.size(); ++i) {
        if (e.rb && !e.specs[i].trigger) continue;
        auto part = std::make_unique<Part>();
        part->entry = &e;
        part->trigger = e.specs[i].trigger;
        part->colliders.push_back(e.colliders[i]);
        part->shapes.push_back(MakeShape(e.specs[i], e.scale));
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(part->shapes.back().get());
        obj->setWorldTransform(Bt(t.TransformPoint(e.specs[i].center), e.rot));
        int flags = obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
        if (part->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        obj->setCollisionFlags(flags);
        // Triggers stay awake so that a body resting inside one keeps its contact.
        obj->forceActivationState(part->trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        // What Bullet's islands write on a static part at every step (see BulletWorld::Islands).
        obj->setIslandTag(-1);
        obj->setCompanionId(-2);
        obj->setHitFraction(1);
        obj->setUserPointer(part.get());
        part->object = std::move(obj);
        world_->addCollisionObject(part->object.get(), 1, -1);
        if (part->trigger) world_->AddMover(part->object.get());
        e.parts.push_back(std::move(part));
    }
}

void PhysicsWorld::PlaceParts(Entry& e, bool includeBody) {
    Transform& t = e.go->transform();
    for (auto& p : e.parts) {
        if (p.get() == e.bodyPart) {
            if (!includeBody) continue;
            btTransform bt = Bt(e.pos, e.rot);
            p->body->setWorldTransform(bt);
            p->placed = true;
            if (p->dynamic) {
                // Moved by game code: a teleport.
                p->body->setInterpolationWorldTransform(bt);
                p->body->activate(true);
            }
        } else {
            if (!p->trigger) WakeAround(*p->object);  // bodies resting on it, before it moves away
            p->object->setWorldTransform(Bt(t.TransformPoint(p->colliders.front()->center), e.rot));
        }
        world_->UpdateBounds(p->object.get());
        if (!p->dynamic && !p->trigger) WakeAround(*p->object);
    }
}

void PhysicsWorld::Sync() {
    // Most objects with colliders (the map's props) never move: only the objects whose transform
    // or a parent's changed (the transforms' list of changes), those that came, went or changed
    // their parts, and, after a write of some body's mass or kind, the bodies are looked at. Only
    // a write of some collider's shape field makes every object's shapes worth comparing.
    const uint64_t now = Transform::Clock();
    const bool shapesWritten = Collider::ShapeClock() != shapesSeen_;
    shapesSeen_ = Collider::ShapeClock();
    const bool bodiesWritten = Rigidbody::SettingsClock() != bodiesSeen_;
    bodiesSeen_ = Rigidbody::SettingsClock();
    bool complete = false;
    const uint64_t take = Transform::TakeChanged(changed_, complete);
    // Another world took changes since this one's last look: they are not all in this list.
    const bool gap = take != lastTake_ + 1;
    lastTake_ = take;
    if (!orderDirty_ && !entriesChanged_ && !shapesWritten && now == syncedClock_) {
        // Nothing moved and nothing came or went since the last look (ray tests between two
        // steps): only the bodies' own settings may have changed.
        if (bodiesWritten || !shortcuts_)
            for (Entry* e : bodies_)
                if (NeedsRebuild(*e, false, false, true)) Build(*e);
        return;
    }
    syncedClock_ = now;
    entriesChanged_ = false;
    RefreshOrder();
    const std::vector<Entry*>* look = &order_;
    if (shortcuts_ && !shapesWritten && complete && !gap && !freshOverflowed_ &&
        changed_.size() + fresh_.size() < order_.size()) {
        moved_.clear();
        for (uint64_t key : fresh_)
            if (Entry* e = Find(key)) moved_.push_back(e);
        for (ObjectId id : changed_)
            if (auto* go = dynamic_cast<GameObject*>(detail::Resolve(id))) LookBelow(*go);
        // In the order of a look at everything (by object), each once: Bullet's state depends on
        // the order the parts are made and moved in. The bodies are in that order already (a
        // fight has hundreds, and a sync before each shot's ray): only the rest is sorted.
        const auto byKey = [](const Entry* a, const Entry* b) { return a->key < b->key; };
        std::sort(moved_.begin(), moved_.end(), byKey);
        look_.clear();
        if (bodiesWritten)
            std::merge(bodies_.begin(), bodies_.end(), moved_.begin(), moved_.end(),
                       std::back_inserter(look_), byKey);
        else
            look_.swap(moved_);
        look_.erase(std::unique(look_.begin(), look_.end()), look_.end());
        look = &look_;
    }
    fresh_.clear();
    freshOverflowed_ = false;
    for (Entry* ep : *look) {
        Entry& e = *ep;
        const bool moved = e.syncedAt == 0 || ChangedSince(*e.go, e.syncedAt);
        e.syncedAt = now;
        // A still object without a body, nothing written: nothing to rebuild (the common case).
        const bool still = !moved && !e.dirty && !e.rb && !e.hadBody && !shapesWritten;
        if (!still && NeedsRebuild(e, moved, shapesWritten, bodiesWritten || !shortcuts_)) {
            Build(e);
            continue;
        }
        if (!moved) continue;
        Transform& t = e.go->transform();
        Vec3 pos = t.position();
        Quat rot = t.rotation();
        if (pos == e.pos && rot == e.rot) continue;
        e.pos = pos;
        e.rot = rot;
        PlaceParts(e, true);
    }
}

void PhysicsWorld::LookBelow(GameObject& go) {
    if (Entry* e = Find(KeyOf(go.id()))) moved_.push_back(e);
    for (GameObject* child : go.children()) LookBelow(*child);
}

void PhysicsWorld::PushBodyState(Entry& e) {
    Part* p = e.bodyPart;
    if (!p || !e.rb) return;
    Rigidbody& rb = *e.rb;
    if (!p->dynamic) {
        rb.pendingForce_ = {};
        rb.pendingImpulse_ = {};
        return;
    }
    btRigidBody& body = *p->body;
    body.setGravity(rb.useGravity ? Bt(gravity_) : btVector3(0, 0, 0));
    body.setDamping(std::clamp(rb.drag, 0.0f, 1.0f), std::clamp(rb.angularDrag, 0.0f, 1.0f));
    body.setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
    if (!(rb.velocity == e.velocity)) {
        body.setLinearVelocity(Bt(rb.velocity));
        body.activate(true);
    }
    if (!(rb.angularVelocity == e.angularVelocity)) {
        body.setAngularVelocity(Bt(rb.angularVelocity));
        body.activate(true);
    }
    Vec3 impulse = rb.pendingForce_ * float(kFixedStep) + rb.pendingImpulse_;
    rb.pendingForce_ = {};
    rb.pendingImpulse_ = {};
    if (!(impulse == Vec3{})) {
        body.applyCentralImpulse(Bt(impulse));
        body.activate(true);
    }
}

void PhysicsWorld::ReadBack(Entry& e) {
    Part* p = e.bodyPart;
    if (!p || !p->dynamic || !e.rb) return;
    const btTransform& bt = p->body->getWorldTransform();
    e.rb->velocity = e.velocity = Ws(p->body->getLinearVelocity());
    e.rb->angularVelocity = e.angularVelocity = Ws(p->body->getAngularVelocity());
    // A sleeping body where the last look left it: the object and its triggers are where they
    // were put then, and only the bounds' updates (in their order) are left to do.
    if (shortcuts_ && p->readKnown && p->body->getActivationState() == ISLAND_SLEEPING &&
        SameBits(p->readFrom, bt)) {
        for (auto& part : e.parts)
            if (part.get() != p) world_->UpdateBounds(part->object.get());
        world_->UpdateBounds(p->body);
        return;
    }
    p->readKnown = true;
    p->readFrom = bt;
    Transform& t = e.go->transform();
    t.SetPositionAndRotation(Ws(bt.getOrigin()), Ws(bt.getRotation()));
    e.pos = t.position();
    e.rot = t.rotation();
    // Triggers riding on the body follow it; the body's bounds are refreshed for ray tests.
    PlaceParts(e, false);
    world_->UpdateBounds(p->body);
}

void PhysicsWorld::Step(float scaledDelta) {
    if (scaledDelta > 0) accumulator_ += scaledDelta;
    int n = 0;
    // Frame times are summed in float; forgive their rounding.
    while (accumulator_ + 1e-7 >= kFixedStep && n < kMaxStepsPerFrame) {
        accumulator_ -= kFixedStep;
        SingleStep();
        ++n;
    }
    if (n == kMaxStepsPerFrame) accumulator_ = std::min(accumulator_, kFixedStep * 0.5);
    if (accumulator_ < 0) accumulator_ = 0;
}

void PhysicsWorld::SingleStep() {
    Sync();
    // Without a dynamic body in the world, handing the bodies' state over only drops the forces
    // given to kinematic ones, and reading it back does nothing: a crowd of kinematic bodies
    // skips both walks, unless a force was given or a body made since the last walk.
    const bool anyDynamic = dynamicBodies_ > 0 || !shortcuts_;
    if (anyDynamic || Rigidbody::forcesClock_ != forcesSeen_ || builds_ != buildsSeen_) {
        for (Entry* e : bodies_) PushBodyState(*e);
        forcesSeen_ = Rigidbody::forcesClock_;
        buildsSeen_ = builds_;
    }
    if (shortcuts_ && dynamicBodies_ == 0)
        world_->StepWithoutDynamicBodies(btScalar(kFixedStep));
    else
        world_->stepSimulation(btScalar(kFixedStep), 0, btScalar(kFixedStep));
    ++steps_;
    if (anyDynamic)
        for (Entry* e : bodies_) ReadBack(*e);
    UpdateContacts();
}

void PhysicsWorld::UpdateContacts() {
    // Most steps find the very contacts of the step before: listed, sorted and compared first,
    // a map is made (and events looked for) only when they differ.
    std::vector<std::pair<ContactKey, Contact>>& found = found_;
    found.clear();
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        auto* pa = static_cast<const Part*>(m->getBody0()->getUserPointer());
        auto* pb = static_cast<const Part*>(m->getBody1()->getUserPointer());
        if (!pa || !pb || (!pa->trigger && !pb->trigger)) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > 0) continue;
            Collider* ca = pa->ColliderAt(pt.m_index0);
            Collider* cb = pb->ColliderAt(pt.m_index1);
            if (!ca || !cb) continue;
            uint64_t ka = KeyOf(ca->id()), kb = KeyOf(cb->id());
            ObjectId oa = pa->entry->go->id(), ob = pb->entry->go->id();
            if (ka > kb) {
                std::swap(ka, kb);
                std::swap(oa, ob);
            }
            found.push_back({ContactKey{ka, kb}, Contact{oa, ob}});
        }
    }
    // The first of each key stays, as a map's emplace keeps it.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                found.end());
    const auto same = [](const std::pair<ContactKey, Contact>& f,
                         const std::pair<const ContactKey, Contact>& c) {
        return f.first == c.first && f.second.objA == c.second.objA && f.second.objB == c.second.objB;
    };
    if (found.size() == contacts_.size() && std::equal(found.begin(), found.end(), contacts_.begin(), same))
        return;
    std::map<ContactKey, Contact> now(found.begin(), found.end());
    // Leaves first, so an object crossing from one zone into the next leaves before it enters.
    std::vector<TriggerEvent> events;
    for (auto& [k, c] : contacts_)
        if (!now.count(k)) events.push_back({k, c.objA, c.objB, false});
    for (auto& [k, c] : now)
        if (!contacts_.count(k)) events.push_back({k, c.objA, c.objB, true});
    contacts_ = std::move(now);
    Deliver(events);
}

void PhysicsWorld::NotifyTrigger(GameObject& self, GameObject& other, bool enter) {
    if (!self.activeInHierarchy()) return;
    for (Component* c : self.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (enter)
            c->OnTriggerEnter(other);
        else
            c->OnTriggerExit(other);
    }
}

void PhysicsWorld::Deliver(const std::vector<TriggerEvent>& events) {
    if (events.empty() || !Runtime::Exists()) return;
    World& w = Runtime::Current().world();
    for (const TriggerEvent& ev : events) {
        // A handler may end (or begin) this very contact; the news it no longer matches is dropped.
        for (int side = 0; side < 2; ++side) {
            if (bool(contacts_.count(ev.key)) != ev.enter) break;
            auto* a = dynamic_cast<GameObject*>(w.Resolve(ev.objA));
            auto* b = dynamic_cast<GameObject*>(w.Resolve(ev.objB));
            if (!a || !b) break;
            if (side == 0)
                NotifyTrigger(*a, *b, ev.enter);
            else
                NotifyTrigger(*b, *a, ev.enter);
        }
    }
}

namespace {

struct RayCallback : btCollisionWorld::RayResultCallback {
    struct Hit {
        const PhysicsWorld::Part* part;
        int child;
        float fraction;
        btVector3 normal;
    };
    bool triggers = false;
    bool all = false;
    std::vector<Hit> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* p = o ? static_cast<const PhysicsWorld::Part*>(o->getUserPointer()) : nullptr;
        return p && (triggers || !p->trigger);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        auto* p = static_cast<const PhysicsWorld::Part*>(r.m_collisionObject->getUserPointer());
        if (!p) return m_closestHitFraction;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        btVector3 normal = normalInWorldSpace
                               ? r.m_hitNormalLocal
                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Hit h{p, child, float(r.m_hitFraction), normal.length2() > 0 ? normal.normalized() : normal};
        m_collisionObject = r.m_collisionObject;
        if (all) {
            hits.push_back(h);
            return m_closestHitFraction;
        }
        if (hits.empty() || h.fraction < hits.front().fraction) hits.assign(1, h);
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

}  // namespace

std::vector<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                              bool hitTriggers, bool all) {
    std::vector<RaycastHit> out;
    Vec3 dir = direction.Normalized();
    if (dir.SqrLength() == 0 || !(maxDistance > 0)) return out;
    // "Infinite" rays end far beyond any level.
    float length = std::isfinite(maxDistance) ? maxDistance : 1e5f;
    Sync();
    btVector3 from = Bt(origin), to = Bt(origin + dir * length);
    RayCallback cb;
    cb.triggers = hitTriggers;
    cb.all = all;
    // The GJK cast lands on curved surfaces (capsules) within a hair; the default cast can be
    // a few millimetres short.
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world_->rayTest(from, to, cb);
    for (auto& h : cb.hits) {
        RaycastHit hit;
        hit.collider = h.part->ColliderAt(h.child);
        hit.gameObject = h.part->entry->go;
        hit.distance = h.fraction * length;
        hit.point = origin + dir * hit.distance;
        hit.normal = Ws(h.normal);
        out.push_back(hit);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

namespace {

// Where the segment from -> to first comes within `slack` of the box, as a fraction of its length;
// past 1 when it never does.
float EntryFraction(const btVector3& from, const btVector3& to, btVector3 lo, btVector3 hi, float slack) {
    lo -= btVector3(slack, slack, slack);
    hi += btVector3(slack, slack, slack);
    float enter = 0, leave = 1;
    for (int axis = 0; axis < 3; ++axis) {
        float a = from[axis], d = to[axis] - from[axis];
        if (d == 0) {
            if (a < lo[axis] || a > hi[axis]) return 2;
            continue;
        }
        float t0 = (lo[axis] - a) / d, t1 = (hi[axis] - a) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return 2;
    }
    return enter;
}

// The objects whose bounds the ray crosses, in the broadphase's order, without their exact tests.
struct RayCandidates : btCollisionWorld::RayResultCallback {
    struct Candidate {
        btCollisionObject* object;
        float entry;   // distance along the ray at which it may first be hit
        size_t order;  // the broadphase's: the order in which a full ray test reports hits
    };
    bool triggers = false;
    const std::function<bool(const GameObject&)>* lookThrough = nullptr;
    btVector3 from, to;
    float length = 0, slack = 0;
    mutable size_t seen = 0;
    mutable std::vector<Candidate> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* p = o ? static_cast<const PhysicsWorld::Part*>(o->getUserPointer()) : nullptr;
        size_t order = seen++;
        if (!p || (!triggers && p->trigger)) return false;
        if (*lookThrough && (*lookThrough)(*p->entry->go)) return false;
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        float f = EntryFraction(from, to, lo, hi, slack);
        if (f <= 1) found.push_back({o, f * length, order});
        return false;  // the exact test comes later, nearest bounds first
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override {
        return m_closestHitFraction;
    }
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::RaycastFirst(
    Vec3 origin, Vec3 direction, float maxDistance, bool hitTriggers,
    const std::function<bool(const GameObject&)>& lookThrough) {
    Vec3 dir = direction.Normalized();
    if (dir.SqrLength() == 0 || !(maxDistance > 0)) return std::nullopt;
    float length = std::isfinite(maxDistance) ? maxDistance : 1e5f;
    Sync();
    btVector3 from = Bt(origin), to = Bt(origin + dir * length);

    // Every candidate the full ray test would try, with where along the ray its bounds begin: a
    // hit lies within a millimetre of its shape, so in its bounds grown by `slack` (kept well above
    // that and the rounding of a long ray).
    RayCandidates gather;
    gather.triggers = hitTriggers;
    gather.lookThrough = &lookThrough;
    gather.from = from;
    gather.to = to;
    gather.length = length;
    gather.slack = 0.05f + 1e-5f * length;
    world_->rayTest(from, to, gather);
    std::vector<RayCandidates::Candidate>& found = gather.found;
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.entry < b.entry; });

    // The exact tests, nearest bounds first, as the full ray test makes them (the same call, the
    // same transforms, every hit reported), until the next bounds begin beyond the nearest hit.
    // Equal distances go to the one the full test reports first, as its stable sort does.
    btTransform rayFrom, rayTo;
    rayFrom.setIdentity();
    rayFrom.setOrigin(from);
    rayTo.setIdentity();
    rayTo.setOrigin(to);
    RayCallback cb;
    cb.triggers = hitTriggers;
    cb.all = true;
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    std::optional<RayCallback::Hit> best;
    float bestDistance = std::numeric_limits<float>::infinity();
    size_t bestOrder = 0;
    for (const auto& c : found) {
        if (c.entry > bestDistance) break;
        cb.hits.clear();
        btCollisionWorld::rayTestSingle(rayFrom, rayTo, c.object, c.object->getCollisionShape(),
                                        c.object->getWorldTransform(), cb);
        for (const auto& h : cb.hits) {
            float d = h.fraction * length;
            if (d < bestDistance || (d == bestDistance && c.order < bestOrder)) {
                best = h;
                bestDistance = d;
                bestOrder = c.order;
            }
        }
    }
    if (!best) return std::nullopt;
    RaycastHit hit;
    hit.collider = best->part->ColliderAt(best->child);
    hit.gameObject = best->part->entry->go;
    hit.distance = bestDistance;
    hit.point = origin + dir * hit.distance;
    hit.normal = Ws(best->normal);
    return hit;
}

}  // namespace ws::engine
