// Colliders, rigid bodies, trigger contacts and the ray test on the Bullet-backed world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "EngineFixture.h"
#include "engine/PhysicsWorld.h"
#include "platform/Colliders.h"
#include "platform/Registry.h"
#include "platform/SceneObjects.h"

namespace ws {
namespace {

std::vector<std::string> g_contacts;

// Writes "Self+Other" on enter and "Self-Other" on leave.
class ContactLog : public Component {
public:
    void OnTriggerEnter(GameObject& other) override {
        g_contacts.push_back(gameObject().name() + "+" + other.name());
    }
    void OnTriggerExit(GameObject& other) override {
        g_contacts.push_back(gameObject().name() + "-" + other.name());
    }
};

class PhysicsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_contacts.clear();
        Start();
    }
    static GameObject* Box(const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1}, bool trigger = false) {
        GameObject* go = CreateObject(name);
        go->transform().SetPosition(pos);
        auto* b = go->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return go;
    }
    static std::string Name(const std::optional<RaycastHit>& h) { return h ? h->gameObject->name() : "none"; }
};

TEST_F(PhysicsTest, RayHitsTheNearestSolidOfALiveObject) {
    Box("far", {0, 0, 10});
    Box("near", {0, 0, 5});
    Box("zone", {0, 0, 2}, {1, 1, 1}, true);
    GameObject* hidden = Box("hidden", {0, 0, 3});
    hidden->SetActive(false);

    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name(), "near");
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit->collider, hit->gameObject->GetComponent<BoxCollider>());

    auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].gameObject->name(), "near");
    EXPECT_EQ(all[1].gameObject->name(), "far");
    EXPECT_EQ(Name(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, true)), "zone");

    // Beyond the reach, behind the origin, and a zero direction: nothing.
    EXPECT_EQ(Name(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4)), "none");
    EXPECT_EQ(Name(Physics::Raycast({0, 0, 0}, {0, 0, -1})), "none");
    EXPECT_EQ(Name(Physics::Raycast({0, 0, 0}, {0, 0, 0})), "none");

    hidden->SetActive(true);
    EXPECT_EQ(Name(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100)), "hidden");
    Destroy(hidden);
    EXPECT_EQ(Name(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100)), "near");
}

TEST_F(PhysicsTest, RaySeesTransformsAndSizesAsTheyAreNow) {
    GameObject* wall = Box("wall", {0, 0, 5});
    EXPECT_EQ(Name(Physics::Raycast({3, 0, 0}, {0, 0, 1}, 100)), "none");
    wall->transform().SetPosition({3, 0, 5});  // moved by code in the same frame
    EXPECT_EQ(Name(Physics::Raycast({3, 0, 0}, {0, 0, 1}, 100)), "wall");
    wall->GetComponent<BoxCollider>()->size = {1, 1, 4};
    auto hit = Physics::Raycast({3, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3.0f, 1e-3f);
    // Scale and the collider's centre count too.
    wall->transform().SetLocalScale({1, 1, 2});
    wall->GetComponent<BoxCollider>()->center = {0, 0, 2};
    hit = Physics::Raycast({3, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 5.0f, 1e-3f);  // centre at z 5 + 2 x 2, half depth 4
    // A disabled collider is out; enabled again, in.
    wall->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(Name(Physics::Raycast({3, 0, 0}, {0, 0, 1}, 100)), "none");
    wall->GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_EQ(Name(Physics::Raycast({3, 0, 0}, {0, 0, 1}, 100)), "wall");
}

// Colliders are made again only when something they are built from changed: a move places
// them, a shape write (in code or through the registry, as scene data and scenarios write)
// rebuilds just that object.
TEST_F(PhysicsTest, CollidersAreRebuiltOnlyWhenTheyChange) {
    GameObject* a = Box("a", {0, 0, 5});
    GameObject* b = Box("b", {3, 0, 5});
    Box("c", {6, 0, 5});
    auto& physics = rt_->physics();
    rt_->Frame();
    const long built = physics.BuildCount();
    EXPECT_EQ(built, 3);
    for (int i = 0; i < 5; ++i) rt_->Frame();
    EXPECT_EQ(Name(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100)), "a");
    EXPECT_EQ(physics.BuildCount(), built) << "nothing changed";
    a->transform().SetPosition({0, 0, 7});
    rt_->Frame();
    EXPECT_EQ(physics.BuildCount(), built) << "a move places the parts";
    a->GetComponent<BoxCollider>()->size = {1, 1, 4};
    EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100)->distance, 5.0f, 1e-3f);
    EXPECT_EQ(physics.BuildCount(), built + 1);
    // Through the registry's field address, as a scene or scenario writes it.
    BoxCollider* box = b->GetComponent<BoxCollider>();
    const ClassInfo* owner = nullptr;
    const FieldDesc* size = Registry::Get().Of(*box)->FindField("size", &owner);
    ASSERT_TRUE(size && owner);
    *static_cast<Vec3*>(size->addr(owner->self(box))) = {1, 1, 2};
    EXPECT_NEAR(Physics::Raycast({3, 0, 0}, {0, 0, 1}, 100)->distance, 4.0f, 1e-3f);
    EXPECT_EQ(physics.BuildCount(), built + 2);
    rt_->Frame();
    EXPECT_EQ(physics.BuildCount(), built + 2);
}

TEST_F(PhysicsTest, RayStartingInsideAColliderPassesThroughIt) {
    Box("self", {0, 0, 0}, {2, 2, 2});
    Box("target", {0, 0, 6});
    EXPECT_EQ(Name(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100)), "target");
}

TEST_F(PhysicsTest, SpheresAndCapsulesAreHitAtTheirSurface) {
    GameObject* s = CreateObject("ball");
    s->transform().SetPosition({0, 0, 10});
    s->AddComponent<SphereCollider>()->radius = 2;
    GameObject* c = CreateObject("pillar");
    c->transform().SetPosition({5, 0, 10});
    auto* cap = c->AddComponent<CapsuleCollider>();
    cap->radius = 0.5f;
    cap->height = 4;
    EXPECT_NEAR(Physics::Raycast({0, 0, 0}, {0, 0, 1})->distance, 8.0f, 1e-3f);
    EXPECT_NEAR(Physics::Raycast({5, 0, 0}, {0, 0, 1})->distance, 9.5f, 1e-3f);
    EXPECT_NEAR(Physics::Raycast({5, 10, 10}, {0, -1, 0})->distance, 8.0f, 1e-3f);  // the cap's top at y 2
}

// The line-of-fire query must give exactly the hit a caller walking RaycastAll would take: the
// same object, collider and distance, ties between touching or stacked objects included. A crowd
// of boxes, balls and capsules (some stacked on the same spot, some bodies of two boxes, some
// triggers, some turned), rays through it from many sides.
TEST_F(PhysicsTest, FirstHitIsTheFirstOfAllHitsNotLookedThrough) {
    std::mt19937 rng(7);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<GameObject*> crowd;
    for (int i = 0; i < 240; ++i) {
        GameObject* g = CreateObject((i % 3 == 0 ? "skip " : "crowd ") + std::to_string(i));
        if (i % 10 == 9) {
            // The twin of the box before it, on the same spot: every ray hits both at one distance.
            const GameObject* twin = crowd.back();
            g->transform().SetPositionAndRotation(twin->transform().position(), twin->transform().rotation());
            auto* b = g->AddComponent<BoxCollider>();
            b->size = Vec3(twin->GetComponent<BoxCollider>()->size);
            b->isTrigger = bool(twin->GetComponent<BoxCollider>()->isTrigger);
            crowd.push_back(g);
            continue;
        }
        g->transform().SetPosition({uni(-6, 6), uni(0, 2), uni(-6, 6)});
        if (i % 4 == 1) g->transform().SetRotation(Quat::Euler({uni(0, 90), uni(0, 360), 0}));
        switch (i % 5) {
            case 0:
                g->AddComponent<SphereCollider>()->radius = uni(0.1f, 0.6f);
                break;
            case 1: {
                auto* c = g->AddComponent<CapsuleCollider>();
                c->radius = uni(0.1f, 0.4f);
                c->height = uni(0.8f, 2.0f);
                break;
            }
            case 2: {
                // A body of two boxes: one compound shape with children side by side.
                g->AddComponent<Rigidbody>()->isKinematic = true;
                auto* a = g->AddComponent<BoxCollider>();
                a->size = {0.5f, 0.7f, 0.3f};
                auto* b = g->AddComponent<BoxCollider>();
                b->size = {0.5f, 0.7f, 0.3f};
                b->center = {0.5f, 0, 0};
                break;
            }
            default: {
                auto* b = g->AddComponent<BoxCollider>();
                b->size = {uni(0.2f, 1.5f), uni(0.2f, 1.5f), uni(0.2f, 1.5f)};
                b->isTrigger = i % 7 == 0;
                break;
            }
        }
        crowd.push_back(g);
    }
    rt_->Frame();

    auto skip = [](const GameObject& g) { return g.name().rfind("skip ", 0) == 0; };
    int hits = 0;
    for (int r = 0; r < 400; ++r) {
        Vec3 from = r % 4 == 0 ? crowd[size_t(r) % crowd.size()]->transform().position()  // from inside
                               : Vec3{uni(-12, 12), uni(-1, 3), uni(-12, 12)};
        Vec3 to{uni(-3, 3), uni(0, 2), uni(-3, 3)};
        Vec3 dir = r % 17 == 0 ? Vec3{0, 0, 1} : to - from;  // some along an axis
        float reach = r % 5 == 0 ? Physics::kInfinity : uni(1, 30);
        bool triggers = r % 3 == 0;
        std::optional<RaycastHit> want;
        for (const RaycastHit& h : Physics::RaycastAll(from, dir, reach, triggers))
            if (!skip(*h.gameObject)) {
                want = h;
                break;
            }
        auto got = Physics::RaycastFirst(from, dir, reach, skip, triggers);
        ASSERT_EQ(bool(got), bool(want)) << "ray " << r;
        if (!want) continue;
        ++hits;
        EXPECT_EQ(got->gameObject, want->gameObject) << "ray " << r;
        EXPECT_EQ(got->collider, want->collider) << "ray " << r;
        EXPECT_EQ(got->distance, want->distance) << "ray " << r;
        EXPECT_TRUE(got->point == want->point && got->normal == want->normal) << "ray " << r;
    }
    EXPECT_GT(hits, 200);  // the crowd stood in the way of most rays

    // Nothing to look through: the nearest hit of all; everything looked through: none.
    auto nearest = Physics::Raycast({-12, 1, 0}, {1, 0, 0}, 30);
    auto first = Physics::RaycastFirst({-12, 1, 0}, {1, 0, 0}, 30, [](const GameObject&) { return false; });
    ASSERT_TRUE(nearest && first);
    EXPECT_EQ(first->collider, nearest->collider);
    EXPECT_FALSE(Physics::RaycastFirst({-12, 1, 0}, {1, 0, 0}, 30, [](const GameObject&) { return true; }));
    EXPECT_FALSE(Physics::RaycastFirst({-12, 1, 0}, {0, 0, 0}, 30, skip));
}

class TriggerTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
        zone->AddComponent<ContactLog>();
        mover = Box("Mover", {10, 0, 0});
        mover->AddComponent<Rigidbody>()->isKinematic = true;
        mover->AddComponent<ContactLog>();
        rt_->Frame();
    }
    void MoveTo(Vec3 p) {
        mover->transform().SetPosition(p);
        rt_->Frame();
    }
    std::vector<std::string> Take() { return std::exchange(g_contacts, {}); }
    GameObject* zone = nullptr;
    GameObject* mover = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(TriggerTest, EnterAndLeaveReachBothObjectsOnce) {
    EXPECT_EQ(Take(), Log{});
    MoveTo({0.5f, 0, 0});
    EXPECT_EQ(Take(), (Log{"Zone+Mover", "Mover+Zone"}));
    MoveTo({0.2f, 0.3f, 0});  // still inside: nothing new
    rt_->Frame();
    EXPECT_EQ(Take(), Log{});
    MoveTo({10, 0, 0});
    EXPECT_EQ(Take(), (Log{"Zone-Mover", "Mover-Zone"}));
    MoveTo({0, 0, 0});
    EXPECT_EQ(Take(), (Log{"Zone+Mover", "Mover+Zone"}));
}

TEST_F(TriggerTest, HidingOrDestroyingOneSideEndsTheContactAtOnce) {
    MoveTo({0, 0, 0});
    Take();
    mover->SetActive(false);  // the hidden side hears nothing; the zone hears it leave now
    EXPECT_EQ(Take(), Log{"Zone-Mover"});
    mover->SetActive(true);
    rt_->Frame();
    EXPECT_EQ(Take(), (Log{"Zone+Mover", "Mover+Zone"}));

    Destroy(zone);
    EXPECT_EQ(Take(), (Log{"Zone-Mover", "Mover-Zone"}));
    rt_->Frame();
    rt_->Frame();
    EXPECT_EQ(Take(), Log{});
    EXPECT_EQ(rt_->physics().ContactCount(), 0u);
}

TEST_F(TriggerTest, DisablingOnlyTheColliderTellsBothSides) {
    MoveTo({0, 0, 0});
    Take();
    mover->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(Take(), (Log{"Zone-Mover", "Mover-Zone"}));
}

TEST_F(TriggerTest, ObjectsWithoutABodyNeverTouch) {
    GameObject* rock = Box("Rock", {10, 0, 0});
    rock->AddComponent<ContactLog>();
    rt_->Frame();
    rock->transform().SetPosition({0, 0, 0});
    rt_->Frame();
    EXPECT_EQ(Take(), Log{});
}

TEST_F(TriggerTest, AHandlerThatHidesTheOtherSideIsSafe) {
    class Hider : public Component {
    public:
        void OnTriggerEnter(GameObject& other) override { other.SetActive(false); }
    };
    zone->AddComponent<Hider>();
    MoveTo({0, 0, 0});
    // Zone's log saw the enter, then the hider hid the mover: the zone hears it leave, and the
    // mover's own enter (now stale) is not delivered.
    EXPECT_EQ(Take(), (Log{"Zone+Mover", "Zone-Mover"}));
    EXPECT_FALSE(mover->activeSelf());
}

class BodyTest : public PhysicsTest {
protected:
    using Level = std::string (*)(engine::Runtime&, bool shortcuts, std::vector<std::string>& contacts);
    // Plays `level` on Bullet's whole path and again, in a fresh runtime, with the shortcuts:
    // the same bytes and contacts. Returns the plain run's bytes and contacts.
    std::string ExpectShortcutsChangeNothing(Level level, std::vector<std::string>& plainContacts) {
        std::vector<std::string> fastContacts;
        const std::string plain = level(*rt_, false, plainContacts);
        rt_.reset();
        Start();
        const std::string fast = level(*rt_, true, fastContacts);
        EXPECT_EQ(fast.size(), plain.size());
        EXPECT_TRUE(fast == plain)
            << "first difference at byte "
            << std::mismatch(fast.begin(), fast.end(), plain.begin(), plain.end()).first - fast.begin();
        EXPECT_EQ(fastContacts, plainContacts);
        return plain;
    }
};

TEST_F(BodyTest, AForcePushesABodyThatWay) {
    GameObject* kit = Box("MedKit", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    auto* rb = kit->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->AddForce({0, 300, 0});  // one step's worth: 300 x 1/60 = 5 units/s for a mass of 1
    rt_->Frame();
    EXPECT_NEAR(rb->velocity.y, 5.0f, 1e-3f);
    for (int i = 0; i < 59; ++i) rt_->Frame();
    EXPECT_NEAR(kit->transform().position().y, 5.0f, 0.01f);
    EXPECT_NEAR(kit->transform().position().x, 0.0f, 1e-4f);

    // An impulse acts at once, scaled by the mass; velocity set by code is kept.
    rb->mass = 2;
    rb->velocity = {};
    rb->AddForce({4, 0, 0}, ForceMode::Impulse);
    rt_->Frame();
    EXPECT_NEAR(rb->velocity.x, 2.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity.y, 0.0f, 1e-3f);
}

// A held (kinematic) body takes no force: one given while it is held is gone at the next step
// and does not push it once let go, whether or not a dynamic body is in the world.
TEST_F(BodyTest, AForceOnAHeldBodyIsDropped) {
    float x = 0;
    for (const char* name : {"AloneInTheWorld", "BesideAFreeBody"}) {
        SCOPED_TRACE(name);
        const Vec3 at{x += 3, 0, 0};
        GameObject* kit = Box(name, at, {0.5f, 0.5f, 0.5f});
        auto* rb = kit->AddComponent<Rigidbody>();
        rb->useGravity = false;
        rb->isKinematic = true;
        rt_->Frame();
        rb->AddForce({0, 300, 0});
        rb->AddForce({4, 0, 0}, ForceMode::Impulse);
        rt_->Frame();
        rb->isKinematic = false;  // the second pass finds the first body free
        for (int i = 0; i < 10; ++i) rt_->Frame();
        EXPECT_NEAR(rb->velocity.Length(), 0.0f, 1e-6f);
        EXPECT_NEAR((kit->transform().position() - at).Length(), 0.0f, 1e-6f);
    }
}

TEST_F(BodyTest, BodiesFallAndComeToRestOnTheGround) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* crate = Box("Crate", {0, 3, 0});
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->AddForce({0, 300, 0});  // tossed up first
    rt_->Frame();
    EXPECT_GT(crate->transform().position().y, 3.0f);
    for (int i = 0; i < 300; ++i) rt_->Frame();
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(rb->velocity.Length(), 0.0f, 0.05f);
    // A kinematic body stays where code puts it.
    rb->isKinematic = true;
    crate->transform().SetPosition({0, 4, 0});
    for (int i = 0; i < 30; ++i) rt_->Frame();
    EXPECT_NEAR(crate->transform().position().y, 4.0f, 1e-5f);
}

TEST_F(BodyTest, ARestingBodyWakesWhenItsGroundGoesAwayOrItIsPushed) {
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* crate = Box("Crate", {0, 0.5f, 0});
    auto* rb = crate->AddComponent<Rigidbody>();
    for (int i = 0; i < 300; ++i) rt_->Frame();  // settled long enough to sleep
    ground->transform().SetPosition({0, -2.5f, 0});
    for (int i = 0; i < 120; ++i) rt_->Frame();
    EXPECT_NEAR(crate->transform().position().y, -1.5f, 0.05f);
    for (int i = 0; i < 300; ++i) rt_->Frame();
    ground->SetActive(false);
    for (int i = 0; i < 30; ++i) rt_->Frame();
    EXPECT_LT(crate->transform().position().y, -2.0f);
    ground->SetActive(true);
    crate->transform().SetPosition({0, 0.5f, 0});  // a teleport back on top of it
    rb->velocity = {};
    for (int i = 0; i < 400; ++i) rt_->Frame();
    rb->AddForce({600, 0, 0});
    for (int i = 0; i < 10; ++i) rt_->Frame();
    EXPECT_GT(crate->transform().position().x, 0.1f);
}

TEST_F(BodyTest, TimeScaleZeroFreezesPhysics) {
    GameObject* ball = CreateObject("Ball");
    ball->AddComponent<SphereCollider>();
    ball->AddComponent<Rigidbody>();
    rt_->time.scale = 0;
    for (int i = 0; i < 30; ++i) rt_->Frame();
    EXPECT_EQ(ball->transform().position().y, 0.0f);
    rt_->time.scale = 1;
    rt_->Frame();
    EXPECT_LT(ball->transform().position().y, 0.0f);
}

// A pile of bodies after a fixed number of frames, as bytes.
std::string PileState(engine::Runtime& rt) {
    CreateObject("Ground")->AddComponent<BoxCollider>()->size = {30, 1, 30};
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 40; ++i) {
        GameObject* b = CreateObject("b" + std::to_string(i));
        b->transform().SetPosition({float(i % 4) * 0.3f, 2.0f + float(i) * 0.6f, float(i % 3) * 0.25f});
        b->transform().SetRotation(Quat::Euler({float(i) * 7, float(i) * 13, 0}));
        if (i % 2)
            b->AddComponent<SphereCollider>()->radius = 0.3f;
        else
            b->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        b->AddComponent<Rigidbody>();
        bodies.push_back(b);
    }
    for (int i = 0; i < 240; ++i) rt.Frame();
    std::string bytes;
    for (GameObject* b : bodies) {
        Vec3 p = b->transform().position();
        Quat q = b->transform().rotation();
        bytes.append(reinterpret_cast<const char*>(&p), sizeof p);
        bytes.append(reinterpret_cast<const char*>(&q), sizeof q);
    }
    return bytes;
}

// A busy little level, frame by frame, as bytes: a map of static parts under one parent, a
// kinematic body carrying a trigger through a zone (standing still for a while), rays every
// frame, dynamic bodies dropped in later (two with triggers of their own), the map moved under
// them, one body destroyed and a part moved to another parent, and then seconds of the bodies
// lying still.
std::string BusyLevel(engine::Runtime& rt, bool shortcuts, std::vector<std::string>& contacts) {
    auto CreateObject = [](const std::string& name, GameObject* parent = nullptr) {
        GameObject* go = ws::CreateObject(name);
        if (parent) go->transform().SetParent(&parent->transform());
        return go;
    };
    rt.physics().SetShortcuts(shortcuts);
    GameObject* map = CreateObject("Map");
    for (int i = 0; i < 30; ++i) {
        GameObject* part = CreateObject("part" + std::to_string(i), map);
        part->transform().SetLocalPosition({float(i % 6) * 2 - 5, -0.5f, float(i / 6) * 2 - 5});
        part->AddComponent<BoxCollider>()->size = {2, 1, 2};
    }
    GameObject* zone = CreateObject("Zone", map);
    zone->transform().SetLocalPosition({0, 1, 0});
    auto* zoneBox = zone->AddComponent<BoxCollider>();
    zoneBox->size = {2, 2, 2};
    zoneBox->isTrigger = true;
    zone->AddComponent<ContactLog>();
    GameObject* carrier = CreateObject("Carrier");
    GameObject* walker = CreateObject("Walker", carrier);
    walker->AddComponent<CapsuleCollider>();
    walker->AddComponent<Rigidbody>()->isKinematic = true;
    walker->AddComponent<ContactLog>();
    GameObject* sensor = CreateObject("Sensor", walker);
    auto* sensorBox = sensor->AddComponent<BoxCollider>();
    sensorBox->isTrigger = true;
    sensor->AddComponent<ContactLog>();

    std::vector<Ref<GameObject>> drops;  // one is destroyed: refs tell, a pointer would dangle
    std::string bytes;
    auto put = [&bytes](const auto& v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); };
    for (int frame = 0; frame < 480; ++frame) {
        // The walker stands still for half a second among the dropped bodies, then goes on.
        const float a = float(std::min(frame, 100) + std::max(0, frame - 130)) * 0.05f;
        carrier->transform().SetPosition({std::sin(a) * 6, 1, 0.5f});
        if (frame == 60)
            for (int i = 0; i < 8; ++i) {
                GameObject* d = CreateObject("drop" + std::to_string(i));
                d->transform().SetPosition({float(i % 4) - 1.5f, 3 + float(i), float(i % 3) - 1});
                if (i % 2)
                    d->AddComponent<SphereCollider>()->radius = 0.4f;
                else
                    d->AddComponent<BoxCollider>()->size = {0.6f, 0.6f, 0.6f};
                d->AddComponent<Rigidbody>();
                drops.push_back(d);
            }
        // Two pickups, each a body with a trigger of its own, out of the walker's way: they come
        // to rest on the map and lie there for seconds.
        if (frame == 60)
            for (int i = 0; i < 2; ++i) {
                GameObject* d = CreateObject("pickup" + std::to_string(i));
                d->transform().SetPosition({i ? 3.0f : -5.0f, 1.5f, i ? -4.0f : -5.0f});
                d->AddComponent<BoxCollider>()->size = {0.5f, 0.3f, 0.5f};
                Collider* trigger = i ? static_cast<Collider*>(d->AddComponent<BoxCollider>())
                                      : d->AddComponent<SphereCollider>();
                trigger->isTrigger = true;
                d->AddComponent<Rigidbody>();
                d->AddComponent<ContactLog>();
                drops.push_back(d);
            }
        // A body's make changed where it lies, without a move: held still, heavier, let go.
        if (frame == 110) drops[0]->GetComponent<Rigidbody>()->isKinematic = true;
        if (frame == 120) drops[1]->GetComponent<Rigidbody>()->mass = 5;
        if (frame == 140) map->transform().SetPosition({0, -0.3f, 0});
        if (frame == 200) drops[0]->GetComponent<Rigidbody>()->isKinematic = false;
        if (frame == 170) Destroy(drops[3].get());
        if (frame == 190) map->transform().GetChild(7)->SetParent(&carrier->transform());
        rt.Frame();
        for (int r = 0; r < 3; ++r) {
            auto hit = Physics::Raycast({std::cos(a + float(r)) * 4, 5, std::sin(a) * 4}, {0.1f, -1, 0.05f},
                                        20, r == 1);
            put(hit ? hit->distance : -1.0f);
            bytes += hit ? hit->gameObject->name() : "-";
        }
        for (const Ref<GameObject>& d : drops)
            if (d) {
                put(d->transform().position());
                put(d->transform().rotation());
            }
    }
    contacts = std::exchange(g_contacts, {});
    return bytes;
}

// Skipping Bullet's walks over the sleeping static parts, and looking only at the objects whose
// transforms changed, give the very same world as the plain path, to the bit.
TEST_F(BodyTest, TheShortcutsChangeNothing) {
    std::vector<std::string> plainContacts;
    const std::string plain = ExpectShortcutsChangeNothing(BusyLevel, plainContacts);
    // The level did what it is there for: the walker crossed the zone, rays hit the map.
    EXPECT_NE(std::find(plainContacts.begin(), plainContacts.end(), "Zone+Walker"), plainContacts.end());
    EXPECT_NE(std::find_if(plainContacts.begin(), plainContacts.end(),
                           [](const std::string& c) { return c.starts_with("Sensor+drop"); }),
              plainContacts.end());
    for (const char* pickup : {"pickup0+part", "pickup1+part"})
        EXPECT_NE(std::find_if(plainContacts.begin(), plainContacts.end(),
                               [pickup](const std::string& c) { return c.starts_with(pickup); }),
                  plainContacts.end())
            << pickup;
    EXPECT_NE(plain.find("part"), std::string::npos);
}

// Crates and a pickup coming to rest until every body sleeps, frame by frame, as bytes; then a
// kinematic post is made beside one (its contacts wake it), a kinematic pusher walks through them
// and one is given a push.
std::string SleepyLevel(engine::Runtime& rt, bool shortcuts, std::vector<std::string>& contacts) {
    rt.physics().SetShortcuts(shortcuts);
    CreateObject("Ground")->AddComponent<BoxCollider>()->size = {20, 1, 20};
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 4; ++i) {
        GameObject* b = CreateObject(i == 3 ? "pickup" : "crate" + std::to_string(i));
        b->transform().SetPosition({float(i) * 1.3f - 2, 1.0f + float(i) * 0.2f, 0});
        b->AddComponent<BoxCollider>()->size = {0.5f, 0.4f, 0.5f};
        if (i == 3) {
            auto* trigger = b->AddComponent<SphereCollider>();
            trigger->isTrigger = true;
            trigger->radius = 0.7f;
            b->AddComponent<ContactLog>();
        }
        b->AddComponent<Rigidbody>();
        bodies.push_back(b);
    }
    GameObject* pusher = CreateObject("Pusher");
    pusher->AddComponent<BoxCollider>()->size = {0.4f, 1, 2};
    pusher->AddComponent<Rigidbody>()->isKinematic = true;
    std::string bytes;
    auto put = [&bytes](const auto& v) { bytes.append(reinterpret_cast<const char*>(&v), sizeof v); };
    for (int frame = 0; frame < 640; ++frame) {
        pusher->transform().SetPosition({-8 + float(std::max(0, frame - 360)) * 0.04f, 0.5f, 0});
        if (frame == 300) {  // made right beside a sleeping crate: its contacts wake it
            GameObject* post = CreateObject("Post");
            post->transform().SetPosition({-0.7f, 0.5f, 0.4f});
            post->AddComponent<BoxCollider>()->size = {0.3f, 1, 0.3f};
            post->AddComponent<Rigidbody>()->isKinematic = true;
        }
        if (frame == 560) bodies[1]->GetComponent<Rigidbody>()->AddForce({0, 0, 300});
        rt.Frame();
        auto hit = Physics::Raycast({float(frame % 40) * 0.1f - 2, 3, 0}, {0, -1, 0}, 10, true);
        put(hit ? hit->distance : -1.0f);
        for (GameObject* b : bodies) {
            put(b->transform().position());
            put(b->transform().rotation());
        }
    }
    contacts = std::exchange(g_contacts, {});
    return bytes;
}

// Leaving out the islands and the solver while every body sleeps changes nothing either.
TEST_F(BodyTest, TheShortcutsChangeNothingWhileEveryBodySleeps) {
    std::vector<std::string> plainContacts;
    ExpectShortcutsChangeNothing(SleepyLevel, plainContacts);
    EXPECT_NE(std::find(plainContacts.begin(), plainContacts.end(), "pickup+Ground"), plainContacts.end());
}

TEST_F(BodyTest, RunsRepeatExactly) {
    std::string first = PileState(*rt_);
    rt_.reset();
    Start();
    EXPECT_EQ(PileState(*rt_), first);
}

}  // namespace
}  // namespace ws
