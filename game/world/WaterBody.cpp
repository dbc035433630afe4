/*
 * Builds a filled mesh and a trigger outline from a path, and makes them slosh by bending the
 * path's own handles. Awake fetches the sibling components and builds the first shape. From then
 * on each Update runs the wave step before the mesh step, because the first sets the settle scale
 * and the node handles that the second reads. A world turn only moves the settled time forward;
 * the scale derived from it decides whether either step does any work.
 */
#include "game/world/WaterBody.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/bipeds/Submergable.h"
#include "game/geometry/Path.h"
#include "game/geometry/TriangulationHelper.h"
#include "game/sandbox/Globals.h"

namespace game {

QT_DEFINE_COMPONENT(WaterBody)

namespace {
constexpr float WAVE_PI = 3.1415927f;
}

WaterBody::WaterBody(const WaterBody& o)
    : Orientable(o),
      _waveFrequency(o._waveFrequency),
      _waveHeightMax(o._waveHeightMax),
      _settleDuration(o._settleDuration),
      _settleScaleOverLifetime(o._settleScaleOverLifetime),
      _settleScale(o._settleScale),
      _settledTime(o._settledTime),
      _color(o._color),
      _material(o._material),
      _orderInLayer(o._orderInLayer) {}

// The settle scale is not listed because UpdateWave derives it afresh from the settled time each
// frame.
void WaterBody::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_waveFrequency);
  QT_FIELD(_waveHeightMax);
  QT_FIELD(_settleDuration);
  QT_FIELD(_settleScaleOverLifetime);
  QT_FIELD(_settledTime);
  QT_FIELD(_color);
  QT_FIELD(_material);
  QT_FIELD(_orderInLayer);
}

Path* WaterBody::GetPath() const {
  return _path.Get();
}

engine::Mesh* WaterBody::GetMesh() const {
  return _mesh.Get();
}

bool WaterBody::Visible() const {
  const engine::MeshRenderer* r = _meshRenderer.Get();
  return r && r->isVisible();
}

void WaterBody::Awake() {
  Orientable::Awake();
  Initialize();
}

void WaterBody::Update() {
  UpdateWave();
  UpdateMesh(false);
}

void WaterBody::OnDestroy() {
  // The filter owns the wave mesh; the water takes it off the screen as it goes.
  engine::MeshFilter* filter = _meshFilter.Get();
  // The filter is cleared only while it still shows this body's mesh, so a mesh set there since
  // then stays.
  if (filter && _mesh && filter->sharedMesh() == _mesh.Get()) filter->SetSharedMesh(nullptr);
}

void WaterBody::Initialize() {
  gameObject()->SetLayer(Globals::WATER_LAYER);
  _path = GetComponent<Path>();
  _meshFilter = GetComponent<engine::MeshFilter>();
  _meshRenderer = GetComponent<engine::MeshRenderer>();
  if (engine::MeshRenderer* r = _meshRenderer.Get()) r->WatchVisibility();
  _polygonCollider = GetComponent<engine::PolygonCollider2D>();

  // The material is shared: every body drawn with it takes the colour set last.
  if (engine::Material* m = _material.get())
    if (std::optional<engine::Color> fill = FillColor())
      m->SetColor(engine::Material::COLOR, *fill);
  engine::MeshRenderer* renderer = _meshRenderer.Get();
  if (renderer) renderer->SetSharedMaterial(_material.shared());

  if (engine::PolygonCollider2D* collider = _polygonCollider.Get()) {
    collider->SetIsTrigger(true);
    // Off and on again, so the physics world takes the change at once.
    collider->SetEnabled(false);
    collider->SetEnabled(true);
  }

  if (engine::MeshFilter* filter = _meshFilter.Get()) {
    // Ownership moves into the filter, so the mesh is read back from it and kept only as a handle.
    filter->SetMesh(std::make_unique<engine::Mesh>(gameObject()->name() + "_water"));
    _mesh = filter->sharedMesh();
  }
  if (renderer) renderer->SetSortingOrder(_orderInLayer);

  if (engine::PolygonCollider2D* collider = _polygonCollider.Get())
    collider->SetPath(0, GetPathPoints());
  PopulatWaveNodes();
  // Forced, because the settle scale is zero by default and the renderer may not have been seen
  // yet. Without it calm water would start with no mesh.
  UpdateMesh(true);
}

std::vector<engine::Vector2> WaterBody::GetPathPoints() const {
  const Path* path = _path.Get();
  if (!path) return {};
  return path->CurvePoints2D(false, true, false);
}

// Picks the nodes that will wave, which are those with automatic tangents. The list holds indices
// into the path and is cleared first, so a second call does not double it.
void WaterBody::PopulatWaveNodes() {
  _waveNodes.clear();
  const Path* path = _path.Get();
  if (!path) return;
  const auto& nodes = path->Nodes;
  const size_t n = nodes.size();
  for (size_t i = 0; i < n; ++i) {
    if (nodes[i].TangentType != Path::Node::Type::Auto) continue;
    // Neighbours wrap around, as the outline is closed: of four nodes, node 0 lies between nodes 3
    // and 1.
    const engine::Vector3 next = nodes[i + 1 < n ? i + 1 : 0].Position;
    const engine::Vector3 previous = nodes[i > 0 ? i - 1 : n - 1].Position;
    WaveNode w;
    w.pathNode = static_cast<int>(i);
    // With the previous node at (0, 0) and the next at (6.28, 0), the tangent is (1, 0), the
    // weight about 2 and the normal (0, -1).
    w.tangent = (next - previous).Normalized();
    w.tangentWeight = engine::Vector3::Distance(previous, next) / WAVE_PI;
    w.normal = engine::Vector3::Cross(w.tangent, {0, 0, 1});
    _waveNodes.push_back(w);
  }
}

void WaterBody::UpdateWave() {
  const float now = engine::Time::time();
  // A zero settle time would divide by zero: such water is settled the moment it is told to be.
  const float progress = _settleDuration > 0.0f ? 1.0f - (_settledTime - now) / _settleDuration
                                                : (now >= _settledTime ? 1.0f : 0.0f);
  // With 2 seconds to settle and 1.5 left, progress is 1 - 1.5 / 2 = 0.25. It is not clamped and
  // grows past 1 after the settled time, so the curve's value there decides whether the water lies
  // still. This runs for unseen water too, so settling goes on out of sight.
  _settleScale = _settleScaleOverLifetime.Evaluate(progress);
  if (_settleScale <= 0.0f || !Visible()) return;
  Path* path = _path.Get();
  if (!path) return;
  // One sine drives all the nodes, so they swing in step. At its peak, with a height of 0.3 and a
  // scale of 0.5, s is 0.15.
  const float s =
      std::sin(engine::Time::timeSinceLevelLoad() * _waveFrequency) * _waveHeightMax * _settleScale;
  for (const WaveNode& w : _waveNodes) {
    // The path may have lost nodes since the list was made, so stale indices are passed over.
    if (w.pathNode < 0 || static_cast<size_t>(w.pathNode) >= path->Nodes.size()) continue;
    engine::Vector3 handle = w.normal * s + w.tangent * w.tangentWeight;
    handle.z = 0.0f;
    Path::Node& node = path->Nodes[static_cast<size_t>(w.pathNode)];
    node.TangentA = handle;
    node.TangentB = handle;
  }
}

void WaterBody::UpdateMesh(bool initialize) {
  if (!initialize && (!Visible() || _settleScale <= 0.0f)) return;
  const Path* path = _path.Get();
  if (!path) return;
  path->CurvePoints2D(false, true, false, _points);
  // Set ahead of the mesh checks, so the trigger outline follows the path even when the mesh
  // cannot take the new points.
  if (engine::PolygonCollider2D* collider = _polygonCollider.Get()) collider->SetPath(0, _points);
  engine::Mesh* mesh = _mesh.Get();
  if (!mesh) return;
  // Triangle indices made for another vertex count would not fit the mesh: it keeps its shape.
  if (mesh->vertexCount() != 0 && mesh->vertexCount() != _points.size()) return;
  TriangulationHelper::Triangulate2D(_points, _triangles);
  _vertices.resize(_points.size());
  for (size_t i = 0; i < _points.size(); ++i) _vertices[i] = {_points[i].x, _points[i].y, 0.0f};
  mesh->SetVertices(_vertices);
  mesh->SetTriangles(_triangles);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
}

void WaterBody::OnWorldAngleChanged(float worldAngle) {
  (void)worldAngle;
  // Water out of sight ignores the turn, and calm water stays calm when it comes into view.
  if (!_meshRenderer.Get() || !Visible()) return;
  // A turn during sloshing restarts the full duration instead of adding to it: at time 10 with 2
  // seconds, the settled time becomes 12.
  _settledTime = engine::Time::time() + _settleDuration;
}

void WaterBody::OnTriggerEnter2D(engine::Collider2D& other) {
  ProcessTrigger(other, true);
}

void WaterBody::OnTriggerExit2D(engine::Collider2D& other) {
  ProcessTrigger(other, false);
}

void WaterBody::ProcessTrigger(engine::Collider2D& other, bool enter) {
  engine::GameObject* go = other.gameObject();
  if (!go) return;
  if (Submergable* s = go->GetComponent<Submergable>()) s->Submerge(enter);
}

}  // namespace game
