// Geometry hot paths: triangulating chamber shapes and water outlines (the water surface is
// re-triangulated every frame it is visible) and sampling a curved path. The water-like wavy
// outlines at 30, 120, 400 and 2,000 points run ours (monotone, so the sweep), the plain
// ear-clipping scheme and the reference ear-clipper earcut.hpp side by side; the reference is
// fetched at build time (scripts/fetch-earcut) and reported absent when it could not be had.
// The ring-shaped Wavy outline is not monotone and shows our ear clipping.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/BenchMain.h"
#include "game/geometry/Path.h"
#include "game/geometry/TriangulationHelper.h"

// The reference ear-clipper, fetched into the build folder by scripts/fetch-earcut when the
// benchmark is built (never part of the game).
#if __has_include(<earcut_status.h>)
#include <earcut_status.h>
#endif
#if defined(QT_EARCUT_PRESENT) && QT_EARCUT_PRESENT
#include <array>
#include <mapbox/earcut.hpp>
#define QT_HAVE_EARCUT 1
#endif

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

// A water body's outline: a flat bottom and a sine top edge with one wave every ten points,
// 20 by 4 units, counter-clockwise.
std::vector<Vector2> WavyTop(int n) {
  const float width = 20.0f, height = 4.0f, amplitude = 1.0f;
  const float waves = std::max(1.0f, static_cast<float>(n) / 10.0f);
  std::vector<Vector2> p{{0, 0}, {width, 0}};
  const int top = n - 2;
  for (int i = 0; i < top; ++i) {
    float x = width * (1.0f - static_cast<float>(i) / static_cast<float>(top - 1));
    p.push_back({x, height + amplitude * std::sin(2.0f * engine::Mathf::PI * waves * x / width)});
  }
  return p;
}

void BM_WavyTop_Ours(benchmark::State& state) {
  RunTriangulate(state, WavyTop(static_cast<int>(state.range(0))), false);
}
void BM_WavyTop_Plain(benchmark::State& state) {
  RunTriangulate(state, WavyTop(static_cast<int>(state.range(0))), true);
}
void BM_WavyTop_Earcut(benchmark::State& state) {
#ifdef QT_HAVE_EARCUT
  std::vector<std::vector<std::array<float, 2>>> polygon(1);
  for (const Vector2& v : WavyTop(static_cast<int>(state.range(0))))
    polygon[0].push_back({v.x, v.y});
  std::vector<uint32_t> indices;
  for (auto _ : state) {
    indices = mapbox::earcut<uint32_t>(polygon);
    benchmark::DoNotOptimize(indices.data());
  }
  state.counters["triangles"] = static_cast<double>(indices.size() / 3);
#else
  state.SkipWithError("the reference earcut.hpp is absent (see <build>/earcut/status)");
#endif
}
BENCHMARK(BM_WavyTop_Ours)->Arg(30)->Arg(120)->Arg(400)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WavyTop_Plain)->Arg(30)->Arg(120)->Arg(400)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WavyTop_Earcut)->Arg(30)->Arg(120)->Arg(400)->Arg(2000)->Unit(benchmark::kMicrosecond);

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
