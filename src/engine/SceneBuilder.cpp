/*
 * Turns parsed scene or asset JSON into live objects in a World, in two passes over one shared
 * Builder. The first pass walks the object nodes, creates the objects and their components, and
 * queues field values together with the address they belong at. The second, Finish, converts the
 * queued values, when path references and event targets can be resolved because the whole tree
 * exists, and runs the classes' checks. A fault throws ContentError with its place in the file;
 * the entry points then discard the roots made so far and rethrow. Class replacement rules sit in
 * a process-wide map, read as components are built.
 */
#include "engine/SceneBuilder.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <span>
#include <unordered_map>

#include "engine/Content.h"
#include "engine/World.h"
#include "platform/EventList.h"
#include "platform/Registry.h"

namespace ws::engine {

namespace {

// Maps a class name in the file to the class built instead. Being a function-local static, it
// exists from its first use, and std::less<> lets a string_view be looked up without making a
// string. A changed rule affects components built afterwards, not those already made.
std::map<std::string, std::string, std::less<>>& StandIns() {
    static std::map<std::string, std::string, std::less<>> m;
    return m;
}

// What an absent "args" stands for.
JsonValue EmptyList() {
    // Static, so the document behind the returned root outlives the call and is parsed once.
    static const JsonDoc none = *JsonDoc::Parse("[]", 1);
    return none.root();
}

std::string Describe(JsonValue v) {
    std::string s = v.ToJson().dump();
    // Keeps the result within 60 characters: a text of 61 is cut to 57 plus the three dots, while
    // one of exactly 60 stays whole.
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

// Where a fault sits in the file: a value of the document, or a key of one of its objects (which
// the object may lack: "/objects/3/name" for a missing name). Spelled out only for an error, by a
// search of the document: a build makes no path strings.
struct Where {
    JsonValue value;
    std::string_view key;
};
Where At(JsonValue v) { return {v, {}}; }
Where Named(JsonValue object, std::string_view key) { return {object, key}; }

class Builder {
public:
    // A build takes about one value or check to finish for every four values of the document,
    // a component for every eight and an object for every sixteen.
    Builder(World& w, const JsonDoc& doc, std::string file) : world_(w), doc_(doc), file_(std::move(file)) {
        pending_.reserve(doc.values() / 4 + 4);
        components_.reserve(doc.values() / 8 + 4);
        componentsOf_.reserve(doc.values() / 16 + 4);
    }

    // Joins file, path, expectation and, when a value is passed, a shortened copy of it, such as
    // "a.json: /objects/3/tag: a string, got 7". Callers rely on it not returning: the code after
    // a failed test assumes that the test held.
    [[noreturn]] void Fail(Where at, const std::string& expected, JsonValue got = {}) {
        std::string path = doc_.PathTo(at.value);
        if (!at.key.empty()) path += "/" + std::string(at.key);
        // The document's root has an empty path, which is shown as "/".
        throw ContentError(file_ + ": " + (path.empty() ? "/" : path) + ": " + expected +
                           (got ? ", got " + Describe(got) : ""));
    }

    // Creates the object before its children, since they need it as parent. Name, tag, active
    // state and transform are set right away; component fields other than "enabled" are queued for
    // Finish.
    GameObject* BuildNode(JsonValue node, GameObject* parent, int depth) {
        const Where at = At(node);
        if (!node.IsObject()) Fail(at, "an object", node);
        // Deeper scene data would take the lifecycle's and the builder's walks past any stack.
        if (depth > SceneBuilder::kMaxDepth)
            Fail(at, "objects nested at most " + std::to_string(SceneBuilder::kMaxDepth) + " deep");
        // One pass over the keys; the values are then taken in a fixed order, so the first
        // fault reported is the same whatever order the file lists them in.
        JsonValue name, tag, active, position, rotation, scale, comps, children;
        for (size_t i = 0; i < node.size(); ++i) {
            const std::string_view k = node.KeyAt(i);
            const JsonValue v = node[i];
            if (k == "name") {
                name = v;
            } else if (k == "tag") {
                tag = v;
            } else if (k == "active") {
                active = v;
            } else if (k == "position") {
                position = v;
            } else if (k == "rotation") {
                rotation = v;
            } else if (k == "scale") {
                scale = v;
            } else if (k == "components") {
                comps = v;
            } else if (k == "children") {
                children = v;
            } else {
                Fail(At(v), "one of name, tag, active, position, rotation, scale, components, children");
            }
        }
        // The name is the one required key. The other values stay empty when absent, and the
        // object then keeps what NewObject gave it.
        if (!name || !name.IsString()) Fail(Named(node, "name"), "a name (string)");
        GameObject* go = world_.NewObject(std::string(name.Str()), parent);
        // Taken before the components are added, so that it marks where this object's run in
        // components_ begins.
        const uint32_t firstComponent = uint32_t(components_.size());
        // Recorded at once, not after the subtree is done: if something below fails, the caller's
        // Discard must already know this root. Children are reached through their parent and are
        // not listed.
        if (!parent) roots_.push_back(go);
        if (tag) {
            if (!tag.IsString()) Fail(At(tag), "a string", tag);
            go->SetTag(std::string(tag.Str()));
        }
        if (active) {
            if (!active.IsBool()) Fail(At(active), "true or false", active);
            world_.InitActive(*go, active.Bool());
        }
        Transform& t = go->transform();
        if (position) t.SetLocalPosition(Vec3At(position));
        if (rotation) t.SetLocalRotation(Quat::Euler(Vec3At(rotation)));
        if (scale) t.SetLocalScale(Vec3At(scale));
        if (comps) {
            if (!comps.IsArray()) Fail(At(comps), "a list of components", comps);
            world_.ReserveComponents(*go, comps.size());
            for (size_t i = 0; i < comps.size(); ++i) BuildComponent(*go, comps[i]);
        }
        // Must come before the children are built, as they append to the same vector. If a first
        // object has two components and its child one, the object gets (0, 2) and the child (2,
        // 3).
        componentsOf_.emplace(go, std::pair(firstComponent, uint32_t(components_.size())));
        if (children) {
            if (!children.IsArray()) Fail(At(children), "a list of objects", children);
            for (size_t i = 0; i < children.size(); ++i) BuildNode(children[i], go, depth + 1);
        }
        return go;
    }

    // Finds the class, creates and attaches the component, then queues its fields. "type" is
    // searched for first because the file may list it after the fields, and a field key means
    // nothing until the class is known.
    void BuildComponent(GameObject& go, JsonValue node) {
        if (!node.IsObject()) Fail(At(node), "a component object", node);
        // A look down the few keys, most of them told apart by their length, costs less here
        // than a search.
        JsonValue typeValue;
        for (size_t i = 0; i < node.size() && !typeValue; ++i)
            if (const std::string_view k = node.KeyAt(i); k.size() == 4 && k == "type") typeValue = node[i];
        if (!typeValue || !typeValue.IsString()) Fail(Named(node, "type"), "a component class name");
        const std::string_view type = typeValue.Str();
        const ClassInfo* cls = ClassNamed(type);
        if (!cls) Fail(At(typeValue), "a registered component class", typeValue);
        // Tested on the class the file names, before replacement rules are read, so an abstract
        // class is refused even if a rule exists for it.
        if (!cls->create)
            Fail(At(typeValue), "a class that can be placed in a scene (this one is abstract)", typeValue);
        // Keeps the class the file names, while cls may change to its replacement below. One step
        // is taken: with rules A to B and B to C, a component of type A is built as B. A rule
        // whose replacement is unregistered or abstract is ignored.
        const ClassInfo* declared = cls;
        if (!StandIns().empty())
            if (auto it = StandIns().find(type); it != StandIns().end())
                if (const ClassInfo* standIn = Registry::Get().Find(it->second); standIn && standIn->create)
                    cls = standIn;
        std::unique_ptr<Component> c = cls->create();
        // The raw pointer stays valid after ownership moves to the world, because moving a
        // unique_ptr does not move the component. The queued field addresses depend on that.
        Component* comp = c.get();
        world_.AttachComponent(go, std::move(c), cls->update);
        components_.push_back(comp);
        // The part of the component that belongs to the class declaring the last field. A base
        // class's part may lie at another address than the component itself, so a field's offset
        // must be applied to its owner's part.
        const ClassInfo* partOf = nullptr;
        void* part = nullptr;
        for (size_t i = 0; i < node.size(); ++i) {
            const std::string_view key = node.KeyAt(i);
            const JsonValue value = node[i];
            if (key == "type") continue;
            // Applied in this pass and not queued, since it is state kept through the world and
            // not a registered field.
            if (key == "enabled") {
                if (!value.IsBool()) Fail(At(value), "true or false", value);
                world_.InitEnabled(*comp, value.Bool());
                continue;
            }
            const ClassInfo* owner = nullptr;
            const FieldDesc* f = FieldNamed(*cls, key, owner);
            // With a replacement in force, a key known to the named class but not to the built one
            // is skipped and its value goes no further. A key that neither class knows is still an
            // error.
            if (!f && declared != cls && declared->FindField(key)) continue;
            if (!f) Fail(At(value), "a field of " + std::string(type));
            // References wait for the second pass, when every object of the file exists.
            // The class's part of the component, looked up once for the fields it declares.
            if (owner != partOf) {
                part = owner->self(comp);
                partOf = owner;
            }
            // A set type marks this entry as a value to write. The address is worked out now;
            // conversion waits for Finish.
            pending_.push_back({f->type, nullptr, f->addr(part), value});
        }
        // After the values are in: the checks of the class and of every class it derives from.
        for (const ClassInfo* k = cls; k; k = k->Base())
            if (k->check) {
                // One entry is enough however many classes in the chain have a check, as Finish
                // walks the chain again. The node goes along so that a failed check can be placed
                // in the file.
                pending_.push_back({nullptr, cls, comp, node});
                break;
            }
    }

    // A class by the name the file gives it, remembered for the build: a scene names a few
    // classes many times.
    const ClassInfo* ClassNamed(std::string_view name) {
        // Mixes length, first and last character into one of 64 slots. "Door" gives 4 * 7 + 68 +
        // 31 * 114 = 3630, and 3630 % 64 = 46. Names that share a slot replace one another, which
        // costs a new search but not a wrong answer, since the full name is compared.
        const size_t slot =
            (name.size() * 7 +
             (name.empty() ? 0 : size_t(uint8_t(name[0])) + 31 * size_t(uint8_t(name.back())))) %
            std::size(recent_);
        Recent& r = recent_[slot];
        if (r.cls && r.name == name) return r.cls;
        const ClassInfo* c = Registry::Get().Find(name);
        // A failed search leaves the slot as it was, so an entry with a class set is a real match.
        if (c) r = {name, c};
        return c;
    }

    // A field by its key, remembered by where the key lies: a pack keeps each key once, so the
    // many components of a class that a scene holds ask with the same few keys.
    const FieldDesc* FieldNamed(const ClassInfo& cls, std::string_view key, const ClassInfo*& owner) {
        // The slot comes from the addresses of the key and the class, and a hit needs the same
        // class, address and length. Equal key text at another address merely misses and is
        // searched again. An unknown key is remembered too, as a null field.
        FieldMemo& m =
            fields_[(reinterpret_cast<uintptr_t>(key.data()) ^ reinterpret_cast<uintptr_t>(&cls) >> 4) %
                    std::size(fields_)];
        if (m.cls != &cls || m.key.data() != key.data() || m.key.size() != key.size()) {
            m.field = cls.FindField(key, &m.owner);
            m.cls = &cls;
            m.key = key;
        }
        owner = m.owner;
        return m.field;
    }

    // The components this build gave an object (references name objects of the same file).
    std::span<Component* const> ComponentsOf(const GameObject* go) const {
        // Indices are stored instead of pointers because components_ may reallocate while it
        // grows. The span is taken during Finish, when nothing is added any more; one taken
        // earlier could be left dangling.
        const auto& [first, end] = componentsOf_.at(go);
        return {components_.data() + first, end - first};
    }

    Vec3 Vec3At(JsonValue v) {
        if (!v.IsArray() || v.size() != 3 || !v[0].IsNumber() || !v[1].IsNumber() || !v[2].IsNumber())
            Fail(At(v), "[x, y, z] numbers", v);
        // The elements are known to be numbers here, but FloatAt can still refuse one that is out
        // of range, and then reports that element's own place.
        return {FloatAt(v[0]), FloatAt(v[1]), FloatAt(v[2])};
    }

    // A number that fits a float (a double past float's range would not convert).
    float FloatAt(JsonValue v) {
        if (v.IsFloat()) {
            double d = v.Double();
            // 1e39 fails here, as float ends near 3.4e38. A NaN would fail too, because it
            // compares false.
            if (std::fabs(d) <= double(std::numeric_limits<float>::max())) return float(d);
            Fail(At(v), "a number within the range of a float", v);
        }
        if (!v.IsInteger()) Fail(At(v), "a number", v);
        // No range test is needed: the largest 64-bit integer, about 1.8e19, is far inside float's
        // range. Precision can still be lost: 16777217 becomes 16777216.
        return float(v.Double());
    }

    // A whole number that fits an int; unsigned JSON numbers past INT64_MAX included.
    int IntAt(JsonValue v, const char* expected) {
        if (!v.IsInteger()) Fail(At(v), expected, v);
        // Unsigned values are compared as unsigned, so a huge one cannot turn negative and slip
        // under the limit. 3000000000 is refused either way, being above 2147483647. After this
        // test Int64 and the narrowing cast keep the value.
        if (v.IsUnsigned() ? v.Uint64() > uint64_t(INT32_MAX)
                           : v.Int64() < INT32_MIN || v.Int64() > INT32_MAX)
            Fail(At(v), "a 32-bit whole number", v);
        return int(v.Int64());
    }

    // The object a path names, remembered by where the path lies (a pack keeps a path that many
    // objects name once).
    GameObject* FindPath(JsonValue v) {
        const Where at = At(v);
        if (!v.IsString()) Fail(at, "a path to an object of this file (\"Parent/Child\") or null", v);
        std::string_view p = v.Str();
        PathMemo& memo = paths_[(reinterpret_cast<uintptr_t>(p.data()) >> 3) % std::size(paths_)];
        // The pointer and length are compared, not the text, so a hit is cheap. Failures throw and
        // are not remembered.
        if (memo.found && memo.path.data() == p.data() && memo.path.size() == p.size()) return memo.found;
        GameObject* cur = nullptr;
        size_t start = 0;
        // For "Canvas/Panel" the first step takes "Canvas" from the roots and sets start to 7, and
        // the second takes "Panel" from its children and stops. A path ending in a slash asks for
        // a child with an empty name.
        while (start <= p.size()) {
            size_t slash = p.find('/', start);
            std::string_view part =
                p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
            GameObject* next = nullptr;
            const std::vector<GameObject*>& among = cur ? cur->children() : roots_;
            // Among siblings of the same name the first one wins, and there is no going back: if
            // it lacks the next part of the path, the search fails even when a later namesake has
            // it.
            for (GameObject* g : among)
                if (g->name() == part) {
                    next = g;
                    break;
                }
            if (!next)
                Fail(at, "a path to an object of this file, but \"" + std::string(p) + "\" does not exist");
            cur = next;
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        memo = {p, cur};
        return cur;
    }

    // Converts one value to the kind the descriptor gives and writes it at addr, which must point
    // to storage of just that type. Lists and records recurse, so a fault inside them is reported
    // at the inner value.
    void SetValue(const TypeDesc& t, void* addr, JsonValue v) {
        const Where at = At(v);
        switch (t.kind) {
            case Kind::Bool:
                if (!v.IsBool()) Fail(at, "true or false", v);
                *static_cast<bool*>(addr) = v.Bool();
                return;
            case Kind::Int:
                *static_cast<int*>(addr) = IntAt(v, "a whole number");
                return;
            case Kind::Enum:
                // Written through the descriptor, as the enum's actual type is not known here.
                t.setInt(addr, IntAt(v, "a whole number (enum value)"));
                return;
            case Kind::Float:
                *static_cast<float*>(addr) = FloatAt(v);
                return;
            case Kind::String:
                if (!v.IsString()) Fail(at, "a string", v);
                *static_cast<std::string*>(addr) = v.Str();
                return;
            case Kind::Vec2:
                if (!v.IsArray() || v.size() != 2 || !v[0].IsNumber() || !v[1].IsNumber())
                    Fail(at, "[x, y] numbers", v);
                *static_cast<Vec2*>(addr) = {FloatAt(v[0]), FloatAt(v[1])};
                return;
            case Kind::Vec3:
                *static_cast<Vec3*>(addr) = Vec3At(v);
                return;
            case Kind::Clip:
                if (!v.IsString()) Fail(at, "an audio clip name", v);
                static_cast<AudioClip*>(addr)->name = v.Str();
                return;
            case Kind::Sprite:
                // The sprite is reset before the name is set, so nothing from an earlier value
                // survives. A clip, above, has just its name replaced.
                if (!v.IsString()) Fail(at, "a picture name", v);
                *static_cast<Sprite*>(addr) = Sprite{};
                static_cast<Sprite*>(addr)->name = v.Str();
                return;
            case Kind::ObjectRef:
            case Kind::ComponentRef: {
                if (v.IsNull()) {
                    t.setRef(addr, nullptr);
                    return;
                }
                GameObject* go = FindPath(v);
                if (t.kind == Kind::ObjectRef) {
                    t.setRef(addr, go);
                    return;
                }
                // Takes the first component, in file order, that the descriptor accepts. An object
                // with several matching ones cannot be told to give a later one.
                for (Component* c : ComponentsOf(go))
                    if (t.accepts(c)) {
                        t.setRef(addr, c);
                        return;
                    }
                // Looked up purely to word the error; an unregistered type is called "matching".
                const ClassInfo* want = Registry::Get().Find(t.refType);
                Fail(at, "an object with a " + (want ? want->name : std::string("matching")) +
                             " component, but \"" + std::string(v.Str()) + "\" has none");
            }
            case Kind::Events:
                SetEvents(*static_cast<EventList*>(addr), v);
                return;
            case Kind::List: {
                if (!v.IsArray()) Fail(at, "a list", v);
                // The list takes the length of the file's list, so default entries beyond it are
                // dropped. Element addresses must be asked for after the resize, which may move
                // the storage.
                t.resize(addr, v.size());
                for (size_t i = 0; i < v.size(); ++i) SetValue(*t.elem, t.at(addr, i), v[i]);
                return;
            }
            case Kind::Struct: {
                if (!v.IsObject()) Fail(at, "a record object", v);
                // Keys that are left out keep the value the record already holds.
                for (size_t i = 0; i < v.size(); ++i) {
                    const FieldDesc* f = t.st->Find(v.KeyAt(i));
                    if (!f) Fail(At(v[i]), "a field of the record");
                    SetValue(*f->type, f->addr(addr), v[i]);
                }
                return;
            }
        }
    }

    // Builds one stored argument of the kind the operation declares. The value is converted now,
    // so path faults and range faults appear at load time and not when the event fires.
    OpArg ArgFrom(ArgKind k, JsonValue v) {
        const Where at = At(v);
        OpArg a;
        a.kind = k;
        switch (k) {
            case ArgKind::Int:
                a.i = IntAt(v, "a whole number");
                break;
            case ArgKind::Float:
                a.f = FloatAt(v);
                break;
            case ArgKind::Bool:
                if (!v.IsBool()) Fail(at, "true or false", v);
                a.b = v.Bool();
                break;
            case ArgKind::String:
                if (!v.IsString()) Fail(at, "a string", v);
                a.s = std::string(v.Str());
                break;
            case ArgKind::Object:
                a.obj = v.IsNull() ? nullptr : FindPath(v);
                break;
            case ArgKind::None:
                break;
        }
        return a;
    }

    // Replaces the list's calls with those of the file. They are gathered aside and bound together
    // at the end, so a fault halfway leaves the list as it was.
    void SetEvents(EventList& list, JsonValue v) {
        if (!v.IsArray()) Fail(At(v), "a list of calls [{\"target\": PATH, \"call\": \"Class.Method\"}]", v);
        std::vector<BoundCall> calls;
        for (size_t i = 0; i < v.size(); ++i) {
            const JsonValue e = v[i];
            const Where p = At(e);
            const JsonValue target = e.Find("target"), callValue = e.Find("call"),
                            dynamic = e.Find("dynamic");
            if (!e.IsObject() || !target || !callValue || !callValue.IsString())
                Fail(p,
                     "{\"target\": PATH, \"call\": \"Class.Method\"} with optional \"args\" or \"dynamic\"",
                     e);
            for (size_t k = 0; k < e.size(); ++k)
                if (e.KeyAt(k) != "target" && e.KeyAt(k) != "call" && e.KeyAt(k) != "args" &&
                    e.KeyAt(k) != "dynamic")
                    Fail(At(e[k]), "one of target, call, args, dynamic");
            BoundCall bc;
            GameObject* targetObject = FindPath(target);
            std::string call(callValue.Str());
            // The first dot splits the text: "Door.Open" gives class "Door" and, from position 5,
            // operation "Open".
            auto dot = call.find('.');
            if (dot == std::string::npos) Fail(At(callValue), "\"Class.Method\"", callValue);
            std::string className = call.substr(0, dot);
            const ClassInfo* cls = Registry::Get().Find(className);
            if (!cls) Fail(At(callValue), "a registered component class", callValue);
            Component* onTarget = nullptr;
            // The named class picks the first component that is an instance of it. Replacement
            // rules are not consulted, so a replacement component is found when the named class's
            // isInstance accepts it.
            for (Component* c : ComponentsOf(targetObject))
                if (cls->isInstance(c)) {
                    onTarget = c;
                    break;
                }
            if (!onTarget) Fail(At(target), "an object with a " + className + " component", target);
            bc.target = onTarget;
            if (dynamic) {
                if (!dynamic.IsBool()) Fail(At(dynamic), "true or false", dynamic);
                bc.dynamic = dynamic.Bool();
            }
            const JsonValue args = e.Find("args") ? e.Find("args") : EmptyList();
            if (!bc.dynamic && !args.IsArray()) Fail(Named(e, "args"), "a list of arguments", args);
            // Resolved once, here, on the target's own class; a fire only calls.
            CallResult why;
            // A dynamic call is looked up as taking one argument, which is not read from the file.
            // Otherwise the number of listed arguments must fit.
            bc.op = Registry::Get().FindCall(*Registry::Get().Of(*onTarget), call.substr(dot + 1),
                                             bc.dynamic ? 1 : int(args.size()), &why);
            // The order of these three tests decides which key is blamed: an unknown operation
            // points at "call", an unsuitable dynamic one at "dynamic", and what remains is a
            // wrong count, put on "args".
            if (!bc.op && why.error == CallError::NoSuchOperation)
                Fail(At(callValue), "a bound operation of " + className, callValue);
            if (bc.dynamic && (!bc.op || bc.op->params[0] != ArgKind::Float))
                Fail(At(dynamic), "an operation taking one float for a dynamic call");
            if (!bc.op) Fail(Named(e, "args"), why.expected + " argument(s) for " + call, args);
            if (!bc.dynamic)
                for (size_t k = 0; k < args.size(); ++k)
                    bc.args.push_back(ArgFrom(bc.op->params[k], args[k]));
            calls.push_back(std::move(bc));
        }
        list.Bind(std::move(calls));
    }

    // The second pass: values in file order, each component's checks after its values.
    void Finish() {
        // A check sees its own component's values in place, but components later in the file still
        // hold their defaults. A check may therefore test that a reference is set, but must not
        // rely on the values of the component it points to.
        for (const Pending& p : pending_) {
            if (p.type) {
                SetValue(*p.type, p.addr, p.value);
                continue;
            }
            // Runs from the built class up through its bases and stops at the first problem. An
            // empty field name means the check passed.
            for (const ClassInfo* k = p.cls; k; k = k->Base()) {
                if (!k->check) continue;
                FieldProblem problem = k->check(*static_cast<Component*>(p.addr));
                if (!problem.field.empty()) Fail(Named(p.value, problem.field), problem.expected);
            }
        }
    }

    World& world_;
    // Held by reference, and the caches below keep views and addresses from it, so the document
    // must outlive the builder.
    const JsonDoc& doc_;
    std::string file_;
    struct Recent {
        std::string_view name;
        const ClassInfo* cls = nullptr;
    };
    Recent recent_[64];
    // Top-level objects in file order: where paths start, what BuildScene returns and what is
    // discarded after a fault.
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_;  // in build order: an object's lie together
    // For an object, the first index and the one past the last of its run in components_.
    std::unordered_map<const GameObject*, std::pair<uint32_t, uint32_t>> componentsOf_;
    struct FieldMemo {
        const ClassInfo* cls = nullptr;
        std::string_view key;
        const FieldDesc* field = nullptr;
        const ClassInfo* owner = nullptr;
    };
    FieldMemo fields_[64];
    struct PathMemo {
        std::string_view path;
        GameObject* found = nullptr;
    };
    PathMemo paths_[64];
    // A field's value (type set: where it goes) or a component's checks (cls set: the component,
    // and its place in the file).
    struct Pending {
        const TypeDesc* type;
        const ClassInfo* cls;
        void* addr;
        JsonValue value;
    };
    // Filled by the first pass and read in the same order by Finish, which must see a component's
    // values before its checks.
    std::vector<Pending> pending_;
};

}  // namespace

std::vector<GameObject*> SceneBuilder::BuildScene(World& world, const JsonDoc& source,
                                                  const std::string& file) {
    // Declared outside the try block so that the handler can still reach the roots built before
    // the fault.
    Builder b(world, source, file);
    // A counter and not a flag, so builds that overlap stay balanced. Both ways out must lower it
    // once.
    world.building++;
    try {
        const JsonValue doc = source.root();
        const JsonValue objs = doc.Find("objects");
        if (!objs || !objs.IsArray()) b.Fail(Named(doc, "objects"), "a list of objects");
        for (size_t i = 0; i < doc.size(); ++i)
            if (doc.KeyAt(i) != "objects") b.Fail(At(doc[i]), "only \"objects\" at the top level");
        // An empty list is valid and gives an empty result.
        for (size_t i = 0; i < objs.size(); ++i) b.BuildNode(objs[i], nullptr, 1);
        b.Finish();
    } catch (...) {
        world.building--;
        world.Discard(b.roots_);
        throw;
    }
    world.building--;
    return b.roots_;
}

// Here the document's root is itself the object node, at depth 1. Paths inside an asset therefore
// start with that object's own name, as in "Enemy/Gun".
GameObject* SceneBuilder::BuildAsset(World& world, const JsonDoc& doc, const std::string& file) {
    Builder b(world, doc, file);
    world.building++;
    try {
        b.BuildNode(doc.root(), nullptr, 1);
        b.Finish();
    } catch (...) {
        world.building--;
        world.Discard(b.roots_);
        throw;
    }
    world.building--;
    // BuildNode without a parent either records one root or throws, so front() has an element
    // here.
    return b.roots_.front();
}

// Neither name is checked here; a replacement that cannot be created is passed over at build time.
// A second rule for the same class overwrites the first, and removing a rule that does not exist
// does nothing.
void SceneBuilder::StandIn(const std::string& original, const std::string& standIn) {
    if (standIn.empty())
        StandIns().erase(original);
    else
        StandIns()[original] = standIn;
}

}  // namespace ws::engine
