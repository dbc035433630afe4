#pragma once

#include <cassert>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/Enums.h"

namespace game {

/// Small stateless helpers on directions, vectors, rotations and transforms shared by the whole
/// game. Angles are in degrees; vectors are single precision.
class ExtensionMethods {
 public:
  // Directions on screen (clockwise order: Up, Right, Down, Left).
  static Direction Inverse(Direction d);
  /// The direction turned clockwise on screen by the given number of quarter turns.
  static Direction RotateClockwise(Direction direction, QuarterlyRotation rotation);
  /// The one rotation r with RotateClockwise(direction, r) == desiredDirection.
  static QuarterlyRotation GetClockwiseRotation(Direction direction, Direction desiredDirection);
  /// True when d2 is d or its inverse.
  static bool SameAxis(Direction d, Direction d2);

  // Rotations. A rotation product a * b applies b first.
  /// pivot + angle * (point - pivot)
  static engine::Vector3 RotateAround(engine::Vector3 point, engine::Vector3 pivot,
                                      engine::Quaternion angle);
  /// A new array with every point rotated about pivot; the input is unchanged.
  static std::vector<engine::Vector3> RotateAround(std::span<const engine::Vector3> points,
                                                   engine::Vector3 pivot, engine::Quaternion angle);
  /// Turns quaternion by angleDeg about axis: applied after it in world space, before it in self
  /// space.
  static engine::Quaternion Rotate(engine::Quaternion quaternion, float angleDeg,
                                   engine::Vector3 axis, engine::Space space);
  /// The same on Euler angles in degrees (the engine's z, x, y convention); returns Euler angles.
  static engine::Vector3 Rotate(engine::Vector3 eulerDeg, float angleDeg, engine::Vector3 axis,
                                engine::Space space);
  /// Clockwise on screen with x right and y up.
  static engine::Vector2 RotateClockwise(engine::Vector2 aPoint, float degrees);
  static engine::Vector2 RotateCounterClockwise(engine::Vector2 aPoint, float degrees);

  // Component-wise vector functions.
  static engine::Vector3 Abs(engine::Vector3 vector);
  static engine::Vector3 Divide(engine::Vector3 point, engine::Vector3 d);
  /// The part of direction lying in the plane of a slope with unit normal slopeNormal.
  static engine::Vector3 AtSlope(engine::Vector3 direction, engine::Vector3 slopeNormal);
  /// Mean of the points, summed in order; (0, 0, 0) for no points.
  static engine::Vector3 Centroid(std::span<const engine::Vector3> points);

  // Scalars.
  /// f moved toward target by at most |stepAmount|, never past it.
  static float Towards(float f, float target, float stepAmount);
  /// The decimal digits of i appended to n: (12, 34) -> 1234. Wraps like 32-bit arithmetic when
  /// the result does not fit.
  static int Append(int n, int i);

  // Random helpers over the engine's shared generator (or a seeded RandomGen).
  /// x or -x, one draw from {0, 1}; 0 negates.
  static float RandomDirection(float x);
  static int RandomDirection(int x);
  static short RandomDirection(short x);
  /// v with each selected component negated with probability one half (x, then y, then z).
  static engine::Vector3 RandomDirections(engine::Vector3 v, bool x, bool y, bool z);
  /// A uniformly drawn element; the array must not be empty.
  template <class T>
  static const T& Random(const std::vector<T>& array) {
    assert(!array.empty());
    return array[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(array.size())))];
  }
  /// The element at randomGen.Range(0, length), so picks follow the generator's seed (a
  /// RandomGen; any generator with an int Range(min, max)).
  template <class T, class Generator>
  static const T& Random(const std::vector<T>& array, Generator& randomGen) {
    assert(!array.empty());
    return array[static_cast<size_t>(randomGen.Range(0, static_cast<int>(array.size())))];
  }

  // Transforms (nothing happens for a null transform).
  /// Local position zero, local rotation none, local scale one.
  static void ResetLocal(engine::Transform* transform);
  /// World position zero, world rotation none, local scale one.
  static void Reset(engine::Transform* transform);

  // Colours.
  /// Red, green, blue and alpha, each the integer part of channel x 255 as two upper-case
  /// hexadecimal digits: opaque red is "FF0000FF".
  static std::string ToArgbString(engine::Color color);
};

}  // namespace game
