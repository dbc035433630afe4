/*
 * Stateless helpers for directions, vectors, rotations, scalars, random signs and transforms.
 * Screen directions are turned by mapping them to clockwise indices 0 to 3, adding quarter turns
 * modulo 4 and mapping back through a table. The array and Euler forms hand their work to the
 * single-point and quaternion forms, so a change there reaches them too. The random helpers draw
 * from the engine's shared generator, so each call also moves the sequence that later draws see.
 */
#include "game/geometry/ExtensionMethods.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/ColorText.h"

namespace game {

namespace {

// Position of each direction in clockwise screen order Up, Right, Down, Left.
int ClockwiseIndex(Direction d) {
  switch (d) {
    case Direction::Up:
      return 0;
    case Direction::Right:
      return 1;
    case Direction::Down:
      return 2;
    case Direction::Left:
      return 3;
  }
  return 0;
}

// Inverts ClockwiseIndex: the entry at i must be the direction whose index is i, so the two have
// to change together.
constexpr Direction CLOCKWISE_ORDER[4] = {Direction::Up, Direction::Right, Direction::Down,
                                          Direction::Left};

}  // namespace

Direction ExtensionMethods::Inverse(Direction d) {
  switch (d) {
    case Direction::Left:
      return Direction::Right;
    case Direction::Right:
      return Direction::Left;
    case Direction::Up:
      return Direction::Down;
    case Direction::Down:
      return Direction::Up;
  }
  // Reached only by a value outside the four enumerators, which counts as its own inverse.
  return d;
}

Direction ExtensionMethods::RotateClockwise(Direction direction, QuarterlyRotation rotation) {
  // Keeping the low two bits reduces any turn count to 0..3, even a negative one. Left turned once
  // is (3 + 1) & 3 = 0, which is Up.
  int turns = static_cast<int>(rotation) & 3;
  return CLOCKWISE_ORDER[(ClockwiseIndex(direction) + turns) & 3];
}

QuarterlyRotation ExtensionMethods::GetClockwiseRotation(Direction direction,
                                                         Direction desiredDirection) {
  // Adding 4 keeps the difference positive before the mask: from Right to Up it is 0 - 1 + 4 = 3
  // turns. The cast back relies on each QuarterlyRotation value being its number of quarter turns,
  // as RotateClockwise does.
  int turns = (ClockwiseIndex(desiredDirection) - ClockwiseIndex(direction) + 4) & 3;
  return static_cast<QuarterlyRotation>(turns);
}

bool ExtensionMethods::SameAxis(Direction d, Direction d2) {
  return d == d2 || d == Inverse(d2);
}

engine::Vector3 ExtensionMethods::RotateAround(engine::Vector3 point, engine::Vector3 pivot,
                                               engine::Quaternion angle) {
  return pivot + angle * (point - pivot);
}

std::vector<engine::Vector3> ExtensionMethods::RotateAround(std::span<const engine::Vector3> points,
                                                            engine::Vector3 pivot,
                                                            engine::Quaternion angle) {
  std::vector<engine::Vector3> out;
  out.reserve(points.size());
  for (const engine::Vector3& p : points) out.push_back(RotateAround(p, pivot, angle));
  return out;
}

engine::Quaternion ExtensionMethods::Rotate(engine::Quaternion quaternion, float angleDeg,
                                            engine::Vector3 axis, engine::Space space) {
  engine::Quaternion q = engine::Quaternion::AngleAxis(angleDeg, axis);
  return space == engine::Space::Self ? quaternion * q : q * quaternion;
}

engine::Vector3 ExtensionMethods::Rotate(engine::Vector3 eulerDeg, float angleDeg,
                                         engine::Vector3 axis, engine::Space space) {
  // The turn is composed as quaternions rather than added to the angles, since axis need not be
  // one of the Euler axes; all three returned angles can differ from the input.
  return Rotate(engine::Quaternion::Euler(eulerDeg), angleDeg, axis, space).EulerAngles();
}

engine::Vector2 ExtensionMethods::RotateClockwise(engine::Vector2 aPoint, float degrees) {
  float theta = degrees * engine::Mathf::Deg2Rad;
  float c = std::cos(theta), s = std::sin(theta);
  // The inverse of the matrix in RotateCounterClockwise: (1, 0) turned by 90 degrees gives (0, -1)
  // here and (0, 1) there, up to rounding.
  return {aPoint.x * c + aPoint.y * s, aPoint.y * c - aPoint.x * s};
}

engine::Vector2 ExtensionMethods::RotateCounterClockwise(engine::Vector2 aPoint, float degrees) {
  float theta = degrees * engine::Mathf::Deg2Rad;
  float c = std::cos(theta), s = std::sin(theta);
  return {aPoint.x * c - aPoint.y * s, aPoint.x * s + aPoint.y * c};
}

engine::Vector3 ExtensionMethods::Abs(engine::Vector3 vector) {
  return {std::fabs(vector.x), std::fabs(vector.y), std::fabs(vector.z)};
}

engine::Vector3 ExtensionMethods::Divide(engine::Vector3 point, engine::Vector3 d) {
  return {point.x / d.x, point.y / d.y, point.z / d.z};
}

engine::Vector3 ExtensionMethods::AtSlope(engine::Vector3 direction, engine::Vector3 slopeNormal) {
  // Subtracts the part along the normal: (3, -2, 0) on a slope with normal (0, 1, 0) has dot
  // product -2 and becomes (3, 0, 0). The result is not rescaled to the old length.
  return direction - slopeNormal * engine::Vector3::Dot(slopeNormal, direction);
}

engine::Vector3 ExtensionMethods::Centroid(std::span<const engine::Vector3> points) {
  // An empty set has no mean; zero keeps callers away from NaN.
  if (points.empty()) return {0, 0, 0};
  engine::Vector3 sum{0, 0, 0};
  for (const engine::Vector3& p : points) sum += p;
  return sum / static_cast<float>(points.size());
}

float ExtensionMethods::Towards(float f, float target, float stepAmount) {
  // Only the size of the step counts, so a negative stepAmount still moves toward the target: from
  // 10 toward 4 by -2.5 gives 7.5.
  float a = std::fabs(f - target);
  float s = std::fabs(stepAmount);
  // Within reach the result is the target itself, not f minus the rounded gap.
  if (a <= s) return target;
  return target < f ? f - s : f + s;
}

int ExtensionMethods::Append(int n, int i) {
  // Unsigned 64-bit arithmetic wraps where the plain int form would overflow.
  uint64_t m = 1;
  while (i >= 0 && m <= static_cast<uint64_t>(i)) m *= 10;
  // For (12, 34) the loop leaves m at 100, the first power of ten above i, so r is 12 * 100 + 34 =
  // 1234.
  uint64_t r = static_cast<uint64_t>(static_cast<int64_t>(n)) * m +
               static_cast<uint64_t>(static_cast<int64_t>(i));
  return static_cast<int>(static_cast<uint32_t>(r));
}

float ExtensionMethods::RandomDirection(float x) {
  return engine::Random::Range(0, 2) == 1 ? x : -x;
}

int ExtensionMethods::RandomDirection(int x) {
  if (engine::Random::Range(0, 2) == 1) return x;
  // Negating the most negative int wraps back to itself instead of overflowing.
  return static_cast<int>(0u - static_cast<unsigned>(x));
}

short ExtensionMethods::RandomDirection(short x) {
  // The negation is done in int, so -32768 becomes 32768 there and wraps back to -32768 in the
  // cast.
  return engine::Random::Range(0, 2) == 1 ? x : static_cast<short>(-x);
}

engine::Vector3 ExtensionMethods::RandomDirections(engine::Vector3 v, bool x, bool y, bool z) {
  // An unselected component makes no draw, so the flags decide how far the shared generator
  // advances.
  if (x && engine::Random::Range(0, 2) == 0) v.x = -v.x;
  if (y && engine::Random::Range(0, 2) == 0) v.y = -v.y;
  if (z && engine::Random::Range(0, 2) == 0) v.z = -v.z;
  return v;
}

void ExtensionMethods::ResetLocal(engine::Transform* transform) {
  if (!transform) return;
  transform->SetLocalPosition({0, 0, 0});
  transform->SetLocalRotation(engine::Quaternion::identity());
  transform->SetLocalScale({1, 1, 1});
}

void ExtensionMethods::Reset(engine::Transform* transform) {
  if (!transform) return;
  transform->SetPosition({0, 0, 0});
  transform->SetRotation(engine::Quaternion::identity());
  transform->SetLocalScale({1, 1, 1});
}

std::string ExtensionMethods::ToArgbString(engine::Color color) {
  return engine::ColorText::Argb(color);
}

}  // namespace game
