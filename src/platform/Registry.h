#pragma once
// One registry of names: every component class registers its fields, bound operations, timed
// routines and static fields here, next to its own definition:
//
//   WS_REGISTER(GamePlay, Component) {
//       c.Field("totalEnemy", &GamePlay::totalEnemy)
//        .Op("StartGame", &GamePlay::StartGame)
//        .Static("instance", &GamePlay::instance);
//   }
//
// The scene loader, button and event bindings, delayed calls, routines started by name, the
// scenario driver and the transcript all resolve names through it, and every call by name goes
// through Registry::FindCall and Registry::Call. Record types used in fields
// describe themselves with `static void Describe(StructBuilder<T>&)`.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Watched.h"

namespace ws {

class EventList;

enum class Kind {
    Bool,
    Int,
    Enum,
    Float,
    String,
    Vec2,
    Vec3,
    ObjectRef,
    ComponentRef,
    Clip,
    Sprite,
    Events,
    List,
    Struct
};

struct StructDesc;

struct TypeDesc {
    Kind kind;
    std::string name;  // for messages: "int", "list of float", "reference to Text"
    // Enum
    int (*getInt)(const void*) = nullptr;
    void (*setInt)(void*, int) = nullptr;
    // ObjectRef / ComponentRef
    bool (*accepts)(const Component*) = nullptr;
    void (*setRef)(void* field, Object* target) = nullptr;
    Object* (*getRef)(const void* field) = nullptr;
    std::type_index refType = typeid(void);
    // List
    const TypeDesc* elem = nullptr;
    size_t (*size)(const void*) = nullptr;
    void (*resize)(void*, size_t) = nullptr;
    void* (*at)(void*, size_t) = nullptr;
    // Struct
    const StructDesc* st = nullptr;
};

struct FieldDesc {
    std::string name;
    const TypeDesc* type;
    std::function<void*(void*)> addr;  // field address from the owner's address
};

struct StructDesc {
    std::string name;
    std::vector<FieldDesc> fields;
    const FieldDesc* Find(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

template <class T>
const TypeDesc* TypeOf();

template <class T>
class StructBuilder {
public:
    explicit StructBuilder(StructDesc& d) : d_(d) {}
    template <class M>
    StructBuilder& Field(const char* name, M T::*member) {
        d_.fields.push_back(
            {name, TypeOf<M>(), [member](void* o) -> void* { return &(static_cast<T*>(o)->*member); }});
        return *this;
    }

private:
    StructDesc& d_;
};

// Arguments of bound operations.
enum class ArgKind { None, Int, Float, String, Bool, Object };
struct OpArg {
    ArgKind kind = ArgKind::None;
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    GameObject* obj = nullptr;

    static OpArg Int(int v) {
        OpArg a;
        a.kind = ArgKind::Int;
        a.i = v;
        return a;
    }
    static OpArg Float(float v) {
        OpArg a;
        a.kind = ArgKind::Float;
        a.f = v;
        return a;
    }
    static OpArg Bool(bool v) {
        OpArg a;
        a.kind = ArgKind::Bool;
        a.b = v;
        return a;
    }
    static OpArg String(std::string v) {
        OpArg a;
        a.kind = ArgKind::String;
        a.s = std::move(v);
        return a;
    }
};
using OpArgs = std::vector<OpArg>;
const char* ArgKindName(ArgKind k);

struct ClassInfo;

struct OpDesc {
    std::string name;
    std::vector<ArgKind> params;
    std::function<void(void* self, const OpArgs&)> call;  // plain operations; self is null for static ones
    std::function<Routine(void* self, const OpArgs&)> routine;  // timed routines
    bool isStatic = false;
    const ClassInfo* cls = nullptr;  // the class that registers it
    std::string FullName() const;    // "Class.Method"
};

struct StaticFieldDesc {
    std::string name;
    const TypeDesc* type;
    void* address;
};

// Why a call by name could not be made.
enum class CallError { None, NoSuchOperation, ArgumentCount, ArgumentKind, DeadObject, WrongTarget };

struct CallResult {
    CallError error = CallError::None;
    std::string message;    // for a log line or an error: "GamePlay has no operation Nope"
    std::string expected;   // ArgumentCount: the counts the name takes ("1", "0 or 1")
    RoutineId routine = 0;  // the routine a timed-routine operation started
    explicit operator bool() const { return error == CallError::None; }
};

// What a class's check found wrong with a component's scene values: the field and what it
// should hold. An empty field means all is well.
struct FieldProblem {
    std::string field;
    std::string expected;
};

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
    detail::UpdateRun update = nullptr;                  // null for classes without an Update of their own
    void* (*self)(Component*) = nullptr;                 // the component as this exact class
    bool (*isInstance)(const Component*) = nullptr;
    std::vector<FieldDesc> fields;
    std::vector<OpDesc> ops;  // instance and static operations
    std::vector<StaticFieldDesc> statics;
    // Checks the values a scene gave a component, beyond their types; the loader runs it.
    std::function<FieldProblem(const Component&)> check;

    const ClassInfo* Base() const;  // null for a class registered as its own base
    bool DerivesFrom(const ClassInfo& other) const;
    // Lookups walk up the base classes; `owner` receives the class that declares the member.
    const FieldDesc* FindField(std::string_view n, const ClassInfo** owner = nullptr) const;
    const StaticFieldDesc* FindStatic(std::string_view n) const;

private:
    friend class Registry;
    // The base's entry, found on first use (the lookups walk up it for every field and check).
    mutable std::atomic<const ClassInfo*> base_{nullptr};
};

namespace detail {
template <class A>
constexpr ArgKind ArgKindFor() {
    if constexpr (std::is_same_v<A, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<A, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<A, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<A, std::string>)
        return ArgKind::String;
    else if constexpr (std::is_same_v<A, GameObject*>)
        return ArgKind::Object;
    else
        static_assert(sizeof(A) == 0, "unsupported argument type for a bound operation");
}
template <class A>
A ExtractArg(const OpArg& a) {
    if constexpr (std::is_same_v<A, bool>)
        return a.b;
    else if constexpr (std::is_same_v<A, int>)
        return a.i;
    else if constexpr (std::is_same_v<A, float>)
        return a.f;
    else if constexpr (std::is_same_v<A, std::string>)
        return a.s;
    else
        return a.obj;
}
template <class... A, class F, size_t... I>
decltype(auto) ApplyArgs(F&& f, const OpArgs& a, std::index_sequence<I...>) {
    return f(ExtractArg<std::decay_t<A>>(a[I])...);
}
}  // namespace detail

// Operations take up to a few arguments of type bool, int, float, std::string or GameObject*.
// They are called only through Registry::Call, which checks the count and kinds first.
template <class C>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& i) : i_(i) {}

    template <class M>
    ClassBuilder& Field(const char* name, M C::*member) {
        i_.fields.push_back(
            {name, TypeOf<M>(), [member](void* o) -> void* { return &(static_cast<C*>(o)->*member); }});
        return *this;
    }
    // A watched field is seen as its value; handing out its address counts as a write.
    template <class T, class Owner>
    ClassBuilder& Field(const char* name, Watched<T, Owner> C::*member) {
        i_.fields.push_back({name, TypeOf<T>(), [member](void* o) -> void* {
                                 return (static_cast<C*>(o)->*member).WritableAddress();
                             }});
        return *this;
    }
    template <class M>
    ClassBuilder& Static(const char* name, M* address) {
        i_.statics.push_back({name, TypeOf<M>(), address});
        return *this;
    }
    template <class R, class... A>
    ClassBuilder& Op(const char* name, R (C::*method)(A...)) {
        OpDesc d{name, {detail::ArgKindFor<std::decay_t<A>>()...}, {}, {}};
        if constexpr (std::is_same_v<R, Routine>)
            d.routine = [method](void* self, const OpArgs& a) -> Routine {
                return detail::ApplyArgs<A...>(
                    [&](auto&&... v) { return (static_cast<C*>(self)->*method)(v...); }, a,
                    std::index_sequence_for<A...>{});
            };
        else
            d.call = [method](void* self, const OpArgs& a) {
                detail::ApplyArgs<A...>([&](auto&&... v) { (static_cast<C*>(self)->*method)(v...); }, a,
                                        std::index_sequence_for<A...>{});
            };
        i_.ops.push_back(std::move(d));
        return *this;
    }
    // Values of several fields that only make sense together (ranges, names from a set).
    ClassBuilder& Check(FieldProblem (*fn)(const C&)) {
        i_.check = [fn](const Component& c) { return fn(dynamic_cast<const C&>(c)); };
        return *this;
    }
    template <class R, class... A>
    ClassBuilder& StaticOp(const char* name, R (*fn)(A...)) {
        OpDesc d{name, {detail::ArgKindFor<std::decay_t<A>>()...}, {}, {}};
        d.isStatic = true;
        d.call = [fn](void*, const OpArgs& a) {
            detail::ApplyArgs<A...>([&](auto&&... v) { fn(v...); }, a, std::index_sequence_for<A...>{});
        };
        i_.ops.push_back(std::move(d));
        return *this;
    }

private:
    ClassInfo& i_;
};

class Registry {
public:
    static Registry& Get();

    template <class C, class Base>
    void Add(const char* name, void (*bind)(ClassBuilder<C>&)) {
        static_assert(std::is_base_of_v<Component, C>);
        auto info = std::make_unique<ClassInfo>();
        info->name = name;
        info->type = typeid(C);
        info->baseType =
            std::is_same_v<C, Base> ? std::type_index(typeid(void)) : std::type_index(typeid(Base));
        if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
            info->create = [] { return std::unique_ptr<Component>(new C()); };
        info->update = detail::UpdateRunOf<C>();
        info->self = [](Component* c) -> void* { return dynamic_cast<C*>(c); };
        info->isInstance = [](const Component* c) { return dynamic_cast<const C*>(c) != nullptr; };
        ClassBuilder<C> b(*info);
        if (bind) bind(b);
        for (OpDesc& op : info->ops) op.cls = info.get();
        AddInfo(std::move(info));
    }

    const ClassInfo* Find(std::string_view name) const;
    const ClassInfo* Find(std::type_index type) const;
    const ClassInfo* Of(const Component& c) const { return Find(typeid(c)); }
    std::vector<const ClassInfo*> All() const;

    // ---- calls by name: the one place where a method name becomes a call.
    // The operation `method` of `cls` (or of a base) taking `argc` arguments: a name may be
    // registered once per argument count. Null when there is none, with the reason in `why`
    // (NoSuchOperation, or ArgumentCount with the counts the name does take).
    const OpDesc* FindCall(const ClassInfo& cls, std::string_view method, int argc,
                           CallResult* why = nullptr) const;
    // Calls a found operation on `target` (ignored for a static operation) after checking that
    // the arguments match and that the target is alive and of the operation's class. A timed
    // routine starts on the target. Bindings resolve once with FindCall and call this each time.
    CallResult Call(const OpDesc& op, Component* target, const OpArgs& args) const;
    // Both steps, resolving on the target's own class.
    CallResult Call(Component* target, std::string_view method, const OpArgs& args) const;

private:
    void AddInfo(std::unique_ptr<ClassInfo> info);
    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> byName_;
    std::unordered_map<std::string_view, ClassInfo*> byView_;  // the same by name, for lookups
    std::map<std::type_index, ClassInfo*> byType_;
};

#define WS_REGISTER(Class, Base)                                                  \
    static void ws_bind_##Class(::ws::ClassBuilder<Class>& c);                    \
    [[maybe_unused]] static const bool ws_registered_##Class =                    \
        (::ws::Registry::Get().Add<Class, Base>(#Class, &ws_bind_##Class), true); \
    static void ws_bind_##Class([[maybe_unused]] ::ws::ClassBuilder<Class>& c)

// ---- field types ---------------------------------------------------------------------------

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using type = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using type = T;
};
const TypeDesc* BuiltinType(Kind k);  // Bool, Int, Float, String, Vec2, Vec3, Clip, Sprite, Events
}  // namespace detail

template <class T>
const TypeDesc* TypeOf() {
    if constexpr (std::is_same_v<T, bool>)
        return detail::BuiltinType(Kind::Bool);
    else if constexpr (std::is_same_v<T, int>)
        return detail::BuiltinType(Kind::Int);
    else if constexpr (std::is_same_v<T, float>)
        return detail::BuiltinType(Kind::Float);
    else if constexpr (std::is_same_v<T, std::string>)
        return detail::BuiltinType(Kind::String);
    else if constexpr (std::is_same_v<T, Vec2>)
        return detail::BuiltinType(Kind::Vec2);
    else if constexpr (std::is_same_v<T, Vec3>)
        return detail::BuiltinType(Kind::Vec3);
    else if constexpr (std::is_same_v<T, AudioClip>)
        return detail::BuiltinType(Kind::Clip);
    else if constexpr (std::is_same_v<T, Sprite>)
        return detail::BuiltinType(Kind::Sprite);
    else if constexpr (std::is_same_v<T, EventList>)
        return detail::BuiltinType(Kind::Events);
    else if constexpr (std::is_enum_v<T>) {
        static const TypeDesc d = [] {
            TypeDesc t{Kind::Enum, "enum"};
            t.getInt = [](const void* p) { return static_cast<int>(*static_cast<const T*>(p)); };
            t.setInt = [](void* p, int v) { *static_cast<T*>(p) = static_cast<T>(v); };
            return t;
        }();
        return &d;
    } else if constexpr (detail::IsRef<T>::value) {
        using Target = typename detail::IsRef<T>::type;
        static const TypeDesc d = [] {
            TypeDesc t{std::is_same_v<Target, GameObject> ? Kind::ObjectRef : Kind::ComponentRef,
                       "reference"};
            t.refType = typeid(Target);
            if constexpr (!std::is_same_v<Target, GameObject>)
                t.accepts = [](const Component* c) { return dynamic_cast<const Target*>(c) != nullptr; };
            t.setRef = [](void* f, Object* o) { *static_cast<T*>(f) = T(dynamic_cast<Target*>(o)); };
            t.getRef = [](const void* f) -> Object* { return static_cast<const T*>(f)->get(); };
            return t;
        }();
        return &d;
    } else if constexpr (detail::IsVector<T>::value) {
        using E = typename detail::IsVector<T>::type;
        static_assert(!std::is_same_v<E, bool>, "use std::vector<int> for flags");
        static const TypeDesc d = [] {
            TypeDesc t{Kind::List, "list of " + TypeOf<E>()->name};
            t.elem = TypeOf<E>();
            t.size = [](const void* v) { return static_cast<const T*>(v)->size(); };
            t.resize = [](void* v, size_t n) { static_cast<T*>(v)->resize(n); };
            t.at = [](void* v, size_t i) -> void* { return &(*static_cast<T*>(v))[i]; };
            return t;
        }();
        return &d;
    } else {
        static const StructDesc sd = [] {
            StructDesc s;
            s.name = "record";
            StructBuilder<T> b(s);
            T::Describe(b);
            return s;
        }();
        static const TypeDesc d = [] {
            TypeDesc t{Kind::Struct, "record"};
            t.st = &sd;
            return t;
        }();
        return &d;
    }
}

}  // namespace ws
