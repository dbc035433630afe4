#include "game/generation/ChamberDressing.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/generation/Chamber.h"
#include "game/generation/MyLevelManager.h"
#include "game/geometry/Geometry.h"
#include "game/geometry/WallTrim.h"

namespace game {

namespace {

engine::MeshRenderer* AddMeshObject(engine::Scene& scene, const char* name,
                                    engine::Transform* parent, WallTrim::MeshData data) {
  engine::GameObject* go = scene.CreateGameObject(name, parent);
  auto* filter = go->AddComponent<engine::MeshFilter>();
  auto* renderer = go->AddComponent<engine::MeshRenderer>();
  engine::Mesh* mesh = filter->mesh();
  mesh->SetName(name);
  mesh->SetVertices(std::move(data.vertices));
  mesh->SetColors(std::move(data.colors));
  mesh->SetTriangles(std::move(data.triangles));
  mesh->RecalculateBounds();
  return renderer;
}

}  // namespace

void ChamberDressing::Dress(Chamber& chamber) {
  engine::GameObject* go = chamber.gameObject();
  engine::Scene* scene = go ? go->scene() : nullptr;
  auto* levels = engine::Lifecycle::FindObjectOfType<MyLevelManager>();
  if (!scene || !levels) return;
  const engine::Color background = levels->color_camera;
  const engine::Bounds& b = chamber.Bounds();
  engine::Vector3 mn = b.min(), size = b.size();
  engine::Rect box(mn.x, mn.y, size.x, size.y);
  engine::Vector2 grid{mn.x, mn.y};

  WallTrim::MeshData backdrop;
  engine::Color inside = WallTrim::InteriorFor(background);
  inside.a = BACKDROP_ALPHA;
  // A hair larger than the box, so neighbouring backdrops overlap instead of leaving a line
  // of sky where the rasteriser rounds their shared edge away.
  const float m = BACKDROP_OVERLAP;
  for (engine::Vector2 p : {engine::Vector2{box.xMin() - m, box.yMin() - m},
                            {box.xMax() + m, box.yMin() - m},
                            {box.xMax() + m, box.yMax() + m},
                            {box.xMin() - m, box.yMax() + m}}) {
    backdrop.vertices.push_back({p.x, p.y, 0});
    backdrop.colors.push_back(inside);
  }
  backdrop.triangles = {0, 1, 2, 0, 2, 3};
  engine::MeshRenderer* back =
      AddMeshObject(*scene, BACKDROP_NAME, chamber.transform(), std::move(backdrop));
  back->SetSortingLayerName("Background");
  back->SetSortingOrder(BACKDROP_ORDER);

  // The solids are the chamber's direct children; copy the list, the trims join it.
  std::vector<engine::Transform*> solids = chamber.transform()->children();
  for (engine::Transform* t : solids) {
    auto* geometry = t->gameObject()->GetComponent<Geometry>();
    auto* collider = t->gameObject()->GetComponent<engine::PolygonCollider2D>();
    auto* fill = t->gameObject()->GetComponent<engine::MeshRenderer>();
    if (!geometry || !collider || !fill) continue;
    engine::Vector3 at = t->localPosition();
    engine::Rect localBox(box.x - at.x, box.y - at.y, box.width, box.height);
    WallTrim::MeshData data;
    WallTrim::Build(collider->paths(), collider->offset(), localBox, {grid.x - at.x, grid.y - at.y},
                    WallTrim::ForTheme(background, geometry->color()), data);
    if (data.triangles.empty()) continue;
    engine::MeshRenderer* trim = AddMeshObject(*scene, TRIM_NAME, t, std::move(data));
    trim->SetSortingLayer(fill->sortingLayer());
    trim->SetSortingOrder(fill->sortingOrder() + 1);
  }
}

}  // namespace game
