#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {
class MeshFilter;
class MeshRenderer;
class PolygonCollider2D;
}  // namespace engine

namespace game {

/// Fills a solid chamber shape: at creation it triangulates the outline of the polygon
/// collider beside it into the mesh that the renderer draws, so what the player sees is
/// exactly what the physics touches.
class Geometry : public engine::Component {
  QT_COMPONENT(Geometry, engine::Component)

 public:
  Geometry() : _kept(std::make_shared<KeptFill>()) {}
  /// A copy finds its own mesh holder, renderer and collider at creation, and shares the
  /// fill kept by the shape it was made from.
  Geometry(const Geometry& o)
      : engine::Component(o),
        _color(o._color),
        _material(o._material),
        _orderInLayer(o._orderInLayer),
        _kept(o._kept) {}

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  /// Finds the mesh holder, renderer and collider and gives the renderer the material, whose
  /// shared "_Color" becomes this shape's colour.
  void Initialize();
  /// Rebuilds the mesh from the collider's outlines (local to the collider, offset applied).
  void BuildMesh();
  /// The fill colour of the shape.
  engine::Color color() const { return _color; }

  /// Whether two sets of outlines are the same bit for bit: what a kept mesh built from one may
  /// stand for the other on (0 and -0, or two NaNs, would build other bits).
  static bool SameOutlines(const std::vector<std::vector<engine::Vector2>>& a,
                           const std::vector<std::vector<engine::Vector2>>& b);

 private:
  /// The last fill triangulated by this shape or by one it shares it with (every copy of a
  /// chamber template), with the outlines it came from: copies of one template triangulate
  /// their walls once.
  struct KeptFill {
    std::vector<std::vector<engine::Vector2>> paths;
    engine::Vector2 offset;
    std::vector<engine::Vector3> vertices;
    std::vector<int> triangles;
  };

  engine::Color _color = engine::Color::black();
  engine::AssetRef<engine::Material> _material;
  int _orderInLayer = 0;
  engine::Handle<engine::MeshFilter> _meshFilter;
  engine::Handle<engine::MeshRenderer> _meshRenderer;
  engine::Handle<engine::PolygonCollider2D> _collider;
  std::shared_ptr<KeptFill> _kept;
};

}  // namespace game
