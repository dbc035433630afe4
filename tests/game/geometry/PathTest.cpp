/*
 * Checks how a path turns its nodes into points, places them in the world, edits its node list and
 * passes through JSON. The static CurvePoint is first held to hand-worked cubic values, and later
 * tests then use it as the reference for sampled and inserted points. Most behaviour is tested on
 * a bare Path on the stack; only the world placement test needs the fixture's scene, since it
 * reads a transform. The default path, a closed four-node circle at 30 samples a segment, serves
 * as ready input in several tests.
 */
#include "game/geometry/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/JsonUtility.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"

namespace game {
namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using Type = Path::Node::Type;

// The tolerance is absolute and applies to each component. World-space callers pass 1e-4, since
// rotating and moving a point adds rounding.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// With zero handles the curve between two such nodes is a straight line, which is why overstepping
// can leave out the samples between them.
Path::Node VectorNode(Vector3 p) {
  Path::Node n(p, {0, 0, 0}, {0, 0, 0});
  n.TangentType = Type::Vector;
  return n;
}

class PathTest : public ::testing::Test {
 protected:
  // The scene is made last, because UnloadAll would take it away again.
  void SetUp() override {
    engine::SceneManager::UnloadAll();
    engine::Lifecycle::ResetAll();
    scene = engine::SceneManager::CreateEmptyScene("path");
  }
  void TearDown() override {
    engine::SceneManager::UnloadAll();
    engine::Lifecycle::ResetAll();
  }
  // Belongs to the SceneManager and is not valid after TearDown has unloaded the scenes.
  engine::Scene* scene = nullptr;
};

TEST_F(PathTest, DefaultPathIsAClockwiseUnitCircle) {
  Path path;
  const std::vector<Vector3> pts = path.CurvePoints(false, false, false);
  ASSERT_EQ(pts.size(), 120u);
  EXPECT_EQ(pts[0], Vector3(0, 1, 0));
  // Each node once, at the start of its segment.
  for (int i = 0; i < 4; ++i) ExpectNear(pts[30 * i], path.Nodes[i].Position);
  // Twice the signed area, summed in double to keep rounding small; with y up, a clockwise outline
  // comes out negative.
  double twiceArea = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vector3 a = pts[i], b = pts[(i + 1) % pts.size()];
    twiceArea += double(a.x) * b.y - double(b.x) * a.y;
    // The slack is needed because a cubic only approximates a quarter circle.
    EXPECT_NEAR(a.Magnitude(), 1.0f, 0.01f) << i;
  }
  EXPECT_LT(twiceArea, 0);  // clockwise
  EXPECT_NEAR(-twiceArea / 2, 3.14159, 0.02);

  // The last argument asks for a closed line to display: the first point is repeated at the end,
  // making 120 into 121.
  const std::vector<Vector3> shown = path.CurvePoints(false, false, true);
  ASSERT_EQ(shown.size(), 121u);
  EXPECT_EQ(shown.back(), shown.front());
}

TEST_F(PathTest, CurvePointIsTheCubicThroughTheHandles) {
  // The handle is added to the start node but subtracted from the end node: P1 = (0,0) + (1,0) and
  // P2 = (4,2) - (0,1) = (4,1). At t = 0.5 this gives (2.375, 0.625).
  const Path::Node a({0, 0, 0}, {1, 0, 0}, {1, 0, 0});
  const Path::Node b({4, 2, 0}, {0, 1, 0}, {0, 1, 0});
  EXPECT_EQ(Path::CurvePoint(a, b, 0, {1, 1, 1}), Vector3(0, 0, 0));
  ExpectNear(Path::CurvePoint(a, b, 1, {1, 1, 1}), {4, 2, 0});
  // Bernstein form at t = 0.5 with P1 = (1, 0), P2 = (4, 1).
  ExpectNear(Path::CurvePoint(a, b, 0.5f, {1, 1, 1}),
             {(3 * 1 + 3 * 4 + 4) / 8.0f, (3 * 1 + 2) / 8.0f, 0});
  // The scale is applied per component: (4 * 2, 2 * -1) = (8, -2).
  ExpectNear(Path::CurvePoint(a, b, 1, {2, -1, 5}), {8, -2, 0});
}

TEST_F(PathTest, SampleCounts) {
  struct Case {
    const char* name;
    std::vector<Path::Node> nodes;
    bool closed;
    int resolution;
    bool overstep;
    bool display;
    size_t expected;
  };
  const Path::Node c0({0, 0, 0}, {0, 1, 0}, {0, 1, 0});
  const Path::Node c1({2, 0, 0}, {0, -1, 0}, {0, -1, 0});
  const Path::Node v0 = VectorNode({0, 0, 0}), v1 = VectorNode({1, 0, 0}),
                   v2 = VectorNode({1, 1, 0}), v3 = VectorNode({0, 1, 0});
  // Between two or more nodes, a sampled segment adds its resolution in points and an overstepped
  // vector segment adds one. An open path also has its end point, as does a closed one that is
  // shown. So the mixed closed row gives 1 + 1 + 10 + 10 = 22. The lone-node, empty and
  // zero-resolution rows fall outside this sum and are pinned separately.
  const std::vector<Case> cases = {
      {"open, two nodes, resolution 2", {c0, c1}, false, 2, false, false, 3},
      {"two vector nodes overstepped", {v0, v1}, false, 30, true, false, 2},
      {"three vector nodes overstepped", {v0, v1, v2}, false, 30, true, false, 3},
      {"vector nodes sampled when not overstepping", {v0, v1}, false, 30, false, false, 31},
      {"closed vector square", {v0, v1, v2, v3}, true, 30, true, false, 4},
      {"closed vector square shown", {v0, v1, v2, v3}, true, 30, true, true, 5},
      {"vector run then curve, closed", {v0, v1, v2, c1}, true, 10, true, false, 3 + 10 + 10 - 1},
      {"closed, one node", {c0}, true, 8, false, false, 7},
      {"open, one node", {c0}, false, 8, false, false, 0},
      {"no nodes", {}, true, 8, false, false, 0},
      {"resolution 0", {c0, c1}, true, 0, false, true, 1},
  };
  for (const Case& c : cases) {
    Path path;
    path.Nodes = c.nodes;
    path.Closed = c.closed;
    path.Resolution = c.resolution;
    const std::vector<Vector3> pts = path.CurvePoints(false, c.overstep, c.display);
    EXPECT_EQ(pts.size(), c.expected) << c.name;
    // Coincident points or a resolution of 0 must not let a NaN or infinity into the list.
    for (const Vector3& p : pts) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.name;
    EXPECT_EQ(path.CurvePoints2D(false, c.overstep, c.display).size(), c.expected) << c.name;
  }
}

TEST_F(PathTest, OpenSegmentSamplesAtEvenFractions) {
  Path path;
  path.Nodes = {Path::Node({0, 0, 0}, {0, 1, 0}, {0, 1, 0}),
                Path::Node({2, 0, 0}, {0, -1, 0}, {0, -1, 0})};
  path.Closed = false;
  path.Resolution = 2;
  const std::vector<Vector3> pts = path.CurvePoints(false, false, false);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[0], path.Nodes[0].Position);
  // Resolution 2 puts the samples at t = 0, 0.5 and 1, so the middle one can be compared exactly.
  EXPECT_EQ(pts[1], Path::CurvePoint(path.Nodes[0], path.Nodes[1], 0.5f, {1, 1, 1}));
  ExpectNear(pts[2], path.Nodes[1].Position);
}

TEST_F(PathTest, WorldPlacementUsesWorldPoseAndOwnLocalScale) {
  engine::GameObject* parentObject = scene->CreateGameObject("parent");
  parentObject->transform()->SetLocalScale({3, 3, 3});  // must not reach the points
  parentObject->transform()->SetLocalPosition({1, 1, 0});
  engine::GameObject* go = scene->CreateGameObject("water", parentObject->transform());
  go->transform()->SetLocalPosition({1, 0, 0});
  go->transform()->SetLocalRotation(Quaternion::RollDeg(90));
  go->transform()->SetLocalScale({2, 1, 1});
  Path* path = go->AddComponent<Path>();

  const Vector3 origin = go->transform()->position();
  const Quaternion rotation = go->transform()->rotation();
  // The order matters: scale along the object's own axes, then rotate, then move. A point at (1,
  // 0, 0) must land 2 units from the origin, not 6 as it would with the parent's scale of 3.
  auto place = [&](Vector3 p) { return origin + rotation * Vector3::Scale(p, {2, 1, 1}); };

  const std::vector<Vector3> local = path->CurvePoints(false, false, false);
  const std::vector<Vector3> world = path->CurvePoints(true, false, false);
  const std::vector<Vector2> world2D = path->CurvePoints2D(true, false, false);
  ASSERT_EQ(world.size(), local.size());
  ASSERT_EQ(world2D.size(), local.size());
  for (size_t i = 0; i < local.size(); ++i) {
    ExpectNear(world[i], place(local[i]), 1e-4f);
    EXPECT_EQ(world2D[i], Vector2(world[i].x, world[i].y));
  }
  ExpectNear(path->NodePoint(1, true), place({1, 0, 0}), 1e-4f);
  ExpectNear(path->NodePoint(1, false), {1, 0, 0});
  const std::vector<Vector3> nodes = path->NodePoints(true);
  ASSERT_EQ(nodes.size(), 4u);
  ExpectNear(nodes[2], place({0, -1, 0}), 1e-4f);
  // An index past the four nodes gives plain zero even in world space, not the object's own
  // position.
  EXPECT_EQ(path->NodePoint(9, true), Vector3(0, 0, 0));

  // The list starts longer than the 120 points and full of other values, so the call must both
  // overwrite and shrink it.
  std::vector<Vector2> reused(500, Vector2{9, 9});
  path->CurvePoints2D(true, false, false, reused);
  EXPECT_EQ(reused, world2D);
}

TEST_F(PathTest, AddAndRemove) {
  Path path;
  path.Nodes = {Path::Node({0, 0, 0}, {0, 1, 0}, {0, 1, 0}),
                Path::Node({2, 0, 0}, {0, -1, 0}, {0, -1, 0})};
  const std::vector<Path::Node> two = path.Nodes;
  // With only two nodes left, Remove does nothing.
  path.Remove(path.Nodes[0]);
  EXPECT_EQ(path.Nodes, two);

  // The new node lands at (1, 0.75), halfway along the curve.
  path.Add(0, 0.5f);  // inner segment: after node 0, on the curve, no handles
  ASSERT_EQ(path.Nodes.size(), 3u);
  EXPECT_EQ(path.Nodes[1].Position, Path::CurvePoint(two[0], two[1], 0.5f, {1, 1, 1}));
  EXPECT_EQ(path.Nodes[1].TangentA, Vector3(0, 0, 0));
  EXPECT_EQ(path.Nodes[2], two[1]);

  // With three nodes, segment 2 runs from the last node back to the first. At t = 0.25 the point
  // is (1.6875, -0.5625), and TangentA is that position negated.
  path.Add(2, 0.25f);  // closing segment: at the front
  ASSERT_EQ(path.Nodes.size(), 4u);
  const Vector3 front = Path::CurvePoint(two[1], two[0], 0.25f, {1, 1, 1});
  EXPECT_EQ(path.Nodes[0].Position, front);
  EXPECT_EQ(path.Nodes[0].TangentA, -front);
  EXPECT_EQ(path.Nodes[0].TangentB, Vector3(0, 0, 0));
  // There is no segment 7, so the call leaves the nodes alone.
  path.Add(7, 0.5f);
  EXPECT_EQ(path.Nodes.size(), 4u);

  // Copied first, because the removal moves the following node into slot 2.
  const Path::Node removed = path.Nodes[2];
  path.Remove(path.Nodes[2]);
  ASSERT_EQ(path.Nodes.size(), 3u);
  EXPECT_NE(path.Nodes[2], removed);
  const Path::Node copyOfFirst = path.Nodes[0];
  path.Remove(copyOfFirst);  // a copy is matched by value
  EXPECT_EQ(path.Nodes.size(), 2u);
}

// Closed and Resolution are set away from their defaults of true and 30, so a field lost on the
// way would show in the freshly built path.
TEST_F(PathTest, FieldsSurviveAJsonRoundTrip) {
  Path path;
  path.Nodes[1].TangentType = Type::Vector;
  path.Closed = false;
  path.Resolution = 12;
  path.NodesBackup = {VectorNode({5, 6, 7})};
  const std::string text = engine::JsonUtility::ToJson(path);
  Path read;
  // The target already holds the four default nodes; reading must replace them, not append to
  // them.
  ASSERT_TRUE(engine::JsonUtility::FromJsonOverwrite(text, read));
  EXPECT_EQ(read.Nodes, path.Nodes);
  EXPECT_EQ(read.NodesBackup, path.NodesBackup);
  EXPECT_FALSE(read.Closed);
  EXPECT_EQ(read.Resolution, 12);
}

}  // namespace
}  // namespace game
