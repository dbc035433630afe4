#pragma once

#include <memory>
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
  /// Copies the outlines with their convex split, which the original makes first when it has
  /// not yet: every copy of a template then shares one split instead of making its own.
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
    /// Shared by copies; split into again in place only while no copy holds it.
    std::shared_ptr<std::vector<std::vector<Vector2>>> pieces;
    bool dirty = true;
    bool degenerate = false;
  };
  /// Splits the outlines whose split is out of date.
  void SplitDirtyPaths() const;

  std::vector<std::vector<Vector2>> _paths;
  /// Convex split of each outline, before the offset; made on demand, also by a copy.
  mutable std::vector<PathPieces> _pieces;
};

}  // namespace engine
