/*
 * Keeps an entry per registered class name and turns names into classes, fields and calls. AddInfo
 * stores each entry in the name map, which owns it; the view and type maps hold plain pointers to
 * the same entries. Lookups start at a class and climb through Base, so the most derived match
 * wins. A call by name goes from the target's dynamic type to FindCall, which picks by name and
 * argument count, then to Call, which checks arguments and target before anything runs.
 */
#include "platform/Registry.h"

#include <algorithm>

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
    // The rows live as long as the program, so field descriptions can keep the pointer. Lists and
    // records have no row; TypeOf builds theirs per type.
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
    // Built on first use, because WS_REGISTER calls this from static initialisers, whose order
    // across source files is unspecified.
    static Registry r;
    return r;
}

void Registry::AddInfo(std::unique_ptr<ClassInfo> info) {
    // A class registered again replaces its entry: the bases found so far are found again.
    if (byType_.count(info->type) || byName_.count(info->name))
        for (auto& [n, c] : byName_) c->base_.store(nullptr, std::memory_order_relaxed);
    byType_[info->type] = info.get();
    std::string name = info->name;
    // The old key points into the old entry's name, which dies when byName_ is assigned below, so
    // it is erased first and added again on the new entry's name.
    byView_.erase(name);
    ClassInfo* added = info.get();
    byName_[name] = std::move(info);
    byView_[added->name] = added;
}

const ClassInfo* Registry::Find(std::string_view name) const {
    auto it = byView_.find(name);
    return it == byView_.end() ? nullptr : it->second;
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
    if (const ClassInfo* b = base_.load(std::memory_order_acquire)) return b;
    if (baseType == typeid(void)) return nullptr;
    // A base that is not registered yet stores null, which reads as not looked up, so a later call
    // searches again.
    const ClassInfo* b = Registry::Get().Find(baseType);
    base_.store(b, std::memory_order_release);
    return b;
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
                // A field's addr expects the address of the object as this class, so the caller
                // needs to know which class declared it.
                if (owner) *owner = c;
                return &f;
            }
    return nullptr;
}

const StaticFieldDesc* ClassInfo::FindStatic(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->Base())
        for (auto& f : c->statics)
            if (f.name == n) return &f;
    return nullptr;
}

std::string OpDesc::FullName() const { return (cls ? cls->name : std::string("?")) + "." + name; }

const OpDesc* Registry::FindCall(const ClassInfo& cls, std::string_view method, int argc,
                                 CallResult* why) const {
    // Every count the name is registered with, for the message when none fits.
    std::vector<size_t> counts;
    // Derived classes come first, so an operation hides a base's one with the same name and count,
    // but not one with another count.
    for (const ClassInfo* c = &cls; c; c = c->Base())
        for (const OpDesc& o : c->ops) {
            if (o.name != method) continue;
            if (o.params.size() == size_t(argc)) return &o;
            if (std::find(counts.begin(), counts.end(), o.params.size()) == counts.end())
                counts.push_back(o.params.size());
        }
    if (why) {
        if (counts.empty()) {
            why->error = CallError::NoSuchOperation;
            why->message = cls.name + " has no operation " + std::string(method);
        } else {
            std::sort(counts.begin(), counts.end());
            why->error = CallError::ArgumentCount;
            why->expected.clear();
            // Sorted counts 0, 1 and 2 read "0, 1 or 2"; a single count stands alone.
            for (size_t i = 0; i < counts.size(); ++i)
                why->expected +=
                    (i ? (i + 1 == counts.size() ? " or " : ", ") : "") + std::to_string(counts[i]);
            why->message = cls.name + "." + std::string(method) + " takes " + why->expected +
                           " argument(s), got " + std::to_string(argc);
        }
    }
    return nullptr;
}

CallResult Registry::Call(const OpDesc& op, Component* target, const OpArgs& args) const {
    CallResult r;
    auto fail = [&](CallError e, std::string message) {
        r.error = e;
        r.message = std::move(message);
        return r;
    };
    // Comes before the kind loop, which indexes op.params by argument, and before the bound code,
    // which reads its arguments without checking the count.
    if (args.size() != op.params.size()) {
        r.expected = std::to_string(op.params.size());
        return fail(CallError::ArgumentCount, op.FullName() + " takes " + r.expected + " argument(s), got " +
                                                  std::to_string(args.size()));
    }
    // Kinds must match exactly, with no conversion: an Int for a float parameter fails with "is
    // float, got int".
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].kind != op.params[i])
            return fail(CallError::ArgumentKind, "argument " + std::to_string(i + 1) + " of " +
                                                     op.FullName() + " is " + ArgKindName(op.params[i]) +
                                                     ", got " + ArgKindName(args[i].kind));
    if (op.isStatic) {
        op.call(nullptr, args);
        return r;
    }
    if (!target || target->destroyed())
        return fail(CallError::DeadObject, op.FullName() + ": its object is gone");
    // A dynamic cast to the registering class: null when the target is not one, otherwise the
    // pointer the bound code casts back from void.
    void* self = op.cls->self(target);
    if (!self) {
        const ClassInfo* actual = Of(*target);
        return fail(CallError::WrongTarget,
                    op.FullName() + " cannot be called on a " +
                        (actual ? actual->name : std::string("component of another class")));
    }
    // An empty call means a timed routine, which runs up to its first co_await before
    // StartCoroutine returns its id.
    if (op.call)
        op.call(self, args);
    else
        r.routine = target->StartCoroutine(op.routine(self, args));
    return r;
}

CallResult Registry::Call(Component* target, std::string_view method, const OpArgs& args) const {
    CallResult r;
    const ClassInfo* cls = target && !target->destroyed() ? Of(*target) : nullptr;
    if (!cls) {
        r.error = CallError::DeadObject;
        r.message = std::string(method) + ": its object is gone";
        return r;
    }
    const OpDesc* op = FindCall(*cls, method, int(args.size()), &r);
    return op ? Call(*op, target, args) : r;
}

// Naming itself as base makes Add store void as baseType, which ends the walk up the bases.
WS_REGISTER(Component, Component) {}

}  // namespace ws
