// Solid chamber shapes: the mesh filled from the polygon collider, its material and order.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/geometry/Geometry.h"
#include "game/geometry/TriangulationHelper.h"
#include "tests/support/WorldReset.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Both area helpers ignore winding, so a mesh can be held against its outline whichever way either
// one runs.
class GeometryTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  // The data path is set through a static call and would outlast the test, so it is put back to
  // empty for whichever test runs next.
  void TearDown() override {
    Clean();
    engine::Application::SetDataPath("");
  }
  static void Clean() { testsupport::DropWorld(); }
  // Shoelace sum, with the modulo joining the last corner to the first. The unit square (0,0),
  // (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, halved to 1. An empty outline gives 0.
  static double Area(const std::vector<Vector2>& poly) {
    double a = 0;
    for (size_t i = 0; i < poly.size(); ++i)
      a += Vector2::Cross(poly[i], poly[(i + 1) % poly.size()]);
    return std::fabs(a) / 2;
  }
  // Half the cross product of two edges from each triangle's first corner, summed unsigned, so
  // overlapping triangles count twice instead of cancelling out.
  static double TriangleArea(const engine::Mesh& m) {
    double a = 0;
    const auto& v = m.vertices();
    const auto& t = m.triangles();
    // Written as i + 2 < size because size() - 2 would wrap round to a huge unsigned number on an
    // empty list.
    for (size_t i = 0; i + 2 < t.size(); i += 3)
      a += std::fabs(
               Vector2::Cross(v[t[i + 1]].xy() - v[t[i]].xy(), v[t[i + 2]].xy() - v[t[i]].xy())) /
           2;
    return a;
  }
};

TEST_F(GeometryTest, TheMeshIsTheColliderOutlineFilled) {
  engine::Application::SetDataPath(std::string(QT_TEST_FIXTURES) + "/world");
  engine::SceneManager::CreateEmptyScene("geometry");
  // The shape stands away from the origin on purpose: the vertices expected below hold the offset
  // but not (3, 4), so a mesh built in world space would fail.
  engine::GameObject* solid = engine::Instantiate(
      engine::AssetDatabase::LoadTemplate("templates/solid.json"), {3, 4, 0}, {});
  auto* collider = solid->GetComponent<engine::PolygonCollider2D>();
  auto* filter = solid->GetComponent<engine::MeshFilter>();
  auto* renderer = solid->GetComponent<engine::MeshRenderer>();
  engine::Mesh* mesh = filter->sharedMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->name(), "geometry");

  const auto& path = collider->GetPath(0);
  ASSERT_EQ(mesh->vertexCount(), path.size());
  // Vertex i must be corner i, because the triangle indices compared next refer to the corners by
  // their place in the path.
  for (size_t i = 0; i < path.size(); ++i)
    EXPECT_EQ(mesh->vertices()[i], Vector3(path[i].x + 0.5f, path[i].y - 1, 0));  // with the offset
  EXPECT_EQ(mesh->triangles(), game::TriangulationHelper::Triangulate2D(path));
  EXPECT_DOUBLE_EQ(TriangleArea(*mesh), Area(path));

  ASSERT_NE(renderer->sharedMaterial(), nullptr);
  EXPECT_EQ(renderer->sharedMaterial()->color(), engine::Color(0.2f, 0.3f, 0.4f, 1));
  EXPECT_EQ(renderer->sortingOrder(), 7);

  // The handle is taken while the mesh still lives. The raw pointer could not be tested after the
  // destruction, and DestroyImmediate makes the result visible on the next line.
  engine::Handle<engine::Mesh> made(mesh);
  engine::Object::DestroyImmediate(solid);
  EXPECT_FALSE(made) << "the mesh goes with its shape";
}

// Copies of one template triangulate its outline once; a copy whose outline or offset differ
// from the kept fill's must get its own, and the kept fill must not leak into the template's
// earlier copies.
TEST_F(GeometryTest, CopiesFillTheOutlineTheyHaveNotTheKeptOne) {
  engine::Application::SetDataPath(std::string(QT_TEST_FIXTURES) + "/world");
  engine::SceneManager::CreateEmptyScene("geometry");
  const engine::GameObject* original = engine::AssetDatabase::LoadTemplate("templates/solid.json");
  auto meshOf = [](engine::GameObject* go) {
    return go->GetComponent<engine::MeshFilter>()->sharedMesh();
  };
  // A failed ASSERT_EQ leaves only this lambda: it keeps the loop from reading past the shorter
  // list, and the test itself goes on.
  auto expectFilled = [](const engine::Mesh& mesh, const std::vector<Vector2>& path,
                         Vector2 offset) {
    ASSERT_EQ(mesh.vertexCount(), path.size());
    for (size_t i = 0; i < path.size(); ++i)
      EXPECT_EQ(mesh.vertices()[i], Vector3(path[i].x + offset.x, path[i].y + offset.y, 0));
    EXPECT_EQ(mesh.triangles(), game::TriangulationHelper::Triangulate2D(path));
  };
  engine::GameObject* first = engine::Instantiate(original, {0, 0, 0}, {});
  engine::GameObject* second = engine::Instantiate(original, {9, 0, 0}, {});
  // Held by value, so it still has the template's outline for the last check.
  const auto path = first->GetComponent<engine::PolygonCollider2D>()->GetPath(0);
  expectFilled(*meshOf(second), path, {0.5f, -1});

  // A copy of a copy whose outline changed before it woke: the template's fill must not do.
  const std::vector<Vector2> wedge = {{0, 0}, {3, 0}, {3, 1}, {2, 2}, {1, 1}, {0, 2}};
  // Copies of an inactive object start inactive too, so third and fourth wake only at their
  // SetActive(true), with the changed collider already in place.
  second->SetActive(false);
  auto* collider = second->GetComponent<engine::PolygonCollider2D>();
  collider->SetPath(0, wedge);
  engine::GameObject* third = engine::Instantiate(second, {0, 9, 0}, {});
  third->SetActive(true);
  expectFilled(*meshOf(third), wedge, {0.5f, -1});
  // Only the offset changes this time. A kept fill matched by outline alone would put fourth's
  // vertices at (0.5, -1) instead of (2, 2).
  collider->SetOffset({2, 2});
  engine::GameObject* fourth = engine::Instantiate(second, {9, 9, 0}, {});
  fourth->SetActive(true);
  expectFilled(*meshOf(fourth), wedge, {2, 2});
  expectFilled(*meshOf(first), path, {0.5f, -1});
}

TEST_F(GeometryTest, EveryShippedChamberIsDrawnExactlyWhereItIsSolid) {
  engine::Application::SetDataPath(QT_ASSETS_DIR);
  engine::SceneManager::CreateEmptyScene("chambers");
  int shapes = 0;
  for (const auto& e :
       std::filesystem::directory_iterator(std::string(QT_ASSETS_DIR) + "/chambers")) {
    if (e.path().extension() != ".json") continue;
    // Templates are loaded by a path relative to the data path, while the iterator yields full
    // paths.
    std::string rel = "chambers/" + e.path().filename().string();
    engine::GameObject* copy =
        engine::Instantiate(engine::AssetDatabase::LoadTemplate(rel), {}, {});
    std::vector<game::Geometry*> solids;
    copy->GetComponentsInChildren<game::Geometry>(solids);
    for (game::Geometry* g : solids) {
      const auto& outline = g->GetComponent<engine::PolygonCollider2D>()->GetPath(0);
      const engine::Mesh* mesh = g->GetComponent<engine::MeshFilter>()->sharedMesh();
      ASSERT_NE(mesh, nullptr) << rel;
      EXPECT_NEAR(TriangleArea(*mesh), Area(outline), 1e-6)
          << rel << " " << g->gameObject()->name();
      // A simple outline of n corners splits into n - 2 triangles, so 10 corners need 24 indices.
      // A triangulation that stopped early would come up short here.
      EXPECT_EQ(mesh->triangles().size(), 3 * (outline.size() - 2)) << rel;
      ++shapes;
    }
  }
  // Without this count the test would pass with nothing checked if the folder held no chambers or
  // the chambers no solids.
  EXPECT_GT(shapes, 30);
}

}  // namespace
