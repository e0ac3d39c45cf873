#include "engine/SceneBuilder.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "engine/Content.h"
#include "engine/World.h"
#include "platform/EventList.h"
#include "platform/Registry.h"

namespace ws::engine {

namespace {

std::map<std::string, std::string, std::less<>>& StandIns() {
    static std::map<std::string, std::string, std::less<>> m;
    return m;
}

// What an absent "args" stands for.
JsonValue EmptyList() {
    static const JsonDoc none = *JsonDoc::Parse("[]", 1);
    return none.root();
}

std::string Describe(JsonValue v) {
    std::string s = v.ToJson().dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

// Where a value sits in the file ("/objects/3/components/1/speed"), kept as a chain of parts
// in one table and spelled out only for an error: a build makes no path strings.
struct PathPart {
    int up;           // the enclosing part, -1 at the top
    uint32_t n;       // the key's length, or an array's index when there is no key
    const char* key;  // an object's key (the document outlives the build), or null
};
using Where = int;
constexpr Where kTop = -1;

class Builder {
public:
    // `values`: how many the document holds; a build takes about one place for every two and
    // one value or check to finish for every four.
    Builder(World& w, std::string file, size_t values) : world_(w), file_(std::move(file)) {
        parts_.reserve(values / 2 + 16);
        pending_.reserve(values / 4 + 4);
    }

    Where Sub(Where up, std::string_view key) {
        parts_.push_back({up, uint32_t(key.size()), key.data()});
        return Where(parts_.size() - 1);
    }
    Where Sub(Where up, size_t index) {
        parts_.push_back({up, uint32_t(index), nullptr});
        return Where(parts_.size() - 1);
    }
    // Parts named by text with no home in the document ("/objects" of a scene).
    Where Named(Where up, const char* key) { return Sub(up, std::string_view(key)); }

    std::string Spell(Where at) const {
        std::vector<const PathPart*> chain;
        for (Where w = at; w != kTop; w = parts_[size_t(w)].up) chain.push_back(&parts_[size_t(w)]);
        std::string s;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            s += "/" + ((*it)->key ? std::string((*it)->key, (*it)->n) : std::to_string((*it)->n));
        return s;
    }

    [[noreturn]] void Fail(Where at, const std::string& expected, JsonValue got = {}) {
        const std::string path = Spell(at);
        throw ContentError(file_ + ": " + (path.empty() ? "/" : path) + ": " + expected +
                           (got ? ", got " + Describe(got) : ""));
    }

    GameObject* BuildNode(JsonValue node, GameObject* parent, Where at, int depth) {
        if (!node.IsObject()) Fail(at, "an object", node);
        // Deeper scene data would take the lifecycle's and the builder's walks past any stack.
        if (depth > SceneBuilder::kMaxDepth)
            Fail(at, "objects nested at most " + std::to_string(SceneBuilder::kMaxDepth) + " deep");
        // One pass over the keys; the values are then taken in a fixed order, so the first
        // fault reported is the same whatever order the file lists them in.
        JsonValue name, tag, active, position, rotation, scale, comps, children;
        std::string_view positionKey, rotationKey, scaleKey, compsKey, childrenKey;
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
                positionKey = k;
            } else if (k == "rotation") {
                rotation = v;
                rotationKey = k;
            } else if (k == "scale") {
                scale = v;
                scaleKey = k;
            } else if (k == "components") {
                comps = v;
                compsKey = k;
            } else if (k == "children") {
                children = v;
                childrenKey = k;
            } else {
                Fail(Sub(at, k), "one of name, tag, active, position, rotation, scale, components, children");
            }
        }
        if (!name || !name.IsString()) Fail(Named(at, "name"), "a name (string)");
        GameObject* go = world_.NewObject(std::string(name.Str()), parent);
        built_.push_back(go);
        if (!parent) roots_.push_back(go);
        if (tag) {
            if (!tag.IsString()) Fail(Named(at, "tag"), "a string", tag);
            go->SetTag(std::string(tag.Str()));
        }
        if (active) {
            if (!active.IsBool()) Fail(Named(at, "active"), "true or false", active);
            world_.InitActive(*go, active.Bool());
        }
        Transform& t = go->transform();
        if (position) t.SetLocalPosition(Vec3At(position, Sub(at, positionKey)));
        if (rotation) t.SetLocalRotation(Quat::Euler(Vec3At(rotation, Sub(at, rotationKey))));
        if (scale) t.SetLocalScale(Vec3At(scale, Sub(at, scaleKey)));
        if (comps) {
            const Where list = Sub(at, compsKey);
            if (!comps.IsArray()) Fail(list, "a list of components", comps);
            for (size_t i = 0; i < comps.size(); ++i) BuildComponent(*go, comps[i], Sub(list, i));
        }
        if (children) {
            const Where list = Sub(at, childrenKey);
            if (!children.IsArray()) Fail(list, "a list of objects", children);
            for (size_t i = 0; i < children.size(); ++i) BuildNode(children[i], go, Sub(list, i), depth + 1);
        }
        return go;
    }

    void BuildComponent(GameObject& go, JsonValue node, Where at) {
        if (!node.IsObject()) Fail(at, "a component object", node);
        const JsonValue typeValue = node.Find("type");
        if (!typeValue || !typeValue.IsString()) Fail(Named(at, "type"), "a component class name");
        const std::string_view type = typeValue.Str();
        const ClassInfo* cls = ClassNamed(type);
        if (!cls) Fail(Named(at, "type"), "a registered component class", typeValue);
        if (!cls->create)
            Fail(Named(at, "type"), "a class that can be placed in a scene (this one is abstract)",
                 typeValue);
        const ClassInfo* declared = cls;
        if (!StandIns().empty())
            if (auto it = StandIns().find(type); it != StandIns().end())
                if (const ClassInfo* standIn = Registry::Get().Find(it->second); standIn && standIn->create)
                    cls = standIn;
        std::unique_ptr<Component> c = cls->create();
        Component* comp = c.get();
        world_.AttachComponent(go, std::move(c), cls->update);
        for (size_t i = 0; i < node.size(); ++i) {
            const std::string_view key = node.KeyAt(i);
            const JsonValue value = node[i];
            if (key == "type") continue;
            if (key == "enabled") {
                if (!value.IsBool()) Fail(Sub(at, key), "true or false", value);
                world_.InitEnabled(*comp, value.Bool());
                continue;
            }
            const ClassInfo* owner = nullptr;
            const FieldDesc* f = cls->FindField(key, &owner);
            if (!f && declared != cls && declared->FindField(key)) continue;
            if (!f) Fail(Sub(at, key), "a field of " + std::string(type));
            // References wait for the second pass, when every object of the file exists.
            pending_.push_back({f->type, f->addr(owner->self(comp)), value, Sub(at, key), nullptr, nullptr});
        }
        // After the values are in: the checks of the class and of every class it derives from.
        for (const ClassInfo* k = cls; k; k = k->Base())
            if (k->check) {
                pending_.push_back({nullptr, nullptr, {}, at, cls, comp});
                break;
            }
    }

    // A class by the name the file gives it, remembered for the build: a scene names a few
    // classes many times.
    const ClassInfo* ClassNamed(std::string_view name) {
        const size_t slot =
            (name.size() + (name.empty() ? 0 : size_t(uint8_t(name.back())))) % std::size(recent_);
        Recent& r = recent_[slot];
        if (r.cls && r.name == name) return r.cls;
        const ClassInfo* c = Registry::Get().Find(name);
        if (c) r = {name, c};
        return c;
    }

    Vec3 Vec3At(JsonValue v, Where at) {
        if (!v.IsArray() || v.size() != 3 || !v[0].IsNumber() || !v[1].IsNumber() || !v[2].IsNumber())
            Fail(at, "[x, y, z] numbers", v);
        return {FloatAt(v[0], at, 0), FloatAt(v[1], at, 1), FloatAt(v[2], at, 2)};
    }

    // A number that fits a float (a double past float's range would not convert).
    float FloatAt(JsonValue v, Where at) {
        if (!v.IsNumber()) Fail(at, "a number", v);
        double d = v.Double();
        if (!(std::fabs(d) <= double(std::numeric_limits<float>::max())))
            Fail(at, "a number within the range of a float", v);
        return float(d);
    }
    // An element of a list of numbers: its place is named only when it is at fault.
    float FloatAt(JsonValue v, Where list, size_t index) {
        if (v.IsFloat()) {
            double d = v.Double();
            if (std::fabs(d) <= double(std::numeric_limits<float>::max())) return float(d);
        } else if (v.IsInteger()) {
            return float(v.Double());
        }
        return FloatAt(v, Sub(list, index));
    }

    // A whole number that fits an int; unsigned JSON numbers past INT64_MAX included.
    int IntAt(JsonValue v, Where at, const char* expected) {
        if (!v.IsInteger()) Fail(at, expected, v);
        if (v.IsUnsigned() ? v.Uint64() > uint64_t(INT32_MAX)
                           : v.Int64() < INT32_MIN || v.Int64() > INT32_MAX)
            Fail(at, "a 32-bit whole number", v);
        return int(v.Int64());
    }

    GameObject* FindPath(JsonValue v, Where at) {
        if (!v.IsString()) Fail(at, "a path to an object of this file (\"Parent/Child\") or null", v);
        std::string_view p = v.Str();
        GameObject* cur = nullptr;
        size_t start = 0;
        while (start <= p.size()) {
            size_t slash = p.find('/', start);
            std::string_view part =
                p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
            GameObject* next = nullptr;
            const std::vector<GameObject*>& among = cur ? cur->children() : roots_;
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
        return cur;
    }

    void SetValue(const TypeDesc& t, void* addr, JsonValue v, Where at) {
        switch (t.kind) {
            case Kind::Bool:
                if (!v.IsBool()) Fail(at, "true or false", v);
                *static_cast<bool*>(addr) = v.Bool();
                return;
            case Kind::Int:
                *static_cast<int*>(addr) = IntAt(v, at, "a whole number");
                return;
            case Kind::Enum:
                t.setInt(addr, IntAt(v, at, "a whole number (enum value)"));
                return;
            case Kind::Float:
                *static_cast<float*>(addr) = FloatAt(v, at);
                return;
            case Kind::String:
                if (!v.IsString()) Fail(at, "a string", v);
                *static_cast<std::string*>(addr) = v.Str();
                return;
            case Kind::Vec2:
                if (!v.IsArray() || v.size() != 2 || !v[0].IsNumber() || !v[1].IsNumber())
                    Fail(at, "[x, y] numbers", v);
                *static_cast<Vec2*>(addr) = {FloatAt(v[0], at, 0), FloatAt(v[1], at, 1)};
                return;
            case Kind::Vec3:
                *static_cast<Vec3*>(addr) = Vec3At(v, at);
                return;
            case Kind::Clip:
                if (!v.IsString()) Fail(at, "an audio clip name", v);
                static_cast<AudioClip*>(addr)->name = v.Str();
                return;
            case Kind::Sprite:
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
                GameObject* go = FindPath(v, at);
                if (t.kind == Kind::ObjectRef) {
                    t.setRef(addr, go);
                    return;
                }
                for (Component* c : go->components())
                    if (t.accepts(c)) {
                        t.setRef(addr, c);
                        return;
                    }
                const ClassInfo* want = Registry::Get().Find(t.refType);
                Fail(at, "an object with a " + (want ? want->name : std::string("matching")) +
                             " component, but \"" + std::string(v.Str()) + "\" has none");
            }
            case Kind::Events:
                SetEvents(*static_cast<EventList*>(addr), v, at);
                return;
            case Kind::List: {
                if (!v.IsArray()) Fail(at, "a list", v);
                t.resize(addr, v.size());
                for (size_t i = 0; i < v.size(); ++i) SetValue(*t.elem, t.at(addr, i), v[i], Sub(at, i));
                return;
            }
            case Kind::Struct: {
                if (!v.IsObject()) Fail(at, "a record object", v);
                for (size_t i = 0; i < v.size(); ++i) {
                    const FieldDesc* f = t.st->Find(v.KeyAt(i));
                    const Where field = Sub(at, v.KeyAt(i));
                    if (!f) Fail(field, "a field of the record");
                    SetValue(*f->type, f->addr(addr), v[i], field);
                }
                return;
            }
        }
    }

    OpArg ArgFrom(ArgKind k, JsonValue v, Where at) {
        OpArg a;
        a.kind = k;
        switch (k) {
            case ArgKind::Int:
                a.i = IntAt(v, at, "a whole number");
                break;
            case ArgKind::Float:
                a.f = FloatAt(v, at);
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
                a.obj = v.IsNull() ? nullptr : FindPath(v, at);
                break;
            case ArgKind::None:
                break;
        }
        return a;
    }

    void SetEvents(EventList& list, JsonValue v, Where at) {
        if (!v.IsArray()) Fail(at, "a list of calls [{\"target\": PATH, \"call\": \"Class.Method\"}]", v);
        std::vector<BoundCall> calls;
        for (size_t i = 0; i < v.size(); ++i) {
            const Where p = Sub(at, i);
            const JsonValue e = v[i];
            const JsonValue target = e.Find("target"), callValue = e.Find("call"),
                            dynamic = e.Find("dynamic");
            if (!e.IsObject() || !target || !callValue || !callValue.IsString())
                Fail(p,
                     "{\"target\": PATH, \"call\": \"Class.Method\"} with optional \"args\" or \"dynamic\"",
                     e);
            for (size_t k = 0; k < e.size(); ++k)
                if (e.KeyAt(k) != "target" && e.KeyAt(k) != "call" && e.KeyAt(k) != "args" &&
                    e.KeyAt(k) != "dynamic")
                    Fail(Sub(p, e.KeyAt(k)), "one of target, call, args, dynamic");
            BoundCall bc;
            GameObject* targetObject = FindPath(target, Named(p, "target"));
            std::string call(callValue.Str());
            auto dot = call.find('.');
            if (dot == std::string::npos) Fail(Named(p, "call"), "\"Class.Method\"", callValue);
            std::string className = call.substr(0, dot);
            const ClassInfo* cls = Registry::Get().Find(className);
            if (!cls) Fail(Named(p, "call"), "a registered component class", callValue);
            Component* onTarget = nullptr;
            for (Component* c : targetObject->components())
                if (cls->isInstance(c)) {
                    onTarget = c;
                    break;
                }
            if (!onTarget) Fail(Named(p, "target"), "an object with a " + className + " component", target);
            bc.target = onTarget;
            if (dynamic) {
                if (!dynamic.IsBool()) Fail(Named(p, "dynamic"), "true or false", dynamic);
                bc.dynamic = dynamic.Bool();
            }
            const JsonValue args = e.Find("args") ? e.Find("args") : EmptyList();
            if (!bc.dynamic && !args.IsArray()) Fail(Named(p, "args"), "a list of arguments", args);
            // Resolved once, here, on the target's own class; a fire only calls.
            CallResult why;
            bc.op = Registry::Get().FindCall(*Registry::Get().Of(*onTarget), call.substr(dot + 1),
                                             bc.dynamic ? 1 : int(args.size()), &why);
            if (!bc.op && why.error == CallError::NoSuchOperation)
                Fail(Named(p, "call"), "a bound operation of " + className, callValue);
            if (bc.dynamic && (!bc.op || bc.op->params[0] != ArgKind::Float))
                Fail(Named(p, "dynamic"), "an operation taking one float for a dynamic call");
            if (!bc.op) Fail(Named(p, "args"), why.expected + " argument(s) for " + call, args);
            if (!bc.dynamic) {
                const Where argList = Named(p, "args");
                for (size_t k = 0; k < args.size(); ++k)
                    bc.args.push_back(ArgFrom(bc.op->params[k], args[k], Sub(argList, k)));
            }
            calls.push_back(std::move(bc));
        }
        list.Bind(std::move(calls));
    }

    // The second pass: values in file order, each component's checks after its values.
    void Finish() {
        for (const Pending& p : pending_) {
            if (p.type) {
                SetValue(*p.type, p.addr, p.value, p.at);
                continue;
            }
            for (const ClassInfo* k = p.cls; k; k = k->Base()) {
                if (!k->check) continue;
                FieldProblem problem = k->check(*p.comp);
                if (!problem.field.empty())
                    Fail(Sub(p.at, std::string_view(problem.field)), problem.expected);
            }
        }
    }

    World& world_;
    std::string file_;
    std::vector<PathPart> parts_;
    struct Recent {
        std::string_view name;
        const ClassInfo* cls = nullptr;
    };
    Recent recent_[16];
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> built_;
    // A field's value (type set) or a component's checks (cls set).
    struct Pending {
        const TypeDesc* type;
        void* addr;
        JsonValue value;
        Where at;
        const ClassInfo* cls;
        Component* comp;
    };
    std::vector<Pending> pending_;
};

}  // namespace

std::vector<GameObject*> SceneBuilder::BuildScene(World& world, const JsonDoc& source,
                                                  const std::string& file) {
    Builder b(world, file, source.values());
    world.building++;
    try {
        const JsonValue doc = source.root();
        const JsonValue objs = doc.Find("objects");
        if (!objs || !objs.IsArray()) b.Fail(b.Named(kTop, "objects"), "a list of objects");
        for (size_t i = 0; i < doc.size(); ++i)
            if (doc.KeyAt(i) != "objects")
                b.Fail(b.Sub(kTop, doc.KeyAt(i)), "only \"objects\" at the top level");
        const Where list = b.Named(kTop, "objects");
        for (size_t i = 0; i < objs.size(); ++i) b.BuildNode(objs[i], nullptr, b.Sub(list, i), 1);
        b.Finish();
    } catch (...) {
        world.building--;
        world.Discard(b.roots_);
        throw;
    }
    world.building--;
    return b.roots_;
}

GameObject* SceneBuilder::BuildAsset(World& world, const JsonDoc& doc, const std::string& file) {
    Builder b(world, file, doc.values());
    world.building++;
    try {
        b.BuildNode(doc.root(), nullptr, kTop, 1);
        b.Finish();
    } catch (...) {
        world.building--;
        world.Discard(b.roots_);
        throw;
    }
    world.building--;
    return b.roots_.front();
}

void SceneBuilder::StandIn(const std::string& original, const std::string& standIn) {
    if (standIn.empty())
        StandIns().erase(original);
    else
        StandIns()[original] = standIn;
}

}  // namespace ws::engine
