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

using nlohmann::json;

namespace {

std::map<std::string, std::string>& StandIns() {
    static std::map<std::string, std::string> m;
    return m;
}

std::string Describe(const json& v) {
    std::string s = v.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

class Builder {
public:
    Builder(World& w, std::string file) : world_(w), file_(std::move(file)) {}

    [[noreturn]] void Fail(const std::string& path, const std::string& expected, const json* got = nullptr) {
        throw ContentError(file_ + ": " + (path.empty() ? "/" : path) + ": " + expected +
                           (got ? ", got " + Describe(*got) : ""));
    }

    GameObject* BuildNode(const json& node, GameObject* parent, const std::string& path) {
        if (!node.is_object()) Fail(path, "an object", &node);
        static const char* known[] = {"name",     "tag",   "active",     "position",
                                      "rotation", "scale", "components", "children"};
        for (auto it = node.begin(); it != node.end(); ++it) {
            bool ok = false;
            for (auto* k : known) ok |= it.key() == k;
            if (!ok)
                Fail(path + "/" + it.key(),
                     "one of name, tag, active, position, rotation, scale, components, children");
        }
        if (!node.contains("name") || !node["name"].is_string()) Fail(path + "/name", "a name (string)");
        GameObject* go = world_.NewObject(node["name"].get<std::string>(), parent);
        built_.push_back(go);
        if (!parent) roots_.push_back(go);
        if (node.contains("tag")) {
            if (!node["tag"].is_string()) Fail(path + "/tag", "a string", &node["tag"]);
            go->SetTag(node["tag"].get<std::string>());
        }
        if (node.contains("active")) {
            if (!node["active"].is_boolean()) Fail(path + "/active", "true or false", &node["active"]);
            world_.InitActive(*go, node["active"].get<bool>());
        }
        Transform& t = go->transform();
        if (node.contains("position")) t.SetLocalPosition(Vec3At(node["position"], path + "/position"));
        if (node.contains("rotation"))
            t.SetLocalRotation(Quat::Euler(Vec3At(node["rotation"], path + "/rotation")));
        if (node.contains("scale")) t.SetLocalScale(Vec3At(node["scale"], path + "/scale"));
        if (node.contains("components")) {
            const json& comps = node["components"];
            if (!comps.is_array()) Fail(path + "/components", "a list of components", &comps);
            for (size_t i = 0; i < comps.size(); ++i)
                BuildComponent(*go, comps[i], path + "/components/" + std::to_string(i));
        }
        if (node.contains("children")) {
            const json& ch = node["children"];
            if (!ch.is_array()) Fail(path + "/children", "a list of objects", &ch);
            for (size_t i = 0; i < ch.size(); ++i)
                BuildNode(ch[i], go, path + "/children/" + std::to_string(i));
        }
        return go;
    }

    void BuildComponent(GameObject& go, const json& node, const std::string& path) {
        if (!node.is_object()) Fail(path, "a component object", &node);
        if (!node.contains("type") || !node["type"].is_string())
            Fail(path + "/type", "a component class name");
        std::string type = node["type"].get<std::string>();
        const ClassInfo* cls = Registry::Get().Find(type);
        if (!cls) Fail(path + "/type", "a registered component class", &node["type"]);
        if (!cls->create)
            Fail(path + "/type", "a class that can be placed in a scene (this one is abstract)",
                 &node["type"]);
        const ClassInfo* declared = cls;
        if (auto it = StandIns().find(type); it != StandIns().end())
            if (const ClassInfo* standIn = Registry::Get().Find(it->second); standIn && standIn->create)
                cls = standIn;
        std::unique_ptr<Component> c = cls->create();
        Component* comp = c.get();
        world_.AttachComponent(go, std::move(c), cls->hasUpdate);
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (it.key() == "type") continue;
            std::string fpath = path + "/" + it.key();
            if (it.key() == "enabled") {
                if (!it->is_boolean()) Fail(fpath, "true or false", &*it);
                world_.InitEnabled(*comp, it->get<bool>());
                continue;
            }
            const ClassInfo* owner = nullptr;
            const FieldDesc* f = cls->FindField(it.key(), &owner);
            if (!f && declared != cls && declared->FindField(it.key())) continue;
            if (!f) Fail(fpath, "a field of " + type);
            void* addr = f->addr(owner->self(comp));
            // References wait for the second pass, when every object of the file exists.
            pending_.push_back(
                [this, f, addr, value = &*it, fpath] { SetValue(*f->type, addr, *value, fpath); });
        }
        // After the values are in: the checks of the class and of every class it derives from.
        pending_.push_back([this, cls, comp, path] {
            for (const ClassInfo* k = cls; k; k = k->Base()) {
                if (!k->check) continue;
                FieldProblem p = k->check(*comp);
                if (!p.field.empty()) Fail(path + "/" + p.field, p.expected);
            }
        });
    }

    Vec3 Vec3At(const json& v, const std::string& path) {
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            Fail(path, "[x, y, z] numbers", &v);
        return {FloatAt(v[0], path + "/0"), FloatAt(v[1], path + "/1"), FloatAt(v[2], path + "/2")};
    }

    // A number that fits a float (a double past float's range would not convert).
    float FloatAt(const json& v, const std::string& path) {
        if (!v.is_number()) Fail(path, "a number", &v);
        double d = v.get<double>();
        if (!(std::fabs(d) <= double(std::numeric_limits<float>::max())))
            Fail(path, "a number within the range of a float", &v);
        return float(d);
    }

    // A whole number that fits an int; unsigned JSON numbers past INT64_MAX included.
    int IntAt(const json& v, const std::string& path, const char* expected) {
        if (!v.is_number_integer()) Fail(path, expected, &v);
        if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(INT32_MAX)
                                   : v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
            Fail(path, "a 32-bit whole number", &v);
        return v.get<int>();
    }

    GameObject* FindPath(const json& v, const std::string& path) {
        if (!v.is_string()) Fail(path, "a path to an object of this file (\"Parent/Child\") or null", &v);
        std::string p = v.get<std::string>();
        GameObject* cur = nullptr;
        size_t start = 0;
        while (start <= p.size()) {
            size_t slash = p.find('/', start);
            std::string part =
                p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            GameObject* next = nullptr;
            const std::vector<GameObject*>& among = cur ? cur->children() : roots_;
            for (GameObject* g : among)
                if (g->name() == part) {
                    next = g;
                    break;
                }
            if (!next) Fail(path, "a path to an object of this file, but \"" + p + "\" does not exist");
            cur = next;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        return cur;
    }

    void SetValue(const TypeDesc& t, void* addr, const json& v, const std::string& path) {
        switch (t.kind) {
            case Kind::Bool:
                if (!v.is_boolean()) Fail(path, "true or false", &v);
                *static_cast<bool*>(addr) = v.get<bool>();
                return;
            case Kind::Int:
                *static_cast<int*>(addr) = IntAt(v, path, "a whole number");
                return;
            case Kind::Enum:
                t.setInt(addr, IntAt(v, path, "a whole number (enum value)"));
                return;
            case Kind::Float:
                *static_cast<float*>(addr) = FloatAt(v, path);
                return;
            case Kind::String:
                if (!v.is_string()) Fail(path, "a string", &v);
                *static_cast<std::string*>(addr) = v.get<std::string>();
                return;
            case Kind::Vec2:
                if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                    Fail(path, "[x, y] numbers", &v);
                *static_cast<Vec2*>(addr) = {FloatAt(v[0], path + "/0"), FloatAt(v[1], path + "/1")};
                return;
            case Kind::Vec3:
                *static_cast<Vec3*>(addr) = Vec3At(v, path);
                return;
            case Kind::Clip:
                if (!v.is_string()) Fail(path, "an audio clip name", &v);
                static_cast<AudioClip*>(addr)->name = v.get<std::string>();
                return;
            case Kind::Sprite:
                if (!v.is_string()) Fail(path, "a picture name", &v);
                *static_cast<Sprite*>(addr) = Sprite{};
                static_cast<Sprite*>(addr)->name = v.get<std::string>();
                return;
            case Kind::ObjectRef:
            case Kind::ComponentRef: {
                if (v.is_null()) {
                    t.setRef(addr, nullptr);
                    return;
                }
                GameObject* go = FindPath(v, path);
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
                Fail(path, "an object with a " + (want ? want->name : std::string("matching")) +
                               " component, but \"" + v.get<std::string>() + "\" has none");
            }
            case Kind::Events:
                SetEvents(*static_cast<EventList*>(addr), v, path);
                return;
            case Kind::List: {
                if (!v.is_array()) Fail(path, "a list", &v);
                t.resize(addr, v.size());
                for (size_t i = 0; i < v.size(); ++i)
                    SetValue(*t.elem, t.at(addr, i), v[i], path + "/" + std::to_string(i));
                return;
            }
            case Kind::Struct: {
                if (!v.is_object()) Fail(path, "a record object", &v);
                for (auto it = v.begin(); it != v.end(); ++it) {
                    const FieldDesc* f = t.st->Find(it.key());
                    if (!f) Fail(path + "/" + it.key(), "a field of the record");
                    SetValue(*f->type, f->addr(addr), *it, path + "/" + it.key());
                }
                return;
            }
        }
    }

    OpArg ArgFrom(ArgKind k, const json& v, const std::string& path) {
        OpArg a;
        a.kind = k;
        switch (k) {
            case ArgKind::Int:
                a.i = IntAt(v, path, "a whole number");
                break;
            case ArgKind::Float:
                a.f = FloatAt(v, path);
                break;
            case ArgKind::Bool:
                if (!v.is_boolean()) Fail(path, "true or false", &v);
                a.b = v.get<bool>();
                break;
            case ArgKind::String:
                if (!v.is_string()) Fail(path, "a string", &v);
                a.s = v.get<std::string>();
                break;
            case ArgKind::Object:
                a.obj = v.is_null() ? nullptr : FindPath(v, path);
                break;
            case ArgKind::None:
                break;
        }
        return a;
    }

    void SetEvents(EventList& list, const json& v, const std::string& path) {
        if (!v.is_array()) Fail(path, "a list of calls [{\"target\": PATH, \"call\": \"Class.Method\"}]", &v);
        std::vector<BoundCall> calls;
        for (size_t i = 0; i < v.size(); ++i) {
            std::string p = path + "/" + std::to_string(i);
            const json& e = v[i];
            if (!e.is_object() || !e.contains("target") || !e.contains("call") || !e["call"].is_string())
                Fail(p,
                     "{\"target\": PATH, \"call\": \"Class.Method\"} with optional \"args\" or \"dynamic\"",
                     &e);
            for (auto it = e.begin(); it != e.end(); ++it)
                if (it.key() != "target" && it.key() != "call" && it.key() != "args" && it.key() != "dynamic")
                    Fail(p + "/" + it.key(), "one of target, call, args, dynamic");
            BoundCall bc;
            GameObject* target = FindPath(e["target"], p + "/target");
            std::string call = e["call"].get<std::string>();
            auto dot = call.find('.');
            if (dot == std::string::npos) Fail(p + "/call", "\"Class.Method\"", &e["call"]);
            std::string className = call.substr(0, dot);
            const ClassInfo* cls = Registry::Get().Find(className);
            if (!cls) Fail(p + "/call", "a registered component class", &e["call"]);
            Component* onTarget = nullptr;
            for (Component* c : target->components())
                if (cls->isInstance(c)) {
                    onTarget = c;
                    break;
                }
            if (!onTarget) Fail(p + "/target", "an object with a " + className + " component", &e["target"]);
            bc.target = onTarget;
            if (e.contains("dynamic")) {
                if (!e["dynamic"].is_boolean()) Fail(p + "/dynamic", "true or false", &e["dynamic"]);
                bc.dynamic = e["dynamic"].get<bool>();
            }
            const json none = json::array();
            const json& args = e.contains("args") ? e["args"] : none;
            if (!bc.dynamic && !args.is_array()) Fail(p + "/args", "a list of arguments", &args);
            // Resolved once, here, on the target's own class; a fire only calls.
            CallResult why;
            bc.op = Registry::Get().FindCall(*Registry::Get().Of(*onTarget), call.substr(dot + 1),
                                             bc.dynamic ? 1 : int(args.size()), &why);
            if (!bc.op && why.error == CallError::NoSuchOperation)
                Fail(p + "/call", "a bound operation of " + className, &e["call"]);
            if (bc.dynamic && (!bc.op || bc.op->params[0] != ArgKind::Float))
                Fail(p + "/dynamic", "an operation taking one float for a dynamic call");
            if (!bc.op) Fail(p + "/args", why.expected + " argument(s) for " + call, &args);
            if (!bc.dynamic)
                for (size_t k = 0; k < args.size(); ++k)
                    bc.args.push_back(ArgFrom(bc.op->params[k], args[k], p + "/args/" + std::to_string(k)));
            calls.push_back(std::move(bc));
        }
        list.Bind(std::move(calls));
    }

    void Finish() {
        for (auto& f : pending_) f();
    }

    World& world_;
    std::string file_;
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> built_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace

std::vector<GameObject*> SceneBuilder::BuildScene(World& world, const json& doc, const std::string& file) {
    Builder b(world, file);
    world.building++;
    try {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
            b.Fail("/objects", "a list of objects");
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects") b.Fail("/" + it.key(), "only \"objects\" at the top level");
        const json& objs = doc["objects"];
        for (size_t i = 0; i < objs.size(); ++i)
            b.BuildNode(objs[i], nullptr, "/objects/" + std::to_string(i));
        b.Finish();
    } catch (...) {
        world.building--;
        world.Discard(b.roots_);
        throw;
    }
    world.building--;
    return b.roots_;
}

GameObject* SceneBuilder::BuildAsset(World& world, const json& doc, const std::string& file) {
    Builder b(world, file);
    world.building++;
    try {
        b.BuildNode(doc, nullptr, "");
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
