#pragma once

#include <cmath>

#include "engine/core/Math.h"
#include "game/Enums.h"
#include "game/world/Orientable.h"

namespace engine {
class AudioSource;
class Collider2D;
class Transform;
}  // namespace engine

namespace game {

/// A deadly beam stretched between two anchors, on or off by the world's orientation: a
/// Vertical beam is on while gravity runs along the world's starting vertical axis (angles 0
/// and 180), a Horizontal one while it runs across it (90 and 270). Its object carries the
/// trigger area that kills a biped entering it, and the beam's drawing.
class Beam : public Orientable {
  QT_COMPONENT(Beam, Orientable)

 public:
  /// Where a beam and its anchors lie for two anchor points (world or template frame).
  struct Layout {
    /// Degrees about the axis into the screen that turn up (0, 1) to point from b toward a.
    float rotationDeg = 0;
    engine::Vector2 position;
    float length = 0;
  };
  /// Inline: the chamber compiler (and its fuzz target) lays beams out without the world.
  static Layout LayoutBetween(engine::Vector2 a, engine::Vector2 b) {
    Layout out;
    const engine::Vector2 d = b - a;
    out.position = (a + b) * 0.5f;
    out.length = d.Magnitude();
    if (out.length == 0.0f) return out;
    // Up is at 90 degrees; the beam's up points back along -d, from b toward a. Built as a
    // roll so a beam along the vertical never flips out of the screen's plane.
    float deg = std::atan2(-d.y, -d.x) * engine::Mathf::Rad2Deg - 90.0f;
    if (deg <= -180.0f) deg += 360.0f;
    out.rotationDeg = deg;
    return out;
  }
  /// Whether a beam of this direction is on at this world angle (exact comparisons).
  static bool IsOnAt(AxisDirection activeDirection, float worldAngle);

  Beam() = default;
  Beam(const Beam& o)
      : Orientable(o),
        _activeDirection(o._activeDirection),
        _anchorA(o._anchorA),
        _anchorB(o._anchorB),
        _weight(o._weight),
        _switchOnSound(o._switchOnSound) {}

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnWorldAngleChanged(float worldAngle) override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;

  /// Lays the beam out between its anchors; the chamber compiler stores templates laid out,
  /// so the game never calls this while it runs. Nothing when an anchor is missing.
  void Orient();

  AxisDirection ActiveDirection() const { return _activeDirection; }
  engine::Transform* AnchorA() const { return _anchorA.Get(); }
  engine::Transform* AnchorB() const { return _anchorB.Get(); }
  /// Thickness: the beam's x scale.
  float Weight() const { return _weight; }

 private:
  AxisDirection _activeDirection = AxisDirection::Vertical;
  engine::Handle<engine::Transform> _anchorA;
  engine::Handle<engine::Transform> _anchorB;
  float _weight = 0.25f;
  /// Played when a turn of the world switches the beam on in view (optional).
  engine::Handle<engine::AudioSource> _switchOnSound;
};

}  // namespace game
