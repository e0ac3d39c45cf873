#include "platform/Registry.h"

namespace ws {

const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "nothing";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::String:
            return "string";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Object:
            return "object";
    }
    return "?";
}

namespace detail {
const TypeDesc* BuiltinType(Kind k) {
    static const TypeDesc types[] = {
        {Kind::Bool, "bool"},
        {Kind::Int, "int"},
        {Kind::Enum, "enum"},
        {Kind::Float, "float"},
        {Kind::String, "string"},
        {Kind::Vec2, "vector2"},
        {Kind::Vec3, "vector3"},
        {Kind::ObjectRef, "reference"},
        {Kind::ComponentRef, "reference"},
        {Kind::Clip, "audio clip"},
        {Kind::Sprite, "picture"},
        {Kind::Events, "event list"},
    };
    for (auto& t : types)
        if (t.kind == k) return &t;
    return nullptr;
}
}  // namespace detail

Registry& Registry::Get() {
    static Registry r;
    return r;
}

void Registry::AddInfo(std::unique_ptr<ClassInfo> info) {
    byType_[info->type] = info.get();
    std::string name = info->name;
    byName_[name] = std::move(info);
}

const ClassInfo* Registry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> Registry::All() const {
    std::vector<const ClassInfo*> out;
    for (auto& [n, i] : byName_) out.push_back(i.get());
    return out;
}

const ClassInfo* ClassInfo::Base() const {
    return baseType == typeid(void) ? nullptr : Registry::Get().Find(baseType);
}

bool ClassInfo::DerivesFrom(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        if (c == &other) return true;
    return false;
}

const FieldDesc* ClassInfo::FindField(std::string_view n, const ClassInfo** owner) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        for (auto& f : c->fields)
            if (f.name == n) {
                if (owner) *owner = c;
                return &f;
            }
    return nullptr;
}

const OpDesc* ClassInfo::FindOp(std::string_view n, const ClassInfo** owner, int argc) const {
    if (argc >= 0)
        for (const ClassInfo* c = this; c; c = c->Base())
            for (auto& o : c->ops)
                if (o.name == n && o.params.size() == size_t(argc)) {
                    if (owner) *owner = c;
                    return &o;
                }
    for (const ClassInfo* c = this; c; c = c->Base())
        for (auto& o : c->ops)
            if (o.name == n) {
                if (owner) *owner = c;
                return &o;
            }
    return nullptr;
}

const StaticFieldDesc* ClassInfo::FindStatic(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        for (auto& f : c->statics)
            if (f.name == n) return &f;
    return nullptr;
}

const StaticOpDesc* ClassInfo::FindStaticOp(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        for (auto& o : c->staticOps)
            if (o.name == n) return &o;
    return nullptr;
}

WS_REGISTER(Component, Component) {}

}  // namespace ws
