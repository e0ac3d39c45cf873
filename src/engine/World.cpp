#include "engine/World.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "engine/Runtime.h"
#include "platform/Registry.h"

namespace ws::engine {

namespace {
// Wake-up comparisons forgive the rounding of summed frame steps (300 x 1/60 is not exactly 5).
constexpr double kTimeSlack = 1e-7;
constexpr double kEveryFrame = -std::numeric_limits<double>::infinity();
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr size_t kLookAhead = 8;  // routines ahead of the one being woken whose frames are fetched
}  // namespace

// Kept by value in one array in start order, with what the routine waits for copied out of its
// coroutine frame: a frame's check of a routine not yet due reads only this array.
struct World::RoutineEntry {
    RoutineId id;
    ObjectId owner;
    Routine::Handle handle;
    double due = 0;  // for Scaled / Realtime waits
    long frame = 0;  // frame the routine last suspended in
    Routine::promise_type::WaitKind wait = Routine::promise_type::WaitKind::None;
    bool cancelled = false;
    bool finished = false;
};

struct World::InvokeEntry {
    ObjectId owner;
    const OpDesc* op;
    double due;
    double repeat;  // <= 0: once
    bool cancelled = false;
};

World::World(Runtime& rt) : rt_(rt) { slots_.push_back({}); }

World::~World() {
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    wake_.clear();
    // Tear down without lifecycle steps: the runtime is going away.
    objects_.clear();
}

ObjectId World::Register(Object* o) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    // Generations come from one counter for the whole process, so a handle kept from an earlier
    // runtime (a test's static, say) can never match an object of a later one.
    static std::atomic<uint32_t> nextGeneration{1};
    slots_[index].object = o;
    slots_[index].generation = nextGeneration.fetch_add(1, std::memory_order_relaxed);
    o->id_ = {index, slots_[index].generation};
    return o->id_;
}

void World::Unregister(Object* o) {
    ObjectId id = o->id_;
    if (!id || id.index >= slots_.size() || slots_[id.index].generation != id.generation) return;
    slots_[id.index].object = nullptr;
    slots_[id.index].generation = 0;  // no live handle carries 0
    freeSlots_.push_back(id.index);
}

Object* World::Resolve(ObjectId id) const {
    if (!id || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

GameObject* World::NewObject(std::string name, GameObject* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject());
    go->name_ = std::move(name);
    go->transform_.owner_ = go.get();
    go->parent_ = parent;
    if (parent) parent->children_.push_back(go.get());
    Register(go.get());
    GameObject* p = go.get();
    byName_[p->name_].push_back(p);
    objects_.push_back(std::move(go));
    return p;
}

void World::Unindex(GameObject& go) {
    auto it = byName_.find(go.name_);
    if (it == byName_.end()) return;
    std::erase(it->second, &go);
    if (it->second.empty()) byName_.erase(it);
}

namespace {
// Whether the object's path from its scene root ("Root/Child/Leaf") is exactly `path`, read up
// the parent chain without building the path.
bool HasPath(const GameObject& go, std::string_view path) {
    for (const GameObject* g = &go;;) {
        const std::string& n = g->name();
        if (path.size() < n.size() || path.substr(path.size() - n.size()) != n) return false;
        path.remove_suffix(n.size());
        g = g->parent();
        if (!g) return path.empty();
        if (path.empty() || path.back() != '/') return false;
        path.remove_suffix(1);
    }
}
}  // namespace

template <class Visit>
void World::EachAt(std::string_view nameOrPath, bool includeHidden, Visit&& visit) const {
    const size_t slash = nameOrPath.rfind('/');
    const bool isPath = slash != std::string_view::npos;
    auto it = byName_.find(isPath ? nameOrPath.substr(slash + 1) : nameOrPath);
    if (it == byName_.end()) return;
    for (GameObject* o : it->second)
        if ((includeHidden ? !o->destroyed_ : o->activeInHierarchy()) && (!isPath || HasPath(*o, nameOrPath)))
            if (!visit(o)) return;
}

GameObject* World::FindObject(std::string_view nameOrPath, bool includeHidden) const {
    GameObject* found = nullptr;
    EachAt(nameOrPath, includeHidden, [&](GameObject* o) {
        found = o;
        return false;
    });
    return found;
}

std::vector<GameObject*> World::FindObjects(std::string_view nameOrPath, bool includeHidden) const {
    std::vector<GameObject*> out;
    EachAt(nameOrPath, includeHidden, [&](GameObject* o) {
        out.push_back(o);
        return true;
    });
    return out;
}

void World::AttachComponent(GameObject& go, std::unique_ptr<Component> c, detail::UpdateRun update) {
    Component* p = c.get();
    p->owner_ = &go;
    Register(p);
    p->serial_ = nextSerial_++;
    go.components_.push_back(std::move(c));
    components_.push_back(p);
    const std::type_info& info = typeid(*p);
    auto& recent = recentClasses_[(reinterpret_cast<uintptr_t>(&info) >> 4) % std::size(recentClasses_)];
    if (recent.first != &info) {
        const std::type_index type = info;
        auto [slot, added] = classOf_.try_emplace(type, nullptr);
        if (added) {
            if (classes_.size() > std::numeric_limits<decltype(p->class_)>::max())
                throw std::length_error("more component classes than a component can name");
            classes_.push_back(std::make_unique<ClassList>(ClassList{type, {}, update}));
            slot->second = classes_.back().get();
            slot->second->index = uint16_t(classes_.size() - 1);
        }
        recent = {&info, slot->second};
    }
    p->class_ = recent.second->index;
    recent.second->members.push_back(p);
    // A component added to a live object at run time starts its life at once; one added while a
    // scene or asset is being built waits for Activate.
    if (building == 0 && go.activeInHierarchy()) ReconcileComponent(*p, true);
}

void World::Activate(GameObject& root) { Reconcile(root); }

void World::Discard(GameObject* root) { Discard(std::vector<GameObject*>{root}); }

void World::Discard(const std::vector<GameObject*>& roots) {
    // One pass over the world's lists for all of them: a scene of many roots goes at once.
    std::vector<GameObject*> subtree;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
        subtree.push_back(g);
        for (auto* ch : g->children_) collect(ch);
    };
    for (GameObject* root : roots) {
        if (!root) continue;
        collect(root);
        if (root->parent_) {
            auto& sib = root->parent_->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), root), sib.end());
        }
    }
    if (subtree.empty()) return;
    for (GameObject* g : subtree) {
        for (auto& c : g->components_) Unregister(c.get());
        Unregister(g);
        Unindex(*g);
    }
    std::unordered_set<GameObject*> gone(subtree.begin(), subtree.end());
    std::unordered_set<Component*> goneComps;
    for (GameObject* g : subtree)
        for (auto& c : g->components_) goneComps.insert(c.get());
    ForgetComponents([&](Component* c) { return goneComps.count(c) > 0; });
    std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& o) { return gone.count(o.get()) > 0; });
}

void World::ForgetComponents(const std::function<bool(Component*)>& gone) {
    std::erase_if(components_, gone);
    if (std::erase_if(updaters_, [&](const detail::UpdateEntry& u) { return gone(u.component); }))
        ++updatersVersion_;
    std::erase_if(startQueue_, gone);
    for (auto& cl : classes_) std::erase_if(cl->members, gone);
}

const std::vector<const std::vector<Component*>*>& World::ComponentsOfType(std::type_index type,
                                                                           bool (*isA)(const Component*)) {
    TypeQuery& q = queries_[type];
    for (; q.classesSeen < classes_.size(); ++q.classesSeen)
        q.unknown.push_back(classes_[q.classesSeen].get());
    // A class is tested on one of its members; one with none left waits until it has one again.
    std::erase_if(q.unknown, [&](ClassList* cl) {
        if (cl->members.empty()) return false;
        if (isA(cl->members.front())) q.lists.push_back(&cl->members);
        return true;
    });
    return q.lists;
}

bool World::ClassIs(const Component& c, const std::type_info& type, bool (*isA)(const Component*)) {
    if (c.class_ >= classes_.size()) return isA(&c);
    ClassList& cl = *classes_[c.class_];
    for (const auto& [asked, yes] : cl.kinds)
        if (asked == &type) return yes;
    const bool yes = isA(&c);
    cl.kinds.emplace_back(&type, yes);
    return yes;
}

void World::SetLive(Component& c, bool live) {
    c.live_ = live;
    ListUpdater(c);
}

void World::ListUpdater(Component& c) {
    const detail::UpdateRun update = classes_[c.class_]->update;
    if (!update) return;
    // Not before Start: one that came live during this frame's Updates waits for its Start.
    const bool wanted = c.live_ && c.started_;
    auto at = std::lower_bound(
        updaters_.begin(), updaters_.end(), c.serial_,
        [](const detail::UpdateEntry& u, uint64_t serial) { return u.component->serial_ < serial; });
    const bool listed = at != updaters_.end() && at->component == &c;
    if (wanted == listed) return;
    if (wanted)
        updaters_.insert(at, {&c, update});
    else
        updaters_.erase(at);
    ++updatersVersion_;
}

void World::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

void World::ReconcileComponent(Component& c, bool objectLive) {
    if (c.destroyed_) return;
    if (objectLive && !c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    // Awake may have hidden the object or disabled the component; look again.
    bool shouldLive = !c.destroyed_ && c.enabled_ && c.owner_->activeInHierarchy();
    if (shouldLive && !c.live_) {
        SetLive(c, true);
        QueueStart(c);
        c.OnEnable();
    } else if (!shouldLive && c.live_) {
        SetLive(c, false);
        StopRoutines(c);
        c.OnDisable();
    }
}

void World::Reconcile(GameObject& go) {
    if (go.destroyed_) return;
    bool live = go.activeInHierarchy();
    // Index loops: a step may add components or children while we walk.
    for (size_t i = 0; i < go.components_.size(); ++i) ReconcileComponent(*go.components_[i], live);
    for (size_t i = 0; i < go.children_.size(); ++i) Reconcile(*go.children_[i]);
}

void World::SetActive(GameObject& go, bool active) {
    if (go.activeSelf_ == active) return;
    go.activeSelf_ = active;
    rt_.OnShowHide(go, active);
    Reconcile(go);
}

void World::SetEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    ReconcileComponent(c, c.owner_->activeInHierarchy());
}

void World::MarkDestroyed(GameObject& go) {
    go.destroyed_ = true;
    for (auto& c : go.components_) c->destroyed_ = true;
    for (auto* ch : go.children_) MarkDestroyed(*ch);
}

void World::Destroy(GameObject& go) {
    if (go.destroyed_) return;
    // Live steps end now; OnDestroy and the memory go at the end of the frame.
    Deactivate(go);
    MarkDestroyed(go);
    pendingDestroy_ = true;
}

void World::Deactivate(GameObject& go) {
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        StopRoutines(c);
        if (c.live_) {
            SetLive(c, false);
            c.OnDisable();
        }
    }
    for (size_t i = 0; i < go.children_.size(); ++i) Deactivate(*go.children_[i]);
}

void World::Destroy(Component& c) {
    if (c.destroyed_) return;
    StopRoutines(c);
    if (c.live_) {
        SetLive(c, false);
        c.OnDisable();
    }
    c.destroyed_ = true;
    pendingDestroy_ = true;
}

void World::DestroyLater(GameObject& go, double delay) {
    if (delay <= 0) return Destroy(go);
    delayedDestroys_.push_back({go.id(), rt_.time.scaled + delay});
}

void World::KeepAcrossScenes(GameObject& go) {
    GameObject* root = &go;
    while (root->parent_) root = root->parent_;
    root->keep_ = true;
}

std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->parent_ && !o->destroyed_) out.push_back(o.get());
    return out;
}

// ---- frame steps ------------------------------------------------------------------------------

void World::RunStarts() {
    // Only components that became live since enter the queue. One that went out of life again
    // before its turn leaves it, and comes back when it is live once more. What comes live
    // during these Start steps waits for the next call.
    if (startQueue_.empty()) return;
    std::vector<Component*> due;
    due.swap(startQueue_);
    for (Component* c : due) c->startQueued_ = false;
    for (Component* c : due) {
        if (c->destroyed_ || !c->live_ || c->started_) continue;
        c->started_ = true;
        ListUpdater(*c);
        c->Start();
    }
}

void World::RunUpdates() {
    // Only live, started components are listed, in creation order, so nothing is checked per
    // component; each stretch of one class runs in that class's own loop. An Update may show or
    // hide others: the walk then finds its place again by creation order, so each component is
    // visited once. One made during the walk has not started, so it waits for the next frame.
    size_t i = 0;
    while (i < updaters_.size()) {
        const uint64_t version = updatersVersion_;
        const detail::UpdateEntry* from = &updaters_[i];
        Component* last = nullptr;
        const size_t done = from->run(from, updaters_.size() - i, updatersVersion_, last);
        if (updatersVersion_ == version) {
            i += done;
        } else {
            i = size_t(std::upper_bound(updaters_.begin(), updaters_.end(), last->serial_,
                                        [](uint64_t s, const detail::UpdateEntry& u) {
                                            return s < u.component->serial_;
                                        }) -
                       updaters_.begin());
        }
    }
}

void World::Schedule(size_t index) {
    RoutineEntry& e = routines_[index];
    e.frame = rt_.time.frame;
    auto& p = e.handle.promise();
    e.wait = p.wait;
    if (p.wait == Routine::promise_type::WaitKind::Scaled) {
        e.due = rt_.time.scaled + p.seconds;
        wake_[index] = e.due;
        return;
    }
    if (p.wait == Routine::promise_type::WaitKind::Realtime) e.due = rt_.time.unscaled + p.seconds;
    wake_[index] = kEveryFrame;
}

World::RoutineEntry* World::FindRoutine(RoutineId id, size_t hint) {
    if (hint < routines_.size() && routines_[hint].id == id) return &routines_[hint];
    // Ids grow in start order, and the array keeps that order.
    auto it = std::lower_bound(routines_.begin(), routines_.end(), id,
                               [](const RoutineEntry& e, RoutineId v) { return e.id < v; });
    return it != routines_.end() && it->id == id ? &*it : nullptr;
}

void World::RunRoutine(size_t index) {
    const RoutineId id = routines_[index].id;
    const Routine::Handle h = routines_[index].handle;
    const RoutineId outer = running_;
    running_ = id;
    h.resume();
    running_ = outer;
    // The routine may have started others (the array grew) or loaded a scene (it shrank).
    RoutineEntry* e = FindRoutine(id, index);
    if (!e) return;
    index = size_t(e - routines_.data());
    auto& p = h.promise();
    if (p.failed) {
        if (auto* c = dynamic_cast<Component*>(Resolve(e->owner)))
            rt_.Log("A timed routine of " + c->gameObject().Path() + " ended with an error");
        e->finished = true;
        wake_[index] = kNever;
        routinesEnded_ = true;
    } else if (h.done()) {
        e->finished = true;
        wake_[index] = kNever;
        routinesEnded_ = true;
    } else {
        Schedule(index);
    }
}

RoutineId World::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    if (!owner.live_ || owner.destroyed_) {
        h.destroy();
        rt_.Log("A timed routine cannot start on " + owner.gameObject().Path() + ": it is not active");
        return 0;
    }
    RoutineEntry e;
    e.id = nextRoutineId_++;
    e.owner = owner.id();
    e.handle = h;
    ++owner.routines_;
    routines_.push_back(e);
    wake_.push_back(kEveryFrame);
    RunRoutine(routines_.size() - 1);  // up to its first wait, now
    return e.id;
}

void World::StopRoutine(RoutineId id) {
    if (RoutineEntry* e = FindRoutine(id, routines_.size())) {
        e->cancelled = true;
        wake_[size_t(e - routines_.data())] = kNever;
        routinesEnded_ = true;
    }
}

void World::StopRoutines(const Component& owner) {
    // Most components never start one: nothing to look through.
    if (owner.routines_ == 0) return;
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i].owner == owner.id()) {
            routines_[i].cancelled = true;
            wake_[i] = kNever;
            routinesEnded_ = true;
        }
}

size_t World::RoutineCount() const {
    size_t n = 0;
    for (auto& e : routines_)
        if (!e.cancelled && !e.finished) ++n;
    return n;
}

template <class Gone>
void World::DropRoutines(Gone&& gone) {
    size_t kept = 0;
    for (size_t i = 0; i < routines_.size(); ++i) {
        if (gone(routines_[i])) continue;
        if (kept != i) {
            routines_[kept] = routines_[i];
            wake_[kept] = wake_[i];
        }
        ++kept;
    }
    routines_.resize(kept);
    wake_.resize(kept);
}

void World::DropEndedRoutines() {
    routinesEnded_ = false;
    DropRoutines([this](RoutineEntry& e) {
        if (!(e.cancelled || e.finished) && e.handle) return false;
        if (e.handle) e.handle.destroy();
        if (auto* c = dynamic_cast<Component*>(Resolve(e.owner)); c && c->routines_ > 0) --c->routines_;
        return true;
    });
}

void World::AddInvoke(Component& owner, const OpDesc& op, double delay, double repeat) {
    invokes_.push_back({owner.id(), &op, rt_.time.scaled + std::max(0.0, delay), repeat});
}

void World::CancelInvokes(const Component& owner, std::string_view method) {
    for (auto& i : invokes_)
        if (i.owner == owner.id() && (method.empty() || i.op->name == method)) i.cancelled = true;
}

bool World::IsInvoking(const Component& owner, std::string_view method) const {
    for (auto& i : invokes_)
        if (!i.cancelled && i.owner == owner.id() && (method.empty() || i.op->name == method)) return true;
    return false;
}

void World::RunTimers() {
    using WaitKind = Routine::promise_type::WaitKind;
    const double now = rt_.time.scaled, real = rt_.time.unscaled;
    const long frame = rt_.time.frame;
    // Routines started during this step ran their first part already; they wait for later frames.
    const size_t n = routines_.size();
    const double scaledNow = now + kTimeSlack;
    for (size_t i = 0;; ++i) {
        // The common case first: a routine not yet due costs one comparison, in one array.
        {
            const size_t end = std::min(n, wake_.size());
            const double* wake = wake_.data();
            while (i < end && scaledNow < wake[i]) ++i;
            if (i >= end) break;
        }
        const RoutineEntry& e = routines_[i];
        if (e.cancelled || e.finished) continue;
        // Waking a routine reads its frame, off in the heap: ask for a later one's now, so many
        // routines falling due together do not wait on memory one after the other.
        if (i + kLookAhead < routines_.size()) {
            const char* later = static_cast<const char*>(routines_[i + kLookAhead].handle.address());
            __builtin_prefetch(later);
            __builtin_prefetch(later + sizeof(Routine::promise_type) + 2 * sizeof(void*) - 1);
        }
        bool due = false;
        switch (e.wait) {
            case WaitKind::None:
                due = true;
                break;
            case WaitKind::NextFrame:
                due = frame > e.frame;
                break;
            case WaitKind::Scaled:
                due = true;
                break;
            case WaitKind::Realtime:
                due = real + kTimeSlack >= e.due;
                break;
            case WaitKind::Until: {
                auto& p = e.handle.promise();
                due = frame > e.frame && (!p.until || p.until());
                break;
            }
        }
        if (due) RunRoutine(i);
    }
    if (routinesEnded_) DropEndedRoutines();

    const size_t invokes = invokes_.size();
    for (size_t i = 0; i < invokes; ++i) {
        if (invokes_[i].cancelled || now + kTimeSlack < invokes_[i].due) continue;
        InvokeEntry e = invokes_[i];
        if (e.repeat > 0)
            invokes_[i].due += e.repeat;
        else
            invokes_[i].cancelled = true;
        auto* c = dynamic_cast<Component*>(Resolve(e.owner));
        if (!c || c->destroyed_) continue;
        if (CallResult r = Registry::Get().Call(*e.op, c, {}); !r) rt_.Log("Invoke: " + r.message);
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });

    for (auto& [id, at] : delayedDestroys_)
        if (now + kTimeSlack >= at)
            if (auto* go = dynamic_cast<GameObject*>(Resolve(id))) {
                Destroy(*go);
                id = {};
            }
    std::erase_if(delayedDestroys_, [&](const auto& d) { return !d.first || !Resolve(d.first); });
}

void World::FlushDestroyed() {
    if (!pendingDestroy_) return;
    pendingDestroy_ = false;
    // OnDestroy may destroy more; loop until quiet.
    for (int guard = 0; guard < 64; ++guard) {
        std::vector<Component*> dying;
        for (Component* c : components_)
            if (c->destroyed_) dying.push_back(c);
        for (Component* c : dying) {
            if (c->routines_ > 0)
                for (auto& e : routines_)
                    if (e.owner == c->id() && e.id != running_ && e.handle) {
                        e.handle.destroy();
                        e.handle = {};
                        e.cancelled = true;
                    }
            if (c->awoken_) c->OnDestroy();
            c->awoken_ = false;
        }
        DropRoutines([](const RoutineEntry& e) { return !e.handle; });
        ForgetComponents([](Component* c) { return c->destroyed_; });
        for (auto& o : objects_) {
            auto& comps = o->components_;
            std::erase_if(comps, [&](std::unique_ptr<Component>& c) {
                if (!c->destroyed_) return false;
                Unregister(c.get());
                return true;
            });
        }
        for (auto& o : objects_)
            if (o->destroyed_ && o->parent_ && !o->parent_->destroyed_)
                std::erase(o->parent_->children_, o.get());
        std::erase_if(objects_, [&](std::unique_ptr<GameObject>& o) {
            if (!o->destroyed_) return false;
            Unregister(o.get());
            Unindex(*o);
            return true;
        });
        if (!pendingDestroy_) break;
        pendingDestroy_ = false;
    }
}

void World::ClearScene() {
    for (GameObject* root : Roots())
        if (!root->keep_) Destroy(*root);
    for (auto& d : delayedDestroys_) d.first = {};
    FlushDestroyed();
}

}  // namespace ws::engine
