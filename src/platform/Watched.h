#pragma once
// A value whose writes are noticed: each assignment calls Owner::Touched(), so whatever keeps a
// copy derived from such values (the physics' shapes from collider sizes) rechecks only after
// one of them was written. Reads convert to the value; the registry's field binding reaches the
// value inside and counts the handing out of its address as a write.
#include <type_traits>

namespace ws {

template <class T, class Owner>
class Watched {
public:
    Watched(const T& v = T{}) : v_(v) {}  // NOLINT: stands in for a plain T
    Watched(const Watched&) = default;
    Watched& operator=(const Watched& o) {
        v_ = o.v_;
        Owner::Touched();
        return *this;
    }
    Watched& operator=(const T& v) {
        v_ = v;
        Owner::Touched();
        return *this;
    }
    operator const T&() const { return v_; }  // NOLINT: reads as the value
    const T& get() const { return v_; }
    const T* operator->() const { return &v_; }
    // For the registry: a writable address, the write assumed.
    T* WritableAddress() {
        Owner::Touched();
        return &v_;
    }

private:
    T v_;
};

template <class M>
struct WatchedValue {
    using type = M;
};
template <class T, class Owner>
struct WatchedValue<Watched<T, Owner>> {
    using type = T;
};

}  // namespace ws
