/*
 * Keeps the authored outlines and a cached convex split for each, matched by index. Setters change
 * the outlines, leave the affected entries dirty and call ShapeChanged(); the splitting itself
 * waits until BuildLocalGeometry() or a copy needs it. Any change to the number of outlines must
 * resize both lists alike.
 */
#include "engine/physics/PolygonCollider2D.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/physics/ConvexDecomposition.h"

namespace engine {

QT_DEFINE_COMPONENT(PolygonCollider2D)

PolygonCollider2D::PolygonCollider2D(const PolygonCollider2D& o) : Collider2D(o), _paths(o._paths) {
  // Splitting first means the pointers copied next are filled; a copied dirty entry would have to
  // be split again in each copy.
  o.SplitDirtyPaths();
  _pieces = o._pieces;
}

void PolygonCollider2D::SplitDirtyPaths() const {
  _pieces.resize(_paths.size());
  for (size_t i = 0; i < _paths.size(); ++i) {
    PathPieces& pp = _pieces[i];
    if (!pp.dirty) continue;
    // An outline replaced every frame (water) keeps reusing its pieces' storage.
    if (!pp.pieces || pp.pieces.use_count() > 1)
      pp.pieces = std::make_shared<std::vector<std::vector<Vector2>>>();
    // A failed split is remembered too: the entry is then clean but degenerate, and each build
    // reports it without trying again.
    pp.degenerate = !ConvexDecomposition::Split(_paths[i], *pp.pieces);
    pp.dirty = false;
  }
}

void PolygonCollider2D::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("paths", _paths);
  if (v.IsLoading()) {
    _pieces.assign(_paths.size(), {});
    ShapeChanged();
  }
}

void PolygonCollider2D::SetPaths(std::vector<std::vector<Vector2>> paths) {
  _paths = std::move(paths);
  _pieces.assign(_paths.size(), {});
  ShapeChanged();
}

void PolygonCollider2D::SetPathCount(int count) {
  size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  if (n == _paths.size()) return;
  _paths.resize(n);
  _pieces.resize(n);
  ShapeChanged();
}

const std::vector<Vector2>& PolygonCollider2D::GetPath(int index) const {
  static const std::vector<Vector2> empty;
  if (index < 0 || static_cast<size_t>(index) >= _paths.size()) return empty;
  return _paths[static_cast<size_t>(index)];
}

void PolygonCollider2D::SetPath(int index, const std::vector<Vector2>& points) {
  if (index < 0) {
    Log::Error("physics", gameObject() ? gameObject()->Path() + ": no outline at index " +
                                             std::to_string(index)
                                       : "no outline at index " + std::to_string(index));
    return;
  }
  size_t i = static_cast<size_t>(index);
  // With one outline, index 3 grows the list to four and leaves 1 and 2 empty. A new slot skips
  // the comparison below, so even an empty outline set there counts as a change.
  if (i >= _paths.size()) {
    _paths.resize(i + 1);
    _pieces.resize(i + 1);
  } else if (_paths[i] == points) {
    return;
  }
  _paths[i].assign(points.begin(), points.end());  // keeps the outline's storage
  _pieces[i].dirty = true;
  ShapeChanged();
}

void PolygonCollider2D::BuildLocalGeometry(LocalGeometry& out) {
  SplitDirtyPaths();
  Vector2 o = offset();
  for (size_t i = 0; i < _paths.size(); ++i) {
    const PathPieces& pp = _pieces[i];
    if (pp.degenerate) {
      // If outlines 0 and 2 are degenerate, their messages are joined by "; " and outline 1 still
      // adds its shapes.
      if (!out.problem.empty()) out.problem += "; ";
      out.problem += "outline " + std::to_string(i) + " of " + std::to_string(_paths[i].size()) +
                     " points is degenerate (fewer than 3 distinct points, no area or a "
                     "non-finite point)";
      continue;
    }
    for (const auto& piece : *pp.pieces) out.AddPolygon(piece, o);
  }
}

}  // namespace engine
