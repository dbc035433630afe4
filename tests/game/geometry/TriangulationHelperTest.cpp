#include "game/geometry/TriangulationHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "game/geometry/Path.h"
#include "game/geometry/TriangulationMonotone.h"

namespace game {
namespace {

using engine::Vector2;
using Points = std::vector<Vector2>;

Points Reversed(Points p) {
  std::reverse(p.begin(), p.end());
  return p;
}

struct KnownCase {
  const char* name;
  Points points;
  std::vector<int> expected;
};

TEST(TriangulationHelperTest, KnownOutlines) {
  const std::vector<KnownCase> cases = {
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}, {1, 0, 2}},
      {"square ccw", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {3, 2, 1, 1, 0, 3}},
      {"square cw", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {0, 1, 2, 2, 3, 0}},
      {"repeated point stops early", {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}}, {4, 0, 1}},
      {"self-crossing stops early", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, {3, 2, 1}},
      {"no points", {}, {}},
      {"two points", {{0, 0}, {1, 0}}, {}},
  };
  for (const KnownCase& c : cases) {
    EXPECT_EQ(TriangulationHelper::Triangulate2D(c.points), c.expected) << c.name;
    EXPECT_EQ(TriangulationHelper::Triangulate2DReference(c.points), c.expected) << c.name;
  }
}

// Sum of the triangles' areas, each taken as listed (clockwise with y up gives negative).
double ListedArea(const Points& p, const std::vector<int>& tri) {
  double sum = 0;
  for (size_t i = 0; i + 2 < tri.size(); i += 3) {
    const Vector2 a = p[tri[i]], b = p[tri[i + 1]], c = p[tri[i + 2]];
    sum += 0.5 *
           ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
  }
  return sum;
}

TEST(TriangulationHelperTest, CollinearCornersAreNeverEars) {
  // An L-shaped room with straight runs of several points on its long walls, both windings.
  const Points room = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1},
                       {1, 1}, {1, 2}, {1, 3}, {0, 3}, {0, 2}};
  for (const Points& pts : {room, Reversed(room)}) {
    const std::vector<int> tri = TriangulationHelper::Triangulate2D(pts);
    ASSERT_EQ(tri.size(), 3 * (pts.size() - 2));
    for (size_t i = 0; i < tri.size(); i += 3) {
      const Points one = {pts[tri[i]], pts[tri[i + 1]], pts[tri[i + 2]]};
      EXPECT_LT(ListedArea(one, {0, 1, 2}), 0) << "triangle " << i / 3 << " is not clockwise";
    }
    EXPECT_NEAR(ListedArea(pts, tri), -5.0, 1e-9);  // the whole room, 3 + 2 square units
    EXPECT_EQ(TriangulationHelper::Triangulate2DReference(pts), tri);
  }
}

TEST(TriangulationHelperTest, AreaSnipAndInsideTriangle) {
  TriangulationHelper::Triangulate2D(Points{{0, 0}, {2, 0}, {2, 2}, {0, 2}});
  EXPECT_FLOAT_EQ(TriangulationHelper::Area(), 4.0f);
  TriangulationHelper::Triangulate2D(Points{{0, 2}, {2, 2}, {2, 0}, {0, 0}});
  EXPECT_FLOAT_EQ(TriangulationHelper::Area(), -4.0f);

  struct Case {
    Vector2 p;
    bool inside;
  };
  const Vector2 A{0, 0}, B{4, 0}, C{0, 4};
  const Case cases[] = {{{1, 1}, true},  {{2, 0}, true},   {{0, 0}, true},       {{2, 2}, true},
                        {{3, 3}, false}, {{-1, 1}, false}, {{1, -0.001f}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(TriangulationHelper::InsideTriangle(A, B, C, c.p), c.inside) << c.p.x << "," << c.p.y;

  // A dart: the corner at 1 is convex but point 3 lies inside its triangle; 3 is reflex.
  TriangulationHelper::Triangulate2D(Points{{0, 0}, {4, 0}, {4, 4}, {2, 1}});
  const std::vector<int> V = {0, 1, 2, 3};
  EXPECT_FALSE(TriangulationHelper::Snip(0, 1, 2, 4, V));
  EXPECT_FALSE(TriangulationHelper::Snip(2, 3, 0, 4, V));
  EXPECT_TRUE(TriangulationHelper::Snip(3, 0, 1, 4, V));
}

// ---------------------------------------------------------------------------------------------
// The plain scheme must return exactly the fixed lists, and ours too wherever it clips ears, on
// every kind of outline the game draws and on the awkward ones; monotone outlines must be
// tiled exactly.

Points StarRandomRadii(std::mt19937& rng, int n, bool jitterAngles) {
  std::uniform_real_distribution<float> radius(0.2f, 1.0f), unit(0.0f, 1.0f);
  std::vector<float> angles(n);
  for (int i = 0; i < n; ++i) angles[i] = (i + (jitterAngles ? unit(rng) * 0.9f : 0.0f)) / n;
  Points p;
  for (int i = 0; i < n; ++i) {
    const float a = angles[i] * 2.0f * 3.14159265f;
    const float r = radius(rng);
    p.push_back({r * std::cos(a) * 10.0f, r * std::sin(a) * 10.0f});
  }
  return p;
}

Points Wavy(std::mt19937& rng, int n) {
  std::uniform_real_distribution<float> amp(0.05f, 0.4f), phase(0.0f, 6.28f);
  std::uniform_int_distribution<int> waves(2, 12);
  const float a = amp(rng), ph = phase(rng);
  const int k = waves(rng);
  Points p;
  for (int i = 0; i < n; ++i) {
    const float t = 2.0f * 3.14159265f * i / n;
    const float r = 5.0f * (1.0f + a * std::sin(k * t + ph));
    p.push_back({r * std::cos(t) + 100.0f, r * std::sin(t) - 40.0f});
  }
  return p;
}

// A water body: a flat bottom, straight sides of many evenly spaced points and a wavy top.
Points WaterBody(std::mt19937& rng, int surface, int side) {
  std::uniform_real_distribution<float> amp(0.0f, 0.5f), phase(0.0f, 6.28f);
  const float a = amp(rng), ph = phase(rng), w = 12.0f, h = 4.0f;
  Points p;
  for (int i = 0; i <= side; ++i) p.push_back({0, h * i / side});
  for (int i = 1; i < surface; ++i) {
    const float x = w * i / surface;
    p.push_back({x, h + a * std::sin(x * 1.7f + ph)});
  }
  for (int i = side; i >= 0; --i) p.push_back({w, h * i / side});
  for (int i = surface - 1; i >= 1; --i) p.push_back({w * i / surface, 0});
  return p;
}

// Integer corners make many exact ties: points on borders, collinear runs, touching corners.
Points IntegerStar(std::mt19937& rng, int n) {
  std::uniform_int_distribution<int> radius(1, 6);
  Points p;
  for (int i = 0; i < n; ++i) {
    const float a = 2.0f * 3.14159265f * i / n;
    const int r = radius(rng);
    p.push_back({std::round(r * std::cos(a) * 2.0f), std::round(r * std::sin(a) * 2.0f)});
  }
  return p;
}

// Straight runs interpolated at an angle: the float corners are only nearly collinear.
Points RotatedRuns(std::mt19937& rng, int perSide) {
  std::uniform_real_distribution<float> angle(0.0f, 6.28f), len(1.0f, 50.0f);
  const float th = angle(rng), c = std::cos(th), s = std::sin(th);
  const float w = len(rng), h = len(rng);
  const Vector2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  Points p;
  for (int e = 0; e < 4; ++e) {
    const Vector2 a = corners[e], b = corners[(e + 1) % 4];
    for (int i = 0; i < perSide; ++i) {
      const float t = float(i) / perSide;
      const Vector2 q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      p.push_back({q.x * c - q.y * s + 3.3f, q.x * s + q.y * c - 7.1f});
    }
  }
  return p;
}

Points WithDuplicates(std::mt19937& rng, Points p) {
  std::uniform_int_distribution<size_t> at(0, p.size() - 1);
  const int copies = 1 + static_cast<int>(at(rng) % 3);
  for (int i = 0; i < copies; ++i) {
    const size_t k = at(rng);
    p.insert(p.begin() + k, p[k]);
  }
  return p;
}

Points RandomScatter(std::mt19937& rng, int n) {
  std::uniform_real_distribution<float> coord(-3.0f, 3.0f);
  Points p;
  for (int i = 0; i < n; ++i) p.push_back({coord(rng), coord(rng)});
  return p;
}

// ---------------------------------------------------------------------------------------------
// Chamber meshes, water surfaces and the level proofs depend on the exact triangle list, so
// both triangulators are held to this copy of the plain scheme as it stood when the lists were
// fixed. It keeps its own float expressions on purpose: a change to the shared tests in the
// library must show up here, not silently change both sides at once.

namespace frozen {

bool Inside(Vector2 A, Vector2 B, Vector2 C, Vector2 P) {
  const float ax = C.x - B.x, ay = C.y - B.y, bx = A.x - C.x, by = A.y - C.y;
  const float cx = B.x - A.x, cy = B.y - A.y;
  const float apx = P.x - A.x, apy = P.y - A.y;
  const float bpx = P.x - B.x, bpy = P.y - B.y;
  const float cpx = P.x - C.x, cpy = P.y - C.y;
  const float aCrossBp = ax * bpy - ay * bpx;
  const float cCrossAp = cx * apy - cy * apx;
  const float bCrossCp = bx * cpy - by * cpx;
  return aCrossBp >= 0.0f && bCrossCp >= 0.0f && cCrossAp >= 0.0f;
}

bool Snip(const Points& pts, int u, int v, int w, int n, const std::vector<int>& V) {
  const Vector2 A = pts[V[u]], B = pts[V[v]], C = pts[V[w]];
  if (((B.x - A.x) * (C.y - A.y)) - ((B.y - A.y) * (C.x - A.x)) < 1.401298e-45f) return false;
  for (int p = 0; p < n; ++p) {
    if (p == u || p == v || p == w) continue;
    if (Inside(A, B, C, pts[V[p]])) return false;
  }
  return true;
}

std::vector<int> Triangulate(const Points& pts) {
  std::vector<int> indices;
  const int n = static_cast<int>(pts.size());
  if (n < 3) return indices;
  float area = 0.0f;
  for (int p = n - 1, q = 0; q < n; p = q++) area += pts[p].x * pts[q].y - pts[q].x * pts[p].y;
  std::vector<int> V(n);
  for (int v = 0; v < n; ++v) V[v] = area * 0.5f > 0 ? v : (n - 1) - v;
  int nv = n;
  int count = 2 * nv;
  for (int v = nv - 1; nv > 2;) {
    if ((count--) <= 0) return indices;  // not simple: the triangles so far, as found
    int u = v;
    if (nv <= u) u = 0;
    v = u + 1;
    if (nv <= v) v = 0;
    int w = v + 1;
    if (nv <= w) w = 0;
    if (Snip(pts, u, v, w, nv, V)) {
      indices.insert(indices.end(), {V[u], V[v], V[w]});
      for (int s = v, t = v + 1; t < nv; s++, t++) V[s] = V[t];
      nv--;
      count = 2 * nv;
    }
  }
  std::reverse(indices.begin(), indices.end());
  return indices;
}

}  // namespace frozen

// A monotone outline's triangles come from the sweep, not from ear clipping: they need not be
// the ear clipping's, but they must tile the outline exactly. Every triangle clockwise and not
// flat, every outline edge used once in the outline's own (clockwise) direction and every other
// edge once each way: then the triangles cover each point as often as the outline winds around
// it, so with the areas summing to the outline's there is no gap and no overlap.
void ExpectTiling(const Points& pts, const std::vector<int>& tri, const std::string& what) {
  const int n = static_cast<int>(pts.size());
  ASSERT_EQ(tri.size(), static_cast<size_t>(3 * (n - 2))) << what;
  for (int i : tri) ASSERT_TRUE(i >= 0 && i < n) << what << ": index " << i;
  double outline = 0;
  for (int p = n - 1, q = 0; q < n; p = q++)
    outline += 0.5 * (double(pts[p].x) * pts[q].y - double(pts[q].x) * pts[p].y);
  const bool ccw = outline > 0;
  std::map<std::pair<int, int>, int> edges;  // directed edge -> uses
  double sum = 0;
  for (size_t i = 0; i < tri.size(); i += 3) {
    const double a = ListedArea(pts, {tri[i], tri[i + 1], tri[i + 2]});
    ASSERT_LT(a, 0) << what << ": triangle " << i / 3 << " is flat or counter-clockwise";
    sum += a;
    for (int k = 0; k < 3; ++k) ++edges[{tri[i + k], tri[i + (k + 1) % 3]}];
  }
  EXPECT_NEAR(sum, -std::fabs(outline), 1e-9 * std::fabs(outline)) << what;
  for (int p = 0; p < n; ++p) {
    const int q = (p + 1) % n;
    const std::pair<int, int> along = ccw ? std::pair{q, p} : std::pair{p, q};
    ASSERT_EQ(edges[along], 1) << what << ": outline edge " << p << "-" << q;
    ASSERT_EQ(edges.count({along.second, along.first}), 0u)
        << what << ": outline edge " << p << "-" << q << " used from outside";
    edges.erase(along);
  }
  for (const auto& [edge, uses] : edges) {
    ASSERT_EQ(uses, 1) << what << ": inner edge " << edge.first << "-" << edge.second;
    const auto back = edges.find({edge.second, edge.first});
    ASSERT_TRUE(back != edges.end() && back->second == 1)
        << what << ": inner edge " << edge.first << "-" << edge.second << " has one side";
  }
}

// Both triangulators on one outline: the plain scheme always gives the fixed list; ours gives
// it too where it clips ears, and the sweep's exact tiling where the outline takes the sweep.
// Answers whether the sweep accepts the outline (small ones still go to the ear clipping).
bool ExpectTheFixedListOrATiling(const Points& pts, const std::string& what) {
  const std::vector<int> fixed = frozen::Triangulate(pts);
  const std::string label = what + " with " + std::to_string(pts.size()) + " points";
  std::vector<int> swept = {7, 7, 7};  // a reused list must be cleared first
  const bool sweeps = TriangulateMonotone(pts, swept);
  if (sweeps) {
    ExpectTiling(pts, swept, label + " (sweep)");
  } else {
    EXPECT_TRUE(swept.empty()) << label << ": a refused outline leaves no triangles";
  }
  std::vector<int> fast = {7, 7, 7};
  TriangulationHelper::Triangulate2D(pts, fast);
  const bool taken =
      sweeps && pts.size() >= static_cast<size_t>(TriangulationHelper::SWEEP_MIN_POINTS);
  EXPECT_EQ(fast, taken ? swept : fixed) << label;
  EXPECT_EQ(TriangulationHelper::Triangulate2DReference(pts), fixed) << label << " (plain)";
  return sweeps;
}

TEST(TriangulationHelperTest, FixedListOrTilingOnRandomOutlines) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> small(3, 60), large(60, 450);
  for (int round = 0; round < 250; ++round) {
    const int n = round % 5 == 0 ? large(rng) : small(rng);
    const std::vector<std::pair<std::string, Points>> shapes = {
        {"star", StarRandomRadii(rng, n, false)},
        {"jittered star", StarRandomRadii(rng, n, true)},
        {"wavy", Wavy(rng, n + 20)},
        {"water", WaterBody(rng, 4 + n, 1 + n % 9)},
        {"integer star", IntegerStar(rng, n)},
        {"rotated runs", RotatedRuns(rng, 1 + n / 4)},
        {"star with duplicates", WithDuplicates(rng, StarRandomRadii(rng, n, true))},
        {"scatter", RandomScatter(rng, 3 + n % 50)},
    };
    for (const auto& [what, pts] : shapes) {
      ExpectTheFixedListOrATiling(pts, what);
      ExpectTheFixedListOrATiling(Reversed(pts), what + " reversed");
      if (HasFailure()) return;
    }
  }
}

TEST(TriangulationHelperTest, FixedListOrTilingAtExtremeScales) {
  std::mt19937 rng(7);
  for (float scale : {1e-30f, 1e-6f, 1e6f, 1e17f, 1e20f}) {
    for (int i = 0; i < 10; ++i) {
      Points p = StarRandomRadii(rng, 50 + 30 * i, true);
      for (Vector2& q : p) q = {q.x * scale + scale * 3.0f, q.y * scale};
      ExpectTheFixedListOrATiling(p, "star at scale " + std::to_string(scale));
    }
  }
  // A long thin sliver of nearly collinear float points far from the origin.
  Points sliver;
  for (int i = 0; i < 200; ++i) sliver.push_back({10000.0f + i * 0.1f, 5000.0f + i * 0.0333f});
  sliver.push_back({10010.0f, 5004.0f});
  ExpectTheFixedListOrATiling(sliver, "sliver");
  ExpectTheFixedListOrATiling(Reversed(sliver), "sliver reversed");
}

Points Turned(Points p) {
  for (Vector2& q : p) q = {q.y, q.x};
  return p;
}

// The benchmark's water outline: a sine top over a flat bottom, counter-clockwise.
Points WavyTop(int n, float amplitude = 1.0f) {
  const float waves = std::max(1.0f, n / 10.0f);
  Points p{{0, 0}, {20, 0}};
  for (int i = 0; i < n - 2; ++i) {
    const float x = 20.0f * (1.0f - static_cast<float>(i) / static_cast<float>(n - 3));
    p.push_back({x, 4.0f + amplitude * std::sin(2.0f * 3.14159265f * waves * x / 20.0f)});
  }
  return p;
}

// A comb's teeth along the top; zigzag teeth keep it monotone along x, upright ones do not.
Points Comb(int teeth, bool upright) {
  Points p{{0, 0}, {2.0f * teeth, 0}};
  for (int t = teeth - 1; t >= 0; --t) {
    const float x = 2.0f * t;
    if (upright) {
      p.insert(p.end(), {{x + 2, 3}, {x + 1.5f, 3}, {x + 1.5f, 1}, {x + 0.5f, 1}, {x + 0.5f, 3}});
    } else {
      p.insert(p.end(), {{x + 2, 1}, {x + 1, 3}});
    }
  }
  p.push_back({0, 1});
  return p;
}

// Which outlines the sweep takes, and that every one, taken or refused, ends up sound.
TEST(TriangulationHelperTest, MonotoneOutlinesTakeTheSweep) {
  Points backTurn = WavyTop(40);
  backTurn[20].x = backTurn[19].x + 0.1f;  // one top corner a little back past the one before
  Points crossing = WavyTop(40, 6.0f);     // the top dips through the bottom
  Points notFinite = WavyTop(40);
  notFinite[7].y = std::nanf("");
  // A water body as a path samples it: many points on the flat bottom and the straight sides,
  // and a flat stretch of the surface between two waves.
  Points runs;
  for (int i = 0; i <= 6; ++i) runs.push_back({12.0f - 2.0f * i, 0});
  for (int i = 1; i <= 4; ++i) runs.push_back({0, float(i)});
  for (int i = 1; i < 24; ++i) {
    const float x = 0.5f * i;
    runs.push_back({x, i >= 8 && i <= 14 ? 4.0f : 4.0f + 0.3f * std::sin(x * 1.7f)});
  }
  for (int i = 4; i >= 1; --i) runs.push_back({12, float(i)});
  std::reverse(runs.begin(), runs.end());  // counter-clockwise as the others
  struct Case {
    const char* name;
    Points points;
    bool monotone;
  };
  const std::vector<Case> cases = {
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
      {"wavy top", WavyTop(30), true},
      {"wavy top turned", Turned(WavyTop(120)), true},
      {"collinear runs", runs, true},
      {"collinear runs turned", Turned(runs), true},
      {"zigzag comb", Comb(6, false), true},
      {"zigzag comb turned", Turned(Comb(6, false)), true},
      {"upright comb", Comb(6, true), false},
      {"one corner turns back", backTurn, false},
      {"chains cross", crossing, false},
      {"not finite", notFinite, false},
      {"repeated point", {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}}, false},
  };
  for (const Case& c : cases) {
    for (const Points& pts : {c.points, Reversed(c.points)})
      EXPECT_EQ(ExpectTheFixedListOrATiling(pts, c.name), c.monotone) << c.name;
  }
}

// The benchmark's water outline at the sizes around the switch to the grid and beyond.
TEST(TriangulationHelperTest, WavyTopsOfEverySizeTakeTheSweep) {
  for (int n : {5, 12, 30, 39, 40, 41, 64, 120, 400, 2000}) {
    const Points p = WavyTop(n);
    EXPECT_TRUE(ExpectTheFixedListOrATiling(p, "wavy top")) << n << " points refused by the sweep";
  }
}

Vector2 ReadPoint(const nlohmann::json& j) {
  return {j.at(0).get<float>(), j.at(1).get<float>()};
}

// Every solid outline of the shipped chambers, and every path (the water bodies) sampled as the
// water samples it, at rest and with its surface nodes' handles swung both ways as the waves do.
TEST(TriangulationHelperTest, FixedListOrTilingOnTheChambersOutlines) {
  const std::filesystem::path folder =
      std::filesystem::path(QT_TEST_FIXTURES) / "../../assets/chambers";
  int solids = 0, waters = 0, swept = 0;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file);
    const nlohmann::json chamber = nlohmann::json::parse(in);
    std::vector<const nlohmann::json*> stack{&chamber};
    while (!stack.empty()) {
      const nlohmann::json& j = *stack.back();
      stack.pop_back();
      if (j.is_object() && j.value("type", "") == "PolygonCollider2D" && j.contains("paths")) {
        for (const auto& path : j["paths"]) {
          Points pts;
          for (const auto& q : path) pts.push_back(ReadPoint(q));
          ExpectTheFixedListOrATiling(pts, file.filename().string() + " solid");
          ++solids;
        }
      }
      if (j.is_object() && j.value("type", "") == "Path" && j.contains("Nodes")) {
        Path path;
        path.Closed = j.value("Closed", true);
        path.Resolution = j.value("Resolution", 30);
        path.Nodes.clear();
        for (const auto& node : j["Nodes"]) {
          Path::Node n;
          const auto& p = node["Position"];
          n.Position = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
          n.TangentType = node.value("TangentType", "Auto") == "Vector" ? Path::Node::Type::Vector
                                                                        : Path::Node::Type::Auto;
          const auto& a = node["TangentA"];
          n.TangentA = {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
          n.TangentB = n.TangentA;
          path.Nodes.push_back(n);
        }
        const std::vector<Path::Node> rest = path.Nodes;
        for (float swing : {0.0f, 0.13f, -0.13f, 0.31f, -0.31f, 0.5f}) {
          for (size_t k = 0; k < path.Nodes.size(); ++k) {
            if (path.Nodes[k].TangentType != Path::Node::Type::Auto) continue;
            const float s = (k % 2 == 0 ? swing : -swing);
            path.Nodes[k].TangentA = rest[k].TangentA + engine::Vector3{0, s, 0};
            path.Nodes[k].TangentB = path.Nodes[k].TangentA;
          }
          const Points pts = path.CurvePoints2D(false, true, false);
          swept += ExpectTheFixedListOrATiling(pts, file.filename().string() + " path");
          ++waters;
        }
      }
      if (HasFailure()) return;
      if (j.is_object() || j.is_array())
        for (const auto& child : j) stack.push_back(&child);
    }
  }
  EXPECT_GT(solids, 60);
  EXPECT_GT(waters, 20);
  EXPECT_GT(swept, waters / 2) << "the water surfaces should take the sweep";
}

}  // namespace
}  // namespace game
