#pragma once

#include <optional>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "game/world/Orientable.h"

namespace engine {
class Collider2D;
class Mesh;
class MeshFilter;
class MeshRenderer;
class PolygonCollider2D;
}  // namespace engine

namespace game {

class Path;

/// What Water and WaterWhite share: a filled shape outlined by the Path on the same object,
/// a trigger area that tells bodies with a Submergable when they enter and leave, and a
/// surface that sloshes after a world turn seen by a camera and settles again. While the body
/// is visible and not settled its mesh and trigger outline follow the moving path every frame;
/// calm or unseen water costs one curve evaluation a frame. The two kinds differ only in the
/// colour they give their material.
class WaterBody : public Orientable {
  QT_COMPONENT(WaterBody, Orientable)

 public:
  /// A path node that waves: its handles tilt across the outline with the shared sine.
  struct WaveNode {
    int pathNode = 0;
    /// Length of the node's handles along the outline.
    float tangentWeight = 0;
    /// Unit vector across the outline at the node (the tangent turned a quarter clockwise).
    engine::Vector3 normal;
    /// Unit vector along the outline at the node.
    engine::Vector3 tangent;
  };

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnWorldAngleChanged(float worldAngle) override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnTriggerExit2D(engine::Collider2D& other) override;

  void Initialize();
  void PopulatWaveNodes();
  void UpdateWave();
  void UpdateMesh(bool initialize);
  /// Tells the other body's Submergable, if it has one, that it entered or left.
  void ProcessTrigger(engine::Collider2D& other, bool enter);
  /// The outline in the water's own coordinates: each node once, no closing repeat, straight
  /// runs between two Vector nodes only at their ends.
  std::vector<engine::Vector2> GetPathPoints() const;

  float SettleScale() const { return _settleScale; }
  float SettledTime() const { return _settledTime; }
  const std::vector<WaveNode>& WaveNodes() const { return _waveNodes; }
  engine::Color GetColor() const { return _color; }
  Path* GetPath() const;
  engine::Mesh* GetMesh() const;
  /// Whether the renderer was seen by a camera in the last visibility pass.
  bool Visible() const;

 protected:
  WaterBody() = default;
  /// A copy keeps the tuning values; its references, nodes and mesh are made at its creation.
  WaterBody(const WaterBody& o);

  /// The fill colour this kind gives its (shared) material; none leaves the material as it is.
  virtual std::optional<engine::Color> FillColor() const = 0;

 private:
  float _waveFrequency = 3.0f;  ///< radians per second
  float _waveHeightMax = 0.3f;
  float _settleDuration = 2.0f;  ///< seconds
  engine::AnimationCurve _settleScaleOverLifetime;
  float _settleScale = 0.0f;
  float _settledTime = 0.0f;  ///< game time
  engine::Color _color = engine::Color::white();
  engine::AssetRef<engine::Material> _material;
  int _orderInLayer = 0;

  engine::Handle<Path> _path;
  engine::Handle<engine::MeshFilter> _meshFilter;
  engine::Handle<engine::MeshRenderer> _meshRenderer;
  engine::Handle<engine::PolygonCollider2D> _polygonCollider;
  engine::Handle<engine::Mesh> _mesh;
  std::vector<WaveNode> _waveNodes;
  // Scratch for the per-frame rebuild, so sloshing water allocates nothing.
  std::vector<engine::Vector2> _points;
  std::vector<int> _triangles;
  std::vector<engine::Vector3> _vertices;
};

}  // namespace game
