// Drawing one frame like the game's into the 1280x720 offscreen target: three chambers of
// polygon meshes, two sky layers, 300 live particles, 20 sprites and a HUD of ten texts.
// Run once with the software renderer (the goal: at most 3 ms) and once with SDL's default.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "bench/BenchMain.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/VisibilitySystem.h"
#include "engine/render/sdl/SdlRenderDevice.h"

// GPU drivers keep allocations past exit; a leak report would only hide the figures.
extern "C" const char* __lsan_default_options() {
  return "detect_leaks=0";
}

namespace {

using namespace engine;

/// A jagged band of ~300 triangles, the way a chamber's outline mesh looks.
void AddChamber(Scene& scene, float x, int index) {
  auto* go = scene.CreateGameObject("Chamber" + std::to_string(index));
  go->transform()->SetPosition({x, 0, 0});
  Mesh* m = go->AddComponent<MeshFilter>()->mesh();
  std::vector<Vector3> v;
  std::vector<int> t;
  const int segments = 150;
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * Mathf::PI * i / segments;
    float r0 = 7.5f + 0.6f * std::sin(a * 7 + index), r1 = r0 + 2.0f;
    v.push_back({std::cos(a) * r0, std::sin(a) * r0 * 0.6f, 0});
    v.push_back({std::cos(a) * r1, std::sin(a) * r1 * 0.6f, 0});
    if (i > 0) {
      int b = 2 * i;
      t.insert(t.end(), {b - 2, b - 1, b, b - 1, b + 1, b});
    }
  }
  m->SetVertices(v);
  m->SetTriangles(t);
  auto* r = go->AddComponent<MeshRenderer>();
  r->SetSharedMaterial(Material::Get("geometry"));
  r->sharedMaterial()->SetColor({0.08f, 0.09f, 0.12f, 1});
}

struct GameLikeFrame {
  std::unique_ptr<SdlRenderDevice> device;
  RenderPipeline pipeline;
  std::shared_ptr<Font> font;
  std::string error;

  explicit GameLikeFrame(const char* renderDriver) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (renderDriver)
      setenv("SDL_RENDER_DRIVER", renderDriver, 1);
    else
      unsetenv("SDL_RENDER_DRIVER");
    Log::SetEchoToStderr(false);
    SdlRenderDevice::Config cfg;
    cfg.offscreen = true;
    device = SdlRenderDevice::Create(cfg, error);
    if (!device) return;
    Scene* scene = SceneManager::CreateEmptyScene("bench");
    auto* cam = scene->CreateGameObject("Main Camera");
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->SetOrthographicSize(9);

    const char* skies[] = {"art/sky/sky_back.png", "art/sky/sky_front.png"};
    for (int i = 0; i < 2; ++i) {
      auto* sky = scene->CreateGameObject("Sky");
      auto* r = sky->AddComponent<SpriteRenderer>();
      r->SetSprite(AssetDatabase::Load<Sprite>(skies[i]));
      r->SetSortingLayerName("Background");
      r->SetSortingOrder(i);
      // 1024x256 px at 64 per unit, doubled: the screen's width, a third of its height, the
      // back layer above the front one, as a level's hills sit behind a chamber.
      sky->transform()->SetLocalScale({2.0f, 2.0f, 1});
      sky->transform()->SetPosition({0, -5.0f + 2.0f * i, 0});
    }
    for (int i = 0; i < 3; ++i) AddChamber(*scene, -14.0f + 14.0f * i, i);
    auto ninja = AssetDatabase::Load<Sprite>("art/ninja/ninja_classic.png");
    for (int i = 0; i < 20; ++i) {
      auto* s = scene->CreateGameObject("Sprite");
      s->transform()->SetPosition({-14.0f + 1.4f * i, std::sin(i * 0.7f) * 3, 0});
      s->AddComponent<SpriteRenderer>()->SetSprite(ninja);
    }
    auto* fx = scene->CreateGameObject("Particles")->AddComponent<ParticleSystem>();
    fx->SetSprite(AssetDatabase::Load<Sprite>("art/fx/soft_dot.png"));
    fx->SetRateOverTime(0);
    fx->SetStartLifetime(1e6f, 1e6f);
    fx->SetStartSize(0.2f, 0.6f);
    fx->SetStartSpeed(0.5f, 2);
    fx->SetShape({ParticleShapeType::Circle, 0, 8});
    fx->Emit(300);
    font = AssetDatabase::Load<Font>("fonts/DejaVuSans.ttf");
    scene->System<VisibilitySystem>().AfterLateUpdate();
  }
  ~GameLikeFrame() {
    device.reset();
    SceneManager::UnloadAll();
    AssetDatabase::Clear();
    Lifecycle::ResetAll();
  }

  void Draw() {
    device->BeginFrame();
    pipeline.DrawWorld(*device);
    DrawList& hud = DrawList::Current();
    for (int i = 0; i < 10; ++i)
      hud.AddText(font.get(), 28, i % 2 == 0, "Score " + std::to_string(1000 + i),
                  {20.0f + 120 * (i % 5), 700.0f - 40 * (i / 5)}, Color::white(), 0);
    pipeline.DrawOverlay(*device, hud);
    device->Present();
    device->Finish();
  }
};

void RunFrames(benchmark::State& state, const char* driver) {
  GameLikeFrame f(driver);
  if (!f.device) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  state.SetLabel(f.device->rendererName());
  for (auto _ : state) f.Draw();
  state.counters["triangles"] = static_cast<double>(f.pipeline.lastTriangleCount());
}

void BM_GameFrameSoftware(benchmark::State& state) {
  RunFrames(state, "software");
}
void BM_GameFrameDefaultRenderer(benchmark::State& state) {
  RunFrames(state, nullptr);
}

/// The part that also runs headless with --no-render: bounds against every camera.
void BM_VisibilityPass(benchmark::State& state) {
  GameLikeFrame f("software");
  Scene* s = SceneManager::GetActiveScene();
  for (auto _ : state) s->System<VisibilitySystem>().AfterLateUpdate();
}

BENCHMARK(BM_GameFrameSoftware)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_GameFrameDefaultRenderer)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_VisibilityPass)->Unit(benchmark::kMicrosecond);

}  // namespace

QT_BENCHMARK_MAIN()
