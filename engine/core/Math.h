/*
 * Supplies the engine's small value types for vectors, rotations, colours and boxes, plus scalar
 * helpers they share. Angles enter and leave in degrees and are turned into radians only around
 * the trigonometric calls. Rotations are built from vectors and half angles, combined by
 * multiplication and applied to vectors, all of which relies on quaternions staying at unit
 * length. Lengths too small to divide by are caught and give a zero vector or the identity.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest positive float, far too small to serve as a tolerance: 1 + Epsilon is still 1.
// Approximately uses its own margin.
inline constexpr float Epsilon = 1.401298e-45f;
// Expects lo <= hi. A NaN fails both comparisons and comes back unchanged.
inline float Clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}
// t is held to [0, 1], so Lerp(10, 20, 1.5) gives 20 where LerpUnclamped gives 25.
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
// Lands exactly on the target instead of overshooting: from 3 towards 10 in steps of 4 it gives 7,
// then 10. maxDelta is expected to be non-negative.
inline float MoveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}
/// Rounds halves to the even neighbour (banker's rounding).
inline int RoundToInt(float v) {
  // Follows the current rounding mode; under the default one 2.5 becomes 2 and 3.5 becomes 4.
  return static_cast<int>(std::nearbyint(v));
}
// The margin is relative above magnitude 1 and a fixed 1e-6 below it. Near 1000 it is about 0.001,
// so 1000 and 1000.0005 count as equal.
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // Exact comparison of each component, with no tolerance.
  constexpr bool operator==(const Vector2& o) const = default;
  float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // A vector of length 1e-5 or less gives zero, so callers cannot count on a unit result.
  Vector2 Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
  }
  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  // The z part of the 3D cross product, positive when b lies counter-clockwise from a: (1, 0) and
  // (0, 1) give 1.
  static float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  /// Unsigned angle in degrees between two directions.
  static float Angle(Vector2 from, Vector2 to) {
    // One square root of the product stands for both lengths multiplied.
    float d = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
    if (d < 1e-15f) return 0.0f;
    // Rounding can push the ratio slightly past 1, where acos would return NaN.
    return std::acos(Mathf::Clamp(Dot(from, to) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
};
inline constexpr Vector2 operator*(float s, Vector2 v) {
  return v * s;
}

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
  // Widening from 2D is implicit, but going back is explicit because it drops z.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}
  constexpr explicit operator Vector2() const { return {x, y}; }
  constexpr Vector2 xy() const { return {x, y}; }
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vector3& operator-=(Vector3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vector3& o) const = default;
  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  Vector3 Normalized() const {
    float m = Magnitude();
    return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
  }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Multiplies component by component, unlike Dot and Cross.
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
    Vector3 d = target - cur;
    float m = d.Magnitude();
    // The zero test matters when maxDelta is negative, since d / m would then divide by zero.
    // Otherwise from the origin towards (3, 4, 0) with maxDelta 2 the step is (1.2, 1.6, 0).
    if (m <= maxDelta || m == 0.0f) return target;
    return cur + d / m * maxDelta;
  }
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
};
inline constexpr Vector3 operator*(float s, Vector3 v) {
  return v * s;
}

/// Unit quaternion; a * b applies b first.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  constexpr bool operator==(const Quaternion& o) const = default;

  // Order matters: swapping the operands generally gives a different rotation.
  Quaternion operator*(const Quaternion& b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
            w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  Vector3 operator*(Vector3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    // Holds 2(q x v), reused in both terms below. For a 90 degree roll and v = (1, 0, 0), t is (0,
    // 1.414, 0); t * w adds (0, 1, 0) and q x t adds (-1, 0, 0), leaving (0, 1, 0).
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
  }
  // Negating the vector part inverts only a unit quaternion; there is no division by the squared
  // length.
  Quaternion Inverse() const { return {-x, -y, -z, w}; }
  Quaternion Normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    return m > 1e-12f ? Quaternion{x / m, y / m, z / m, w / m} : identity();
  }
  static float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // The axis may have any length above 1e-5, as it is normalised here. Quaternions store half the
  // angle, hence the 0.5.
  static Quaternion AngleAxis(float angleDeg, Vector3 axis) {
    Vector3 n = axis.Normalized();
    float h = angleDeg * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
  }
  /// Rotation about z only (the play plane's roll), counter-clockwise positive.
  static Quaternion RollDeg(float angleDeg) {
    // Same result as AngleAxis about +z without normalising an axis; 90 degrees gives (0, 0,
    // 0.7071, 0.7071).
    float h = angleDeg * Mathf::Deg2Rad * 0.5f;
    return {0, 0, std::sin(h), std::cos(h)};
  }
  /// Euler angles in degrees, applied about z, then x, then y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
    // The rightmost factor acts first. EulerAngles takes apart this same order, so the two must
    // change together.
    return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
  }
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  /// Euler angles in degrees (each in [0, 360)) matching Euler().
  Vector3 EulerAngles() const {
    // Matrix from quaternion, then decompose R = Ry * Rx * Rz.
    float xx = x * x, yy = y * y, zz = z * z;
    float xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
    // In Ry * Rx * Rz this element is minus the sine of the x angle alone, so x can be solved
    // first.
    float m12 = 2 * (yz - wx);  // row 1, col 2
    float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float ax = std::asin(sx);
    float ay, az;
    // Beyond roughly 89.2 degrees of x the cosine of x nears zero, and the atan2 inputs for y and
    // z would be mostly rounding noise.
    if (std::fabs(sx) < 0.9999f) {
      float m02 = 2 * (xz + wy), m22 = 1 - 2 * (xx + yy);
      float m10 = 2 * (xy + wz), m11 = 1 - 2 * (xx + zz);
      ay = std::atan2(m02, m22);
      az = std::atan2(m10, m11);
    } else {
      float m01 = 2 * (xy - wz), m00 = 1 - 2 * (yy + zz);
      // Here y and z turn about nearly the same axis, so y is fixed at 0 and z carries both:
      // Euler(90, 30, 0) reads back as about (90, 0, 330).
      ay = 0;
      az = std::atan2(-m01, m00);
    }
    auto wrap = [](float d) {
      d = std::fmod(d, 360.0f);
      if (d < 0) d += 360.0f;
      // A tiny negative angle plus 360 can round to exactly 360, which would break the half-open
      // range.
      return d >= 360.0f ? 0.0f : d;
    };
    return {wrap(ax * Mathf::Rad2Deg), wrap(ay * Mathf::Rad2Deg), wrap(az * Mathf::Rad2Deg)};
  }
  /// Roll (rotation about z) in degrees, in (-180, 180].
  float RollDegrees() const {
    // Measures where the x axis lands in the xy plane, so any tilt about other axes also affects
    // the answer.
    Vector3 r = (*this) * Vector3{1, 0, 0};
    return std::atan2(r.y, r.x) * Mathf::Rad2Deg;
  }
  /// Angle in degrees between two rotations.
  static float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::fabs(Dot(a, b));
    // The dot product is the cosine of half the angle, hence the doubling. Rotations less than
    // about 0.16 degrees apart count as 0.
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(std::min(d, 1.0f)) * Mathf::Rad2Deg;
  }
  /// Normalised linear interpolation along the shorter arc; t is clamped to [0, 1].
  static Quaternion Lerp(const Quaternion& a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    // Flipping b keeps its rotation but avoids blending the long way round. The blend falls short
    // of unit length, so it is normalised afterwards.
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .Normalized();
  }
  /// The rotation turning direction `from` onto `to`.
  static Quaternion FromToRotation(Vector3 from, Vector3 to) {
    Vector3 f = from.Normalized(), t = to.Normalized();
    float d = Vector3::Dot(f, t);
    if (d >= 1.0f - 1e-6f) return identity();
    // For opposite directions the cross product vanishes, so any axis perpendicular to f will do.
    // The x axis supplies one, unless f lies along x, when the y axis takes over.
    if (d <= -1.0f + 1e-6f) {
      Vector3 axis = Vector3::Cross({1, 0, 0}, f);
      if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross({0, 1, 0}, f);
      return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(f, t);
    // Adding 1 to the cosine yields the half-angle rotation once normalised: x onto y gives (0, 0,
    // 1, 1), which becomes a 90 degree roll. A zero direction ends up as the identity.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
  }
};

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color& o) const = default;
  // Tints channel by channel, alpha included, without clamping the result.
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  static Color Lerp(const Color& x, const Color& y, float t) {
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color cyan() { return {0, 1, 1, 1}; }
  static constexpr Color yellow() { return {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

/// Axis-aligned box given by centre and half-size (extents).
struct Bounds {
  Vector3 center;
  Vector3 extents;
  constexpr Bounds() = default;
  // Takes the full size but stores half: a size of (4, 2, 0) becomes extents (2, 1, 0).
  constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
  constexpr bool operator==(const Bounds& o) const = default;
  constexpr Vector3 size() const { return extents * 2.0f; }
  void SetSize(Vector3 s) { extents = s * 0.5f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  // Expects mn <= mx on each axis; reversed corners would give negative extents.
  void SetMinMax(Vector3 mn, Vector3 mx) {
    center = (mn + mx) * 0.5f;
    extents = (mx - mn) * 0.5f;
  }
  // Grows the box just enough to include p: an x range of 0 to 2 with p.x = 5 becomes 0 to 5,
  // centre 2.5. A default box is a point at the origin, so the origin stays inside.
  void Encapsulate(Vector3 p) {
    Vector3 mn = min(), mx = max();
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
    SetMinMax(mn, mx);
  }
  /// Touching boxes intersect (each minimum at most the other's maximum on every axis).
  bool Intersects(const Bounds& o) const {
    // Inclusive tests let flat boxes with zero z extent meet when they share the same z.
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z &&
           b0.z <= a1.z;
  }
  // Points on a face count as inside.
  bool Contains(Vector3 p) const {
    Vector3 a0 = min(), a1 = max();
    return p.x >= a0.x && p.x <= a1.x && p.y >= a0.y && p.y <= a1.y && p.z >= a0.z && p.z <= a1.z;
  }
};

}  // namespace engine
