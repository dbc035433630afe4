#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

/// Bit flags.
enum class RigidbodyConstraints2D {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezePosition = 3,
  FreezeRotation = 4,
  FreezeAll = 7
};
inline constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a,
                                                  RigidbodyConstraints2D b) {
  return static_cast<RigidbodyConstraints2D>(static_cast<int>(a) | static_cast<int>(b));
}
inline constexpr bool HasConstraint(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

/// Continuous detection keeps fast bodies from passing through other moving bodies.
enum class CollisionDetectionMode2D { Discrete = 0, Continuous = 1 };

/// How a body is drawn between physics steps. Interpolate draws a dynamic body at the pose
/// between its last two steps, so it moves smoothly when frames and steps do not line up;
/// its transform, and so every game rule, keeps the exact pose of the last step.
enum class RigidbodyInterpolation2D { None = 0, Interpolate = 1 };

/// A 2D rigid body. Dynamic bodies are moved by the simulation and write their object's
/// transform after each physics step; kinematic and static bodies follow their transform
/// (a kinematic body moved through its transform pushes what it meets on the way). A dynamic
/// body whose transform is moved by game code jumps there and keeps its velocity. The component
/// holds its authored fields and the velocity it starts or resumes with; the physics world
/// keeps the body.
class Rigidbody2D : public Component {
  QT_COMPONENT(Rigidbody2D, Component)

 public:
  Rigidbody2D() = default;
  /// Copies the authored fields only; the copy makes its own body.
  Rigidbody2D(const Rigidbody2D& o);
  ~Rigidbody2D() override;

  void Reflect(FieldVisitor& v) override;

  RigidbodyType2D bodyType() const { return _bodyType; }
  void SetBodyType(RigidbodyType2D type);
  /// Mass of a dynamic body, spread over its colliders; refuses values that are not positive.
  float mass() const { return _mass; }
  void SetMass(float mass);
  /// Linear drag (velocity damping per second).
  float drag() const { return _drag; }
  void SetDrag(float drag);
  float angularDrag() const { return _angularDrag; }
  void SetAngularDrag(float drag);
  /// Multiplies the global gravity for this body.
  float gravityScale() const { return _gravityScale; }
  void SetGravityScale(float scale);
  RigidbodyConstraints2D constraints() const { return _constraints; }
  void SetConstraints(RigidbodyConstraints2D constraints);
  /// A body that is not simulated neither moves nor touches anything, and queries miss it.
  bool simulated() const { return _simulated; }
  void SetSimulated(bool simulated);
  CollisionDetectionMode2D collisionDetection() const { return _collisionDetection; }
  void SetCollisionDetection(CollisionDetectionMode2D mode);
  RigidbodyInterpolation2D interpolation() const { return _interpolation; }
  void SetInterpolation(RigidbodyInterpolation2D mode) { _interpolation = mode; }
  /// Where the body is drawn this frame (world): between its last two steps when it
  /// interpolates, else its transform's position.
  Vector2 drawnPosition() const;

  /// World units per second. Non-finite values are refused with a log line.
  Vector2 velocity() const;
  void SetVelocity(Vector2 v);
  /// Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degPerSec);
  /// Position of the body in the simulation (its transform's until the first step).
  Vector2 position() const;
  /// Roll in degrees, counter-clockwise.
  float rotation() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool RefuseNonFinite(const char* what, float x, float y) const;

  RigidbodyType2D _bodyType = RigidbodyType2D::Dynamic;
  float _mass = 1.0f;
  float _drag = 0.0f;
  float _angularDrag = 0.05f;
  float _gravityScale = 1.0f;
  RigidbodyConstraints2D _constraints = RigidbodyConstraints2D::None;
  bool _simulated = true;
  CollisionDetectionMode2D _collisionDetection = CollisionDetectionMode2D::Discrete;
  RigidbodyInterpolation2D _interpolation = RigidbodyInterpolation2D::None;

  // The motion it starts with when it joins a world, and keeps when it leaves (never copied).
  Vector2 _velocity{0, 0};
  float _angularVelocityDeg = 0.0f;
};

}  // namespace engine

QT_ENUM_NAMES(engine::RigidbodyType2D, "Dynamic", "Kinematic", "Static")
QT_ENUM_NAMES(engine::RigidbodyConstraints2D, "None", "FreezePositionX", "FreezePositionY",
              "FreezePosition", "FreezeRotation", "FreezePositionXAndRotation",
              "FreezePositionYAndRotation", "FreezeAll")
QT_ENUM_NAMES(engine::CollisionDetectionMode2D, "Discrete", "Continuous")
QT_ENUM_NAMES(engine::RigidbodyInterpolation2D, "None", "Interpolate")
