/*
 * Builds the visible shell of a chamber: one coloured quad behind it and a trim mesh on each solid
 * child, with the background colour taken from the scene's MyLevelManager. Everything is computed
 * in local frames, so the result does not depend on where a copy stands. That lets copies of a
 * template share one store of trim data: the first copy fills it, and later ones reuse an entry
 * when its inputs match bit for bit. The game objects and meshes are still made anew for each
 * copy.
 */
#include "game/generation/ChamberDressing.h"

#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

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

// Holds one entry per child index, so a solid whose inputs changed replaces its old trim instead
// of adding another. Indexes of children that are not solids may hold empty filler entries.
class ChamberDressing::Kept {
 public:
  /// What one solid's trim was built from, and the trim.
  struct Trim {
    std::vector<std::vector<engine::Vector2>> paths;
    engine::Vector2 offset;
    engine::Rect box;
    engine::Vector2 grid;
    engine::Color background, fill;
    WallTrim::Style style;
    WallTrim::MeshData data;
  };
  /// By the solid's place among the chamber's children.
  std::vector<Trim> trims;
};

// Kept is defined in this source file alone, so it has to be created here. The shared pointer
// remembers how to destroy it, which lets other files hold and release it without the definition.
std::shared_ptr<ChamberDressing::Kept> ChamberDressing::MakeKept() {
  return std::make_shared<Kept>();
}

namespace {

// Bit for bit, not ==: 0 and -0 (or two NaNs) would build trims with different bits.
template <class T>
bool SameBits(const T& a, const T& b) {
  // Raw bytes stand for the whole value only in trivially copyable types; a type that owns memory
  // would have its pointers compared instead.
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

/// The trim of one solid, from the kept one when it was built from the same inputs.
const WallTrim::MeshData& TrimOf(ChamberDressing::Kept* kept, size_t index,
                                 const engine::PolygonCollider2D& collider, const engine::Rect& box,
                                 engine::Vector2 grid, engine::Color background, engine::Color fill,
                                 WallTrim::MeshData& scratch) {
  using Trim = ChamberDressing::Kept::Trim;
  const auto& paths = collider.paths();
  const engine::Vector2 offset = collider.offset();
  // An index beyond the end is simply a miss. The small fixed-size values are compared first and
  // the outlines, which can be long, last.
  if (kept && index < kept->trims.size()) {
    const Trim& t = kept->trims[index];
    if (SameBits(t.offset, offset) && SameBits(t.box, box) && SameBits(t.grid, grid) &&
        SameBits(t.background, background) && SameBits(t.fill, fill) &&
        Geometry::SameOutlines(t.paths, paths))
      return t.data;
  }
  // The style follows from the two colours, so the test above need not compare it. The trailing
  // empty braces are the mesh data that Build fills in.
  Trim fresh{paths, offset, box, grid, background, fill, WallTrim::ForTheme(background, fill), {}};
  WallTrim::Build(paths, offset, box, grid, fresh.style, fresh.data);
  // With no store to own the result, it moves into the caller's scratch, since a reference to the
  // local would dangle. It holds until the next call overwrites it.
  if (!kept) {
    scratch = std::move(fresh.data);
    return scratch;
  }
  // Index 4 in an empty store grows it to 5 entries, 0 to 3 being fillers. Growing can move the
  // entries, so a reference returned by an earlier call must not be used after this one; Dress
  // finishes with each trim before asking for the next.
  if (kept->trims.size() <= index) kept->trims.resize(index + 1);
  kept->trims[index] = std::move(fresh);
  return kept->trims[index].data;
}

// The data comes by value so that the caller chooses: the backdrop is moved in, while a kept trim
// is copied and stays whole for the next chamber.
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
  return renderer;
}

}  // namespace

void ChamberDressing::Dress(Chamber& chamber) {
  engine::GameObject* go = chamber.gameObject();
  engine::Scene* scene = go ? go->scene() : nullptr;
  auto* levels = engine::Lifecycle::FindObjectOfType<MyLevelManager>();
  // Without a scene or a level manager the chamber stays undressed.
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
  // The corners run lower left, lower right, upper right, upper left, so these two triangles share
  // the diagonal from 0 to 2.
  backdrop.triangles = {0, 1, 2, 0, 2, 3};
  engine::MeshRenderer* back =
      AddMeshObject(*scene, BACKDROP_NAME, chamber.transform(), std::move(backdrop));
  back->SetSortingLayerName("Background");
  back->SetSortingOrder(BACKDROP_ORDER);

  // The solids are the chamber's direct children; copy the list, the trims join it.
  std::vector<engine::Transform*> solids = chamber.transform()->children();
  Kept* kept = chamber.keptDressing();
  WallTrim::MeshData scratch;
  // The index counts skipped children too, so that a solid finds its entry at the same place in
  // every copy with the same child order.
  for (size_t i = 0; i < solids.size(); ++i) {
    engine::Transform* t = solids[i];
    auto* geometry = t->gameObject()->GetComponent<Geometry>();
    auto* collider = t->gameObject()->GetComponent<engine::PolygonCollider2D>();
    auto* fill = t->gameObject()->GetComponent<engine::MeshRenderer>();
    // This also passes over the backdrop just added, which has a renderer but neither Geometry nor
    // a collider.
    if (!geometry || !collider || !fill) continue;
    engine::Vector3 at = t->localPosition();
    // Moves the chamber's box into the solid's frame: a box starting at x = -10 starts at -14 for
    // a solid at x = 4. Only the position is subtracted, so this relies on solids having no
    // rotation or scale of their own.
    engine::Rect localBox(box.x - at.x, box.y - at.y, box.width, box.height);
    const WallTrim::MeshData& data =
        TrimOf(kept, i, *collider, localBox, {grid.x - at.x, grid.y - at.y}, background,
               geometry->color(), scratch);
    // An empty trim gets no object, but its entry stays in the store, so the next copy need not
    // build it again.
    if (data.triangles.empty()) continue;
    engine::MeshRenderer* trim = AddMeshObject(*scene, TRIM_NAME, t, data);
    trim->SetSortingLayer(fill->sortingLayer());
    // One above the solid's fill on the same layer, so that the trim is drawn over it: a fill at 3
    // puts the trim at 4.
    trim->SetSortingOrder(fill->sortingOrder() + 1);
  }
}

}  // namespace game
