// Geometry hot paths: triangulating chamber shapes and water outlines (the water surface is
// re-triangulated every frame it is visible) and sampling a curved path.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/BenchMain.h"
#include "game/geometry/Path.h"
#include "game/geometry/TriangulationHelper.h"

namespace {

using engine::Vector2;

// A closed ring whose radius waves seven times around: many reflex corners, like a sloshing
// water outline.
std::vector<Vector2> WavyOutline(int n) {
  std::vector<Vector2> p;
  for (int i = 0; i < n; ++i) {
    const float t = 2.0f * engine::Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
    const float r = 10.0f * (1.0f + 0.2f * std::sin(7.0f * t));
    p.push_back({r * std::cos(t), r * std::sin(t)});
  }
  return p;
}

// A 30-corner chamber wall: a floor with steps and a ledge, all right angles, some straight
// runs with points in between.
std::vector<Vector2> RoomOutline() {
  return {{0, 0},  {6, 0},  {12, 0}, {18, 0}, {24, 0}, {24, 3}, {24, 6}, {20, 6}, {20, 4}, {17, 4},
          {17, 2}, {14, 2}, {14, 5}, {11, 5}, {11, 3}, {8, 3},  {8, 7},  {12, 7}, {12, 9}, {6, 9},
          {6, 12}, {6, 15}, {4, 15}, {4, 11}, {2, 11}, {2, 8},  {2, 5},  {1, 5},  {1, 2},  {0, 2}};
}

void RunTriangulate(benchmark::State& state, const std::vector<Vector2>& pts, bool reference) {
  std::vector<int> indices;
  for (auto _ : state) {
    if (reference) {
      indices = game::TriangulationHelper::Triangulate2DReference(pts);
    } else {
      game::TriangulationHelper::Triangulate2D(pts, indices);
    }
    benchmark::DoNotOptimize(indices.data());
  }
  state.counters["triangles"] = static_cast<double>(indices.size() / 3);
}

void BM_Triangulate2D_Wavy(benchmark::State& state) {
  RunTriangulate(state, WavyOutline(static_cast<int>(state.range(0))), false);
}
void BM_Triangulate2DReference_Wavy(benchmark::State& state) {
  RunTriangulate(state, WavyOutline(static_cast<int>(state.range(0))), true);
}
void BM_Triangulate2D_Room(benchmark::State& state) {
  RunTriangulate(state, RoomOutline(), false);
}
void BM_Triangulate2DReference_Room(benchmark::State& state) {
  RunTriangulate(state, RoomOutline(), true);
}

BENCHMARK(BM_Triangulate2D_Wavy)->Arg(120)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Triangulate2DReference_Wavy)->Arg(120)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Triangulate2D_Room)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Triangulate2DReference_Room)->Unit(benchmark::kMicrosecond);

// The default four-node closed path at resolution 30 (120 points), as a water body samples it.
void BM_CurvePoints2D(benchmark::State& state) {
  game::Path path;
  path.Resolution = 30;
  const bool reuse = state.range(0) != 0;
  std::vector<Vector2> out;
  for (auto _ : state) {
    if (reuse) {
      path.CurvePoints2D(false, false, false, out);
    } else {
      out = path.CurvePoints2D(false, false, false);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["points"] = static_cast<double>(out.size());
}
BENCHMARK(BM_CurvePoints2D)->ArgName("reuse")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

QT_BENCHMARK_MAIN()
