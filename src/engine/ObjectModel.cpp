// The object model of platform/Object.h and platform/Component.h (objects, transforms, the
// component calls), served by the current Runtime's world.
#include <algorithm>

#include "engine/Runtime.h"
#include "platform/Registry.h"

namespace ws {

using engine::Runtime;

// Forwards activation, attachment, timed calls and routines to the current runtime's world, which
// is looked up afresh on each use. Transforms store only local values; world placement is worked
// out on demand by walking up the owners' parent chain. Calls by name are first matched to an
// operation in the Registry, then run at once or handed to the world's scheduler.
static Runtime& RT() { return Runtime::Current(); }
static engine::World& W() { return RT().world(); }

// Checks that a runtime exists first, so an id looked up without one gives null.
Object* detail::Resolve(ObjectId id) { return Runtime::Exists() ? W().Resolve(id) : nullptr; }

GameObject::~GameObject() = default;

// One inactive or destroyed object anywhere up the chain makes all those below it inactive,
// whatever their own flag says.
bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->activeSelf_ || g->destroyed_) return false;
    return true;
}

void GameObject::SetActive(bool active) { W().SetActive(*this, active); }

// Names run from the root down: Hand under Arm under Body gives "Body/Arm/Hand".
std::string GameObject::Path() const { return parent_ ? parent_->Path() + "/" + name_ : name_; }

void GameObject::Attach(std::unique_ptr<Component> c, detail::UpdateRun update) {
    W().AttachComponent(*this, std::move(c), update);
}

Component* GameObject::AddComponent(std::string_view className) {
    const ClassInfo* cls = Registry::Get().Find(className);
    if (!cls || !cls->create) return nullptr;
    auto c = cls->create();
    // Taken before the move below, which leaves c empty.
    Component* p = c.get();
    Attach(std::move(c), cls->update);
    return p;
}

// The result is a separate list, so a handler called while looping over it can add components
// without upsetting the loop.
std::vector<Component*> GameObject::components() const {
    std::vector<Component*> out;
    for (auto& c : components_)
        if (!c->destroyed_) out.push_back(c.get());
    return out;
}

void GameObject::SendMessage(std::string_view method) {
    const Registry& reg = Registry::Get();
    for (Component* c : components()) {
        const ClassInfo* cls = reg.Of(*c);
        // Components without a matching operation that takes no arguments are passed over
        // silently; Invoke logs that case instead.
        if (const OpDesc* op = cls ? reg.FindCall(*cls, method, 0) : nullptr) reg.Call(*op, c, {});
    }
}

// An object's own scale and rotation play no part in its position; only its parents' do.
Vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

// Scales, rotates, then shifts, and passes the result to the parent. With scale 2, no rotation and
// position (5,0,0), the local point (1,0,0) becomes (7,0,0) in the parent's space.
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 scaled{local.x * localScale_.x, local.y * localScale_.y, local.z * localScale_.z};
    Vec3 here = localRotation_ * scaled + localPosition_;
    const Transform* p = parent();
    return p ? p->TransformPoint(here) : here;
}

void Transform::SetPosition(Vec3 world) {
    const Transform* p = parent();
    Vec3 local = world;
    if (p) {
        Vec3 rel = p->rotation().Inverse() * (world - p->position());
        Vec3 s = p->localScale_;  // parent scale assumed uniform-ish; avoid dividing by zero
        local = {s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0};
    }
    // An unchanged value returns before Touched(), so writing the same placement again does not
    // count as a change.
    if (Same(localPosition_, local)) return;
    localPosition_ = local;
    Touched();
}

Quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quat world) {
    const Transform* p = parent();
    // rotation() is parent times local, so the parent's inverse goes on the left. Normalizing
    // keeps rounding from building up over repeated writes.
    const Quat local = (p ? p->rotation().Inverse() * world : world).Normalized();
    if (Same(localRotation_, local)) return;
    localRotation_ = local;
    Touched();
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    Vec3 dir = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (dir.SqrLength() < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, up));
}

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }

void Transform::SetParent(Transform* newParent) {
    GameObject* go = owner_;
    GameObject* np = newParent ? newParent->owner_ : nullptr;
    // The walk starts at the new parent itself, so both this object and any of its descendants are
    // refused, with nothing changed yet.
    for (GameObject* g = np; g; g = g->parent_)
        if (g == go) return;  // never under itself
    // Both must be read before the relinking, since they are computed through the old parent.
    Vec3 wp = position();
    Quat wr = rotation();
    if (go->parent_) std::erase(go->parent_->children_, go);
    go->parent_ = np;
    // Needed here because SetPosition and SetRotation return early when the local values happen to
    // come out the same under the new parent.
    Touched();
    if (np) np->children_.push_back(go);
    SetPosition(wp);
    SetRotation(wr);
}

int Transform::childCount() const { return int(owner_->children_.size()); }

// Destroyed children still in the list are counted and returned here, whereas Find skips them.
Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return &owner_->children_[index]->transform_;
}

// Goes down one level per path part: "Arm/Hand" looks for Arm, then from index 4 for Hand. The
// first match at each level is final, so with two children named Arm, a Hand under the second is
// not found.
Transform* Transform::Find(std::string_view path) const {
    const GameObject* cur = owner_;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        const GameObject* next = nullptr;
        for (GameObject* ch : cur->children_)
            if (!ch->destroyed_ && ch->name_ == part) {
                next = ch;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) return const_cast<Transform*>(&cur->transform_);
        start = slash + 1;
    }
}

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }
void Component::SetEnabled(bool e) { W().SetEnabled(*this, e); }
bool Component::isActiveAndEnabled() const { return live_; }

void Component::Invoke(std::string_view method, float seconds) { InvokeRepeating(method, seconds, 0); }

void Component::InvokeRepeating(std::string_view method, float seconds, float rate) {
    // Resolved now, called by the scheduler when due.
    const ClassInfo* cls = Registry::Get().Of(*this);
    CallResult why;
    // Zero arguments are asked for, so a method that needs some is turned down now, not when it
    // falls due.
    const OpDesc* op = cls ? Registry::Get().FindCall(*cls, method, 0, &why) : nullptr;
    if (!op) {
        RT().Log("Invoke: " +
                 (cls ? why.message : "an unregistered class has no operation " + std::string(method)));
        return;
    }
    W().AddInvoke(*this, *op, seconds, rate);
}

void Component::CancelInvoke() { W().CancelInvokes(*this, {}); }
void Component::CancelInvoke(std::string_view m) { W().CancelInvokes(*this, m); }
bool Component::IsInvoking(std::string_view m) const { return W().IsInvoking(*this, m); }

RoutineId Component::StartCoroutine(Routine r) { return W().StartRoutine(*this, std::move(r)); }

// The lookup uses the argument count as well as the name. Only an operation marked as a routine is
// called; an ordinary one is refused without being run.
static RoutineId StartByName(Component& c, std::string_view method, const OpArgs& args) {
    const ClassInfo* cls = Registry::Get().Of(c);
    CallResult r;
    const OpDesc* op = cls ? Registry::Get().FindCall(*cls, method, int(args.size()), &r) : nullptr;
    if (op && !op->routine) {
        // The lookup succeeded, so the failure has to be written into r by hand.
        r.error = CallError::NoSuchOperation;
        r.message = op->FullName() + " is not a timed routine";
    } else if (op) {
        r = Registry::Get().Call(*op, &c, args);
    } else if (!cls) {
        r.message = "an unregistered class has no routine " + std::string(method);
    }
    if (!r) RT().Log("StartCoroutine: " + r.message);
    return r.routine;
}

RoutineId Component::StartCoroutine(std::string_view m) { return StartByName(*this, m, {}); }
RoutineId Component::StartCoroutine(std::string_view m, int a) {
    return StartByName(*this, m, {OpArg::Int(a)});
}
RoutineId Component::StartCoroutine(std::string_view m, float a) {
    return StartByName(*this, m, {OpArg::Float(a)});
}
RoutineId Component::StartCoroutine(std::string_view m, std::string a) {
    return StartByName(*this, m, {OpArg::String(std::move(a))});
}
void Component::StopCoroutine(RoutineId id) { W().StopRoutine(id); }
void Component::StopAllCoroutines() { W().StopRoutines(*this); }

}  // namespace ws
