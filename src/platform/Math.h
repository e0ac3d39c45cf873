/*
 * Supplies the vector and quaternion arithmetic that the rest of the object model builds on,
 * entirely inline and passed by value. Angles come in as degrees and are halved into radians in
 * one place, from which Euler composes its three turns. LookRotation takes another route: it
 * builds three perpendicular axes with Cross and converts that matrix into a quaternion.
 * Normalizing has a defined result for near-zero input instead of dividing by zero, and
 * LookRotation relies on this to detect directions it cannot use.
 */
#pragma once
// Small value types for positions, directions and rotations: y is up, +z is forward.
#include <cmath>

namespace ws {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    constexpr float SqrLength() const { return x * x + y * y; }
    Vec2 Normalized() const {
        float l = Length();
        // A length of 1e-6 or less gives the zero vector, since dividing by it would yield
        // infinities, NaN or a meaningless direction.
        return l > 1e-6f ? *this / l : Vec2{};
    }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3&) const = default;
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    Vec3 Normalized() const {
        float l = Length();
        // Callers can test for exactly zero afterwards, as LookRotation does.
        return l > 1e-6f ? *this / l : Vec3{};
    }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Operand order sets the sign: Cross(Up, Forward) is Right, and swapping the two gives the
    // opposite vector.
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
};

// Unit quaternion rotation.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    // Compares components, so q and its negation differ here although they turn vectors
    // identically.
    constexpr bool operator==(const Quat&) const = default;

    static Quat AngleAxis(float degrees, Vec3 axis) {
        Vec3 a = axis.Normalized();
        // Half the angle in radians, hence 360 and not 180. For 90 degrees about up, h is about
        // 0.785 and the result about (0, 0.707, 0, 0.707), which turns +z to +x.
        float h = degrees * 3.14159265358979f / 360.0f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Rotation applied as z, then x, then y (yaw last), in degrees.
    static Quat Euler(Vec3 deg) {
        return AngleAxis(deg.y, Vec3::Up()) * AngleAxis(deg.x, Vec3::Right()) *
               AngleAxis(deg.z, Vec3::Forward());
    }
    // Rotation whose forward (+z) points along dir, with up as close to `up` as possible.
    static Quat LookRotation(Vec3 dir, Vec3 up = Vec3::Up());

    // The right operand acts first: (a * b) * v equals a * (b * v), up to rounding.
    constexpr Quat operator*(Quat b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // Rotates with two cross products instead of building a matrix; this holds only for a unit
    // quaternion.
    constexpr Vec3 operator*(Vec3 v) const {
        Vec3 q{x, y, z};
        Vec3 t = Vec3::Cross(q, v) * 2.0f;
        return v + t * w + Vec3::Cross(q, t);
    }
    Quat Normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        return l > 1e-9f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
    // Negating the vector part inverts the rotation only at unit length, as nothing is divided by
    // the squared length.
    constexpr Quat Inverse() const { return {-x, -y, -z, w}; }
};

inline Quat Quat::LookRotation(Vec3 dir, Vec3 up) {
    Vec3 f = dir.Normalized();
    if (f.SqrLength() == 0) return {};
    Vec3 r = Vec3::Cross(up, f).Normalized();
    // With up parallel to the direction the first cross product vanishes, so +z stands in. Looking
    // straight up then gives r = (-1, 0, 0) and u = (0, 0, 1).
    if (r.SqrLength() == 0) r = Vec3::Cross(Vec3::Forward(), f).Normalized();
    Vec3 u = Vec3::Cross(f, r);
    // Rotation matrix columns r, u, f -> quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    if (tr > 0) {
        // Here s is four times w. The other branches solve for the largest of x, y and z first,
        // which keeps the divisor well away from zero.
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        // Looking along -z lands here: the diagonal is (-1, 1, -1), s is 4 and the result is (0,
        // 1, 0, 0), a half turn about y.
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

}  // namespace ws
