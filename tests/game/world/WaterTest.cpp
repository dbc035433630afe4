/*
 * Drives the pool fixtures through frames and world turns, and checks the waving outline, the mesh
 * and trigger built from it, the colours and the submerging of bipeds. The path nodes are the
 * shared state: a turn seen by the camera starts a two-second settling time, the wave tilts the
 * node handles while it lasts, and mesh and collider are built from the path. Mesh versions serve
 * as the sign of a rebuild, so tests compare them before and after. Visibility is settled during a
 * frame, which is why frames run between switching the camera and turning the world.
 */
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/bipeds/Submergable.h"
#include "game/generation/MyLevelManager.h"
#include "game/geometry/Path.h"
#include "game/world/Water.h"
#include "game/world/WaterWhite.h"
#include "tests/game/world/HazardTestSupport.h"

using game::Path;
using game::WaterBody;
using hazardtest::Vector2;
using hazardtest::Vector3;

namespace {

// Length of a wave node's handle along the outline, about 0.6366; the wave changes only the part
// across it.
constexpr float TWO_OVER_PI = 2.0f / 3.1415927f;

class WaterTest : public hazardtest::HazardTest {
 protected:
  /// The fixture pool (4 by 2, three waving surface nodes), on the floor unless told otherwise.
  WaterBody* PlacePool(Vector3 at = {5, 0.5f, 0}, const char* kind = "water") {
    return Place(kind, at)->GetComponent<WaterBody>();
  }
  engine::Camera* SceneCamera() { return engine::Lifecycle::FindObjectOfType<engine::Camera>(); }
  // Reads only the first handle of a node; the waving test checks separately that the second one
  // equals it.
  static Vector3 Handle(WaterBody* w, int node) {
    return w->GetPath()->Nodes[static_cast<size_t>(node)].TangentA;
  }
};

// Each normal is the tangent turned a quarter clockwise, (x, y) to (y, -x): the circle's node 1
// runs along (0, -1), so its normal is (-1, 0).
TEST_F(WaterTest, WaveNodesAreTheAutoNodesWithTheirNeighboursDirection) {
  struct Node {
    int pathNode;
    Vector3 tangent, normal;
    float weight;
  };
  struct Case {
    const char* what;
    bool defaultPath;
    std::vector<Node> nodes;
  };
  const Case cases[] = {
      {"the pool: only its three surface nodes wave",
       false,
       {{2, {1, 0, 0}, {0, -1, 0}, TWO_OVER_PI},
        {3, {1, 0, 0}, {0, -1, 0}, TWO_OVER_PI},
        {4, {1, 0, 0}, {0, -1, 0}, TWO_OVER_PI}}},
      {"the default circle: every node, the last one wrapping to the first",
       true,
       {{0, {1, 0, 0}, {0, -1, 0}, TWO_OVER_PI},
        {1, {0, -1, 0}, {-1, 0, 0}, TWO_OVER_PI},
        {2, {-1, 0, 0}, {0, 1, 0}, TWO_OVER_PI},
        {3, {0, 1, 0}, {1, 0, 0}, TWO_OVER_PI}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaterBody* w = PlacePool();
    if (c.defaultPath) {
      // The list of wave nodes is derived from the path, so it has to be built again once the
      // nodes are replaced.
      w->GetPath()->Nodes = Path().Nodes;
      w->PopulatWaveNodes();
    }
    ASSERT_EQ(w->WaveNodes().size(), c.nodes.size());
    for (size_t i = 0; i < c.nodes.size(); ++i) {
      const auto& got = w->WaveNodes()[i];
      EXPECT_EQ(got.pathNode, c.nodes[i].pathNode);
      EXPECT_NEAR((got.tangent - c.nodes[i].tangent).Magnitude(), 0, 1e-5f) << i;
      EXPECT_NEAR((got.normal - c.nodes[i].normal).Magnitude(), 0, 1e-5f) << i;
      EXPECT_NEAR(got.tangentWeight, c.nodes[i].weight, 1e-5f) << i;
    }
  }
}

TEST_F(WaterTest, AVisibleTurnSetsTheSurfaceWavingUntilItSettles) {
  WaterBody* w = PlacePool();
  engine::Mesh* mesh = w->GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->name(), "Pool(Clone)_water");
  EXPECT_GT(mesh->triangles().size(), 0u);
  Frames(3);
  ASSERT_TRUE(w->Visible());
  // Taken after the pool was seen but before any turn, so a later rise of the version can only
  // come from the waving.
  const uint64_t calm = mesh->version();
  EXPECT_LE(w->SettleScale(), 0.0f);

  sandbox->RotateWorld(1);
  EXPECT_NEAR(w->SettledTime(), engine::Time::time() + 2, 1e-4f);
  const float turnedAt = engine::Time::time();
  Frames(20);
  // Every wave node's handles: the shared sine across the outline plus the weight along it.
  const float progress = 1 - (w->SettledTime() - engine::Time::time()) / 2;
  // The scale is the remaining time over 2 s: 20 frames after the turn about 1.67 s are left,
  // which gives about 0.83.
  EXPECT_NEAR(w->SettleScale(), 1 - progress, 1e-4f);
  const float s = std::sin(engine::Time::timeSinceLevelLoad() * 6) * 0.4f * w->SettleScale();
  for (int node : {2, 3, 4}) {
    EXPECT_NEAR(Handle(w, node).x, TWO_OVER_PI, 1e-5f) << node;
    // The surface normal is (0, -1, 0), so a positive wave value s moves the handle down by s.
    EXPECT_NEAR(Handle(w, node).y, -s, 1e-5f) << node;
    EXPECT_EQ(w->GetPath()->Nodes[static_cast<size_t>(node)].TangentB, Handle(w, node));
  }
  EXPECT_EQ(Handle(w, 1), Vector3(0, 0, 0)) << "a Vector node never waves";
  EXPECT_GT(mesh->version(), calm);

  // Two seconds after the turn the curve reaches 0: the handles freeze at their last tilt and
  // nothing is rebuilt any more.
  RunUntil(turnedAt + 2.05f);
  EXPECT_LE(w->SettleScale(), 0.0f);
  const Vector3 frozen = Handle(w, 3);
  const uint64_t settled = mesh->version();
  Frames(30);
  EXPECT_EQ(Handle(w, 3), frozen);
  EXPECT_EQ(mesh->version(), settled);
}

TEST_F(WaterTest, ATurnOutOfSightLeavesTheWaterCalm) {
  WaterBody* w = PlacePool();
  Frames(2);
  // The order matters: the frame without a camera marks the pool unseen before the turn comes, and
  // the camera returns only afterwards. The 30 frames that follow are half a second, well inside
  // the 2 s a seen turn would wave.
  SceneCamera()->SetEnabled(false);
  Frame();
  ASSERT_FALSE(w->Visible());
  const uint64_t calm = w->GetMesh()->version();
  sandbox->RotateWorld(-1);
  SceneCamera()->SetEnabled(true);
  Frames(30);
  EXPECT_TRUE(w->Visible());
  EXPECT_LE(w->SettleScale(), 0.0f);
  EXPECT_EQ(w->GetMesh()->version(), calm);
}

TEST_F(WaterTest, WithoutAutoNodesTheSurfaceStaysStillButTheMeshFollowsThePath) {
  WaterBody* w = PlacePool({5, 0.5f, 0}, "still_water");
  EXPECT_TRUE(w->WaveNodes().empty());
  Frames(2);
  sandbox->RotateWorld(1);
  const uint64_t before = w->GetMesh()->version();
  const Vector3 handle = Handle(w, 3);
  Frames(5);
  EXPECT_EQ(Handle(w, 3), handle);
  // At least one rebuild for each of the five frames, although no handle moved.
  EXPECT_GE(w->GetMesh()->version(), before + 5);
}

// Raising the resolution yields more outline points at the next rebuild. The mesh keeps its first
// vertex count, while the collider takes the full new outline.
TEST_F(WaterTest, AMeshKeepsItsShapeWhenThePathGainsPointsButTheTriggerFollows) {
  WaterBody* w = PlacePool();
  auto* collider = w->GetComponent<engine::PolygonCollider2D>();
  const size_t points = w->GetMesh()->vertexCount();
  EXPECT_EQ(collider->GetPath(0).size(), points);
  Frames(2);
  w->GetPath()->Resolution = 8;
  sandbox->RotateWorld(1);
  Frames(2);
  EXPECT_EQ(w->GetMesh()->vertexCount(), points);
  EXPECT_GT(collider->GetPath(0).size(), points);
  EXPECT_EQ(collider->GetPath(0).size(), w->GetPathPoints().size());
}

TEST_F(WaterTest, WaterTakesTheThemesColourAndWhiteWaterKeepsItsOwn) {
  engine::GameObject* levels = scene->CreateGameObject("LevelManager");
  auto* manager = levels->AddComponent<game::MyLevelManager>();
  const engine::Color themes[] = {{0.1f, 0.2f, 0.3f, 0.7f}, {0.6f, 0.1f, 0.2f, 0.7f}};
  for (const engine::Color& theme : themes) {
    // The theme has to be set before the pool is placed; the second round places new pools and
    // shows that the colour is not fixed by the first theme.
    manager->color_water_color = theme;
    WaterBody* water = PlacePool({-5, 0.5f, 0});
    WaterBody* white = PlacePool({5, 0.5f, 0}, "water_white");
    auto colour = [](WaterBody* w) {
      return w->GetComponent<engine::MeshRenderer>()->sharedMaterial()->color();
    };
    EXPECT_EQ(colour(water), theme);
    EXPECT_EQ(colour(white), engine::Color(0.9f, 0.95f, 1, 0.8f));
    EXPECT_EQ(water->gameObject()->layer(), game::Globals::WATER_LAYER);
    EXPECT_TRUE(water->GetComponent<engine::PolygonCollider2D>()->isTrigger());
  }
}

TEST_F(WaterTest, ABipedInTheWaterIsSubmergedUntilItLeaves) {
  PlacePool({5, 0.5f, 0});
  Frames(2);
  // Spawned above the pool so that it falls in; the loop below gives it up to 120 frames, two
  // seconds.
  game::Biped* biped = SpawnWithPlayer({5, 4, 0});
  ASSERT_NE(biped, nullptr);
  auto* sub = biped->GetComponent<game::Submergable>();
  for (int i = 0; i < 120 && !sub->Submerged(); ++i) Frame();
  ASSERT_TRUE(sub->Submerged());
  EXPECT_TRUE(biped->Submerged());
  auto splashes = [&] {
    int n = 0;
    for (const std::string& e : Children("Effects")) n += e == "EffectSplash(Clone)";
    return n;
  };
  EXPECT_EQ(splashes(), 1) << "one splash on the way in";

  // Resting on the pool's floor while the water sloshes: the moving outline never lets it out.
  Frames(30);
  // Two opposite turns start the sloshing, and the 90 frames checked below, 1.5 s, lie within its
  // settling time.
  sandbox->RotateWorld(1);
  sandbox->RotateWorld(-1);
  const float splashTime = sub->NextEffectTime();
  for (int i = 0; i < 90; ++i) {
    Frame();
    ASSERT_TRUE(sub->Submerged()) << i;
  }
  // An exit and re-entry would be a new chance for a splash; the unchanged time shows that no
  // further effect was made.
  EXPECT_EQ(sub->NextEffectTime(), splashTime);

  biped->transform()->SetPosition({-5, 0, 0});
  Frames(3);
  EXPECT_FALSE(sub->Submerged());
}

// Submersion is a single state, not a count of bodies: the first exit ends it even though the
// biped still stands in the other pool. The pools are 4 wide at x = 4 and 6, so they cover 2 to 6
// and 4 to 8, and x = 5 lies in both.
TEST_F(WaterTest, LeavingOneOfTwoOverlappingBodiesEndsTheSubmersion) {
  PlacePool({4, 0.5f, 0});
  PlacePool({6, 0.5f, 0});
  Frames(2);
  game::Biped* biped = SpawnWithPlayer({5, 0.2f, 0});
  auto* sub = biped->GetComponent<game::Submergable>();
  Frames(3);
  ASSERT_TRUE(sub->Submerged());
  // Into the part only the left pool covers: the right one reports the exit.
  biped->transform()->SetPosition({2.6f, 0, 0});
  Frames(3);
  EXPECT_FALSE(sub->Submerged());
}

}  // namespace
