// The hazards' costs per frame.
//
// BM_WaterStep/120 and /400: the frame step of one visible, sloshing water body whose outline
// samples to 120 or 400 points: the wave, then sampling the path, triangulating it, uploading
// the mesh and giving the trigger its new outline. Goal: 60 us at 400 points.
// BM_WaterStepAndPhysics/120 and /400: the same plus the physics step that follows, which makes
// the trigger's convex shapes from the new outline (the "fixtures" counter says how many).
//
// BM_HazardFrame: one full game frame headless (logic, physics, visibility and drawing into the
// 1280x720 offscreen target), like game_frame_bench, in a chain of turn_gauntlet chambers: the
// ninja stands in one, with its water, crusher, saw and turret (firing) in view, and the world
// is turned every 150 frames so the water keeps sloshing. 3,000 frames. Goals: mean 1 ms, P99
// 4 ms. SDL_RENDER_DRIVER as in game_frame_bench (default "opengl"; "software" for the CPU
// rasteriser); QT_BENCH_NORENDER=1 measures without drawing.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/HeadlessRun.h"
#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/JsonUtility.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Options.h"
#include "game/bipeds/Biped.h"
#include "game/gameplay/Player.h"
#include "game/generation/ChamberManager.h"
#include "game/geometry/Path.h"
#include "game/sandbox/Globals.h"
#include "game/sandbox/SandboxManager.h"
#include "game/world/Water.h"

// GPU drivers keep allocations past exit; a leak report would only hide the figures.
extern "C" const char* __lsan_default_options() {
  return "detect_leaks=0";
}

namespace {

constexpr float FRAME_SEC = 1.0f / 60.0f;
constexpr int MEASURED_FRAMES = 3000;

/// A closed blob of `nodes` waving nodes on an ellipse, sampled `resolution` times a segment.
std::vector<game::Path::Node> Blob(int nodes) {
  std::vector<game::Path::Node> out;
  const float rx = 6, ry = 2.5f;
  for (int i = 0; i < nodes; ++i) {
    // Clockwise from the top, like the default path.
    float a = engine::Mathf::PI / 2 - 2 * engine::Mathf::PI * static_cast<float>(i) / nodes;
    engine::Vector3 p{rx * std::cos(a), ry * std::sin(a), 0};
    engine::Vector3 t{rx * std::sin(a), -ry * std::cos(a), 0};
    t = t * (4.0f / 3.0f * std::tan(engine::Mathf::PI / (2.0f * nodes)));
    out.emplace_back(p, t, t);
  }
  return out;
}

void WaterStep(benchmark::State& state, bool withPhysics) {
  const int points = static_cast<int>(state.range(0));
  const int nodes = points == 120 ? 4 : 10;
  engine::Log::SetEchoToStderr(false);
  engine::SceneManager::UnloadAll();
  engine::Lifecycle::ResetAll();
  engine::Time::Reset();
  engine::Application::SetDataPath(QT_ASSETS_DIR);
  engine::Scene* scene = engine::SceneManager::CreateEmptyScene("water_bench");

  engine::GameObject* eye = scene->CreateGameObject("Camera");
  eye->transform()->SetPosition({0, 0, -10});
  eye->AddComponent<engine::Camera>()->SetOrthographicSize(8);

  engine::GameObject* go = scene->CreateGameObject("Pool");
  go->SetActive(false);
  auto* path = go->AddComponent<game::Path>();
  path->Nodes = Blob(nodes);
  path->Resolution = points / nodes;
  go->AddComponent<engine::PolygonCollider2D>();
  go->AddComponent<engine::MeshFilter>();
  go->AddComponent<engine::MeshRenderer>();
  auto* water = go->AddComponent<game::Water>();
  // Sloshing for good: a settle curve that stays at 1.
  engine::JsonUtility::FromJsonOverwrite(
      R"({"_waveFrequency": 5.5, "_waveHeightMax": 0.32, "_settleDuration": 2.6,
          "_settleScaleOverLifetime": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 1}]},
          "_settledTime": 1000000, "_material": "materials/water.json", "_orderInLayer": 6})",
      *water);
  go->SetActive(true);
  // A frame, so the body is seen by the camera.
  engine::Engine::instance().RunFrame(FRAME_SEC);
  if (!water->Visible() || water->GetPathPoints().size() != static_cast<size_t>(points)) {
    state.SkipWithError("the water body is not set up as asked");
    return;
  }
  // With physics, one step a frame, as the game runs them: it makes the trigger's new shapes
  // and settles the broad phase.
  engine::PhysicsWorld& physics = scene->System<engine::PhysicsWorld>();
  for (auto _ : state) {
    engine::Time::BeginFrame(FRAME_SEC);
    water->Update();
    if (withPhysics) physics.FixedStep(engine::Time::fixedDeltaTime());
  }
  state.counters["points"] = points;
  state.counters["fixtures"] = go->GetComponent<engine::PolygonCollider2D>()->shapeCount();
  engine::SceneManager::UnloadAll();
  engine::Lifecycle::ResetAll();
}
void BM_WaterStep(benchmark::State& state) {
  WaterStep(state, false);
}
void BM_WaterStepAndPhysics(benchmark::State& state) {
  WaterStep(state, true);
}
BENCHMARK(BM_WaterStep)->Arg(120)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaterStepAndPhysics)->Arg(120)->Arg(400)->Unit(benchmark::kMicrosecond);

/// Stands the first ninja on the hall floor of the chamber it is in, just short of the pool,
/// with everything of the chamber in view.
void StandInTheHall(game::ChamberManager& chambers) {
  game::Player* player = game::Player::Find();
  if (!player || player->Bipeds().empty() || chambers.placedChambers().size() < 2) return;
  game::Biped* biped = player->Bipeds()[0];
  const auto& placement = chambers.placedChambers()[1];
  const game::Chamber* chamber = placement.RuntimeChamber.Get();
  if (!biped || !chamber) return;
  // In the chamber's own frame: the hall floor left of the pool's lip.
  engine::Vector3 at = chamber->transform()->TransformPoint({-1.5f, -4.5f, 0});
  biped->transform()->SetPositionAndRotation(at, chamber->transform()->rotation());
}

void BM_HazardFrame(benchmark::State& state) {
  std::filesystem::path dir = benchsupport::PrepareHeadless("hazard_bench");
  engine::Options& o = engine::Options::current();
  engine::Engine& e = engine::Engine::instance();
  if (!benchsupport::StartHeadless(o, dir, FRAME_SEC)) {
    state.SkipWithError("start-up failed");
    return;
  }
  engine::SceneManager::LoadSceneNow("../../tests/fixtures/hazards/game_works");
  for (int i = 0; i < 30; ++i) e.RunFrame(FRAME_SEC);
  game::Player* player = game::Player::Find();
  game::ChamberManager* chambers = game::ChamberManager::singleton();
  game::SandboxManager* sandbox = game::SandboxManager::singleton();
  if (!player || !chambers || !sandbox) {
    state.SkipWithError("the game scene did not start");
    return;
  }
  if (game::Globals* globals = game::Globals::singleton())
    player->TrySpawnBiped(globals->bipeds.biped.Get(), {0, 0, 0});
  e.RunFrame(FRAME_SEC);
  if (auto* render = e.FindModule<engine::RenderModule>())
    state.SetLabel(render->device().rendererName());

  std::vector<double> ms;
  ms.reserve(MEASURED_FRAMES);
  int frame = 0;
  float turn = 1;
  for (auto _ : state) {
    if (frame % 150 == 0) {
      // Turn the world back and forth, so the water in view keeps sloshing, and put the ninja
      // back in the hall (a turn would carry it off).
      sandbox->RotateWorld(turn);
      turn = -turn;
      StandInTheHall(*chambers);
    }
    benchsupport::KeepPlaying();
    auto t0 = std::chrono::steady_clock::now();
    e.RunFrame(FRAME_SEC);
    double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(sec);
    ms.push_back(sec * 1000.0);
    if (std::getenv("QT_BENCH_TRACE") && sec > 0.008)
      std::fprintf(stderr, "frame %d: %.2f ms\n", frame, sec * 1000.0);
    ++frame;
  }
  benchsupport::CountFrameTimes(state, ms);
  e.Shutdown();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HazardFrame)
    ->Iterations(MEASURED_FRAMES)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

QT_BENCHMARK_MAIN()
