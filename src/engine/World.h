#pragma once
// The object model behind platform/Object.h: the slot table of generation-checked ids, object
// ownership, the lifecycle steps, the scheduler of timed routines and delayed calls, deferred
// destruction and the scene swap.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Component.h"
#include "platform/NameMap.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace ws {
struct OpDesc;
}

namespace ws::engine {

class Runtime;

class World {
public:
    explicit World(Runtime& rt);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- slots
    Object* Resolve(ObjectId id) const;

    // --- creation. While `building` is non-zero (a scene or asset being built), new components
    // wait for Activate; otherwise a component added to a live object starts at once.
    int building = 0;
    GameObject* NewObject(std::string name, GameObject* parent);
    // `update` is the loop of the component's exact class (detail::UpdateRunOf), null without an Update.
    void AttachComponent(GameObject& go, std::unique_ptr<Component> c, detail::UpdateRun update);
    // Room for `n` components on `go`, which a builder that knows how many are coming asks for.
    void ReserveComponents(GameObject& go, size_t n) { go.components_.reserve(n); }
    // Initial state of freshly built objects: no steps run, nothing is written to the transcript.
    void InitActive(GameObject& go, bool active) { go.activeSelf_ = active; }
    void InitEnabled(Component& c, bool enabled) { c.enabled_ = enabled; }
    // Runs the activation steps (Awake / OnEnable) for a freshly built subtree.
    void Activate(GameObject& root);
    // Removes a subtree that never took part in the lifecycle (a load that failed half-way).
    void Discard(GameObject* root);
    void Discard(const std::vector<GameObject*>& roots);

    void SetActive(GameObject& go, bool active);
    void SetEnabled(Component& c, bool enabled);
    void Destroy(GameObject& go);
    void Destroy(Component& c);
    void DestroyLater(GameObject& go, double delay);
    void KeepAcrossScenes(GameObject& go);

    const std::vector<Component*>& AllComponents() const { return components_; }
    // The per-class lists holding components that pass `isA`; see platform/SceneObjects.h.
    const std::vector<const std::vector<Component*>*>& ComponentsOfType(std::type_index type,
                                                                        bool (*isA)(const Component*));
    // By name or "Root/Child" path, from the index by name; see platform/SceneObjects.h.
    GameObject* FindObject(std::string_view nameOrPath, bool includeHidden) const;
    std::vector<GameObject*> FindObjects(std::string_view nameOrPath, bool includeHidden) const;
    static uint64_t CreationOrder(const Component& c) { return c.serial_; }
    // Whether the component's class is `type` or derives from it: `isA` decides once per class
    // (tested on that component), the class keeps the answer; see GameObject::GetComponent.
    bool ClassIs(const Component& c, const std::type_info& type, bool (*isA)(const Component*));
    std::vector<GameObject*> Roots() const;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

    // --- scheduling
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutines(const Component& owner);
    // A delayed call of `op` (found by name in the registry when it was asked for).
    void AddInvoke(Component& owner, const OpDesc& op, double delay, double repeat);
    void CancelInvokes(const Component& owner, std::string_view method);  // empty: all
    bool IsInvoking(const Component& owner, std::string_view method) const;

    // --- the frame steps, in order
    void RunStarts();
    void RunUpdates();
    void RunTimers();
    void FlushDestroyed();
    // Destroys every object not kept across scene changes, running their destruction steps.
    void ClearScene();

    size_t RoutineCount() const;

private:
    struct RoutineEntry;
    struct InvokeEntry;
    void Reconcile(GameObject& go);  // bring every component's live state in line with its object
    void ReconcileComponent(Component& c, bool objectLive);
    void Deactivate(GameObject& go);
    void MarkDestroyed(GameObject& go);
    void RunRoutine(size_t index);
    void Schedule(size_t index);
    RoutineEntry* FindRoutine(RoutineId id, size_t hint);
    void DropEndedRoutines();  // cancelled and finished ones leave the array
    ObjectId Register(Object* o);
    void Unregister(Object* o);
    void QueueStart(Component& c);
    void SetLive(Component& c, bool live);
    void ListUpdater(Component& c);  // in the list of updaters exactly while live and started
    // Drops destroyed (or discarded) components from every list that names them.
    void ForgetComponents(const std::function<bool(Component*)>& gone);
    void Unindex(GameObject& go);  // drops a departing object from the index by name
    template <class Visit>
    void EachAt(std::string_view nameOrPath, bool includeHidden, Visit&& visit) const;

    Runtime& rt_;
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 0;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
    // Objects by name, each list in creation order: a find by name or path reads one list.
    // Names never change, so making and destroying objects are the only updates; a move keeps
    // the name, and a path is checked up the parent chain at lookup.
    NameMap<std::vector<GameObject*>> byName_;
    std::vector<Component*> components_;  // creation order
    // Live, started components with an Update, in creation order, each beside its class's loop:
    // a frame visits no hidden one and reads nothing but this list and the components it updates.
    std::vector<detail::UpdateEntry> updaters_;
    uint64_t updatersVersion_ = 0;  // moves on whenever updaters_ changes
    // Components that became live and have not run Start: only what changed, never a scan.
    std::vector<Component*> startQueue_;
    uint64_t nextSerial_ = 1;
    // Components by exact class, each list in creation order; lookups by type read these.
    struct ClassList {
        std::type_index type;
        std::vector<Component*> members;
        detail::UpdateRun update;
        uint16_t index = 0;  // in classes_
        // The types this class was asked to be (GetComponent<T>), each with the answer.
        std::vector<std::pair<const std::type_info*, bool>> kinds = {};
    };
    std::vector<std::unique_ptr<ClassList>> classes_;
    std::unordered_map<std::type_index, ClassList*> classOf_;
    // Classes lately attached, by their type_info's address: a scene attaches a few classes many
    // times, and a type_index hashes the class's name. A miss only asks classOf_.
    std::pair<const std::type_info*, ClassList*> recentClasses_[16] = {};
    struct TypeQuery {
        std::vector<const std::vector<Component*>*> lists;  // classes that derive from the type
        std::vector<ClassList*> unknown;  // classes not tested yet (empty when they were seen)
        size_t classesSeen = 0;
    };
    std::unordered_map<std::type_index, TypeQuery> queries_;
    bool pendingDestroy_ = false;
    std::vector<RoutineEntry> routines_;  // start order
    // Beside each entry, the game time at which it next needs a look: its wake-up for a game-time
    // wait, -inf for the waits checked every frame, +inf once it ended. A frame's pass over the
    // routines not yet due reads only this array.
    std::vector<double> wake_;
    template <class Gone>
    void DropRoutines(Gone&& gone);  // from both arrays
    std::vector<InvokeEntry> invokes_;
    std::vector<std::pair<ObjectId, double>> delayedDestroys_;
    RoutineId running_ = 0;
    bool routinesEnded_ = false;  // some entry was cancelled or finished since the last drop
    RoutineId nextRoutineId_ = 1;
};

}  // namespace ws::engine
