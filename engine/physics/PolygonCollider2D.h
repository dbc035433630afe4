#pragma once

#include <vector>

#include "engine/physics/Collider2D.h"

namespace engine {

/// One or more closed outlines in its object's local space, each a solid of its own (no holes).
/// Concave outlines are split into convex shapes. An outline can be replaced every frame: only
/// the changed outline is split again and existing shapes are reused where they fit.
class PolygonCollider2D : public Collider2D {
  QT_COMPONENT(PolygonCollider2D, Collider2D)

 public:
  PolygonCollider2D() = default;
  /// Copies the outlines; the copy splits them again when it first needs its shapes.
  PolygonCollider2D(const PolygonCollider2D& o);

  void Reflect(FieldVisitor& v) override;

  const std::vector<std::vector<Vector2>>& paths() const { return _paths; }
  void SetPaths(std::vector<std::vector<Vector2>> paths);
  int pathCount() const { return static_cast<int>(_paths.size()); }
  /// Grows with empty outlines or drops the last ones.
  void SetPathCount(int count);
  /// The outline at `index` (an empty one when out of range).
  const std::vector<Vector2>& GetPath(int index) const;
  /// Replaces the outline at `index`, adding outlines up to it when needed.
  void SetPath(int index, const std::vector<Vector2>& points);

 protected:
  void BuildLocalGeometry(LocalGeometry& out) override;

 private:
  struct PathPieces {
    std::vector<std::vector<Vector2>> pieces;
    bool dirty = true;
    bool degenerate = false;
  };
  std::vector<std::vector<Vector2>> _paths;
  std::vector<PathPieces> _pieces;  ///< convex split of each outline, before the offset
};

}  // namespace engine
