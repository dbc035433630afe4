#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

/// Surface values of a collider (authored as the "material" record).
struct PhysicsMaterial2D {
  float friction = 0.4f;
  float bounciness = 0.0f;  ///< 0 = no bounce, 1 = keeps its speed
  void Reflect(FieldVisitor& v);
  bool operator==(const PhysicsMaterial2D&) const = default;
};

/// Base of the 2D colliders. A collider belongs to the nearest active Rigidbody2D on its
/// object or a parent; without one it is static and follows its transform. The transform's
/// scale applies to its shapes. Shapes are made lazily, before the next physics step or query.
class Collider2D : public Component {
  QT_COMPONENT(Collider2D, Component)

 public:
  Collider2D() = default;
  /// Copies the authored fields only; the copy makes its own shapes.
  Collider2D(const Collider2D& o);
  ~Collider2D() override;

  void Reflect(FieldVisitor& v) override;

  bool isTrigger() const { return _isTrigger; }
  void SetIsTrigger(bool trigger);
  /// Shift of the shapes in the object's local space (before its scale).
  Vector2 offset() const { return _offset; }
  void SetOffset(Vector2 offset);
  const PhysicsMaterial2D& material() const { return _material; }
  void SetMaterial(const PhysicsMaterial2D& material);

  /// World box around the shapes; zero size at the object's position when there are none.
  Bounds bounds() const;
  /// The rigid body the shapes move with, or null for a static collider.
  Rigidbody2D* attachedRigidbody() const;
  /// Number of physics shapes the collider is made of now (0 when inactive or degenerate).
  int shapeCount() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnLayerChanged() override;

 protected:
  /// The collider's shapes in its object's local space, offset applied.
  struct LocalGeometry {
    std::vector<Vector2> points;        ///< corners of the convex polygons, one after another
    std::vector<uint32_t> polygonEnds;  ///< where each polygon's corners end in `points`
    std::vector<Vector3> circles;       ///< centre x, y and radius z
    std::string problem;  ///< why some of it is degenerate (for the log line); empty when fine
    /// Adds a convex polygon of at most 8 corners, moved by `shift`.
    void AddPolygon(const std::vector<Vector2>& corners, Vector2 shift = {0, 0}) {
      for (Vector2 c : corners) points.push_back(c + shift);
      polygonEnds.push_back(static_cast<uint32_t>(points.size()));
    }
    void Clear() {
      points.clear();
      polygonEnds.clear();
      circles.clear();
      problem.clear();
    }
  };
  virtual void BuildLocalGeometry(LocalGeometry& out) = 0;
  /// A shape field changed: the shapes are rebuilt before the next step or query.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  const LocalGeometry& Geometry();

  bool _isTrigger = false;
  Vector2 _offset{0, 0};
  PhysicsMaterial2D _material;

  // Run-time state (never copied).
  LocalGeometry _geometry;
  bool _geometryDirty = true;
  PhysicsWorld* _world = nullptr;
  size_t _worldIndex = 0;
  bool _buildPending = false;
  bool _degenerateLogged = false;
  bool _recreateFixtures = false;  ///< make new fixtures instead of reshaping the old ones
  b2Body* _ownBody = nullptr;      ///< static body of a collider without a rigid body
  Rigidbody2D* _attachedTo = nullptr;
  std::vector<b2Fixture*> _fixtures;
  uint64_t _syncedVersion = 0;         ///< transform version its shapes were last checked at
  float _map[6] = {1, 0, 0, 1, 0, 0};  ///< object-local to body-local: 2x2 columns, then shift
};

}  // namespace engine
