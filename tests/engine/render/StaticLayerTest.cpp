// The static layer: what hangs below the camera at the back of its drawing (the sky) is drawn
// into a kept picture once and put back while it stays the same, however the camera moves.

#include "OffscreenSupport.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"

using namespace engine;
using rendertest::OffscreenTest;

namespace {

class StaticLayerTest : public OffscreenTest {
 protected:
  /// A translucent sky layer below the camera, `units` wide, at `below` from it.
  SpriteRenderer* SkyLayer(Transform* camera, Vector3 below, float units, Color color, int order) {
    SpriteRenderer* r = MakeSprite("sky", {0, 0, 0}, units, color);
    r->transform()->SetParent(camera, false);
    r->transform()->SetLocalPosition(below);
    r->SetSortingLayerName("Back");
    r->SetSortingOrder(order);
    return r;
  }
  std::vector<uint8_t> Draw() {
    pipeline.DrawWorld(*device);
    Read();
    return pixels;
  }
  RenderPipeline pipeline;
};

TEST_F(StaticLayerTest, SkyIsDrawnOnceAndPutBackWhileItStaysTheSame) {
  Open(64, 32);
  Camera* cam = MakeCamera({0, 0, -10}, 2);
  cam->SetBackgroundColor({0, 0, 1, 1});
  Transform* ct = cam->transform();
  SpriteRenderer* back = SkyLayer(ct, {-1, -1, 10}, 4, {1, 0, 0, 0.5f}, 0);
  SkyLayer(ct, {1, 0.5f, 10}, 2, {0, 1, 0, 0.5f}, 1);
  // In the world, in front of the sky: it must move on screen as the camera moves.
  MakeSprite("crate", {0, 0, 0}, 0.5f, {1, 1, 1, 1});

  std::vector<uint8_t> first = Draw();
  EXPECT_EQ(pipeline.staticRuns(), 2u);
  EXPECT_COLOR(At(16, 8), Color(0.5f, 0, 0.5f));  // red half over blue
  EXPECT_COLOR(At(32, 16), Color(1, 1, 1));       // the crate at the centre
  for (int i = 1; i <= 5; ++i) {
    ct->SetPosition({0.25f * static_cast<float>(i), 0, -10});
    Draw();
  }
  EXPECT_EQ(device->staticLayerDraws(), 1u) << "kept once the same layer came twice";
  EXPECT_EQ(device->staticLayerCopies(), 4u);
  // The crate is 1.25 units = 10 pixels left of the centre now; the sky where it was.
  EXPECT_COLOR(At(22, 16), Color(1, 1, 1));
  EXPECT_COLOR(At(32, 16), Color(0.25f, 0.5f, 0.25f));  // green half over red over blue
  ct->SetPosition({0, 0, -10});
  EXPECT_EQ(Draw(), first) << "the kept sky is the sky drawn afresh";

  // A new tint is a new picture: drawn directly, then kept again.
  back->SetColor({1, 1, 0, 0.5f});
  Draw();
  EXPECT_COLOR(At(16, 8), Color(0.5f, 0.5f, 0.5f));
  Draw();
  Draw();
  EXPECT_EQ(device->staticLayerDraws(), 2u);
  EXPECT_EQ(device->staticLayerCopies(), 6u);
  EXPECT_COLOR(At(16, 8), Color(0.5f, 0.5f, 0.5f));
}

TEST_F(StaticLayerTest, OnlyTheLeadingLayersBelowTheCameraAreKept) {
  Open(64, 32);
  Camera* cam = MakeCamera({0, 0, -10}, 2);
  SkyLayer(cam->transform(), {0, 0, 10}, 4, {1, 0, 0, 0.5f}, 1);
  // A world sprite drawn before the sky: nothing below it can be kept.
  SpriteRenderer* world = MakeSprite("far hill", {0, 0, 0}, 1, {0, 1, 0, 1});
  world->SetSortingLayerName("Back");
  world->SetSortingOrder(0);
  for (int i = 0; i < 3; ++i) Draw();
  EXPECT_EQ(pipeline.staticRuns(), 0u);
  EXPECT_EQ(device->staticLayerDraws() + device->staticLayerCopies(), 0u);
  world->SetSortingOrder(2);
  for (int i = 0; i < 3; ++i) Draw();
  EXPECT_EQ(pipeline.staticRuns(), 1u);
  EXPECT_EQ(device->staticLayerCopies(), 1u);
}

}  // namespace

// Translucent rectangles right over the sky (chamber backdrops) are put back from a picture of
// the sky with their colour blended in; overlapping ones blend again where they overlap. The
// picture must be the one blending each rectangle gives.
TEST_F(StaticLayerTest, TranslucentRectanglesOverTheSkyLookAsIfBlended) {
  Open(64, 32);
  Camera* cam = MakeCamera({0, 0, -10}, 2);
  cam->SetBackgroundColor({0.1f, 0.2f, 0.9f, 1});
  SkyLayer(cam->transform(), {-1, -1, 10}, 4, {1, 0.4f, 0, 0.5f}, 0);
  // Two backdrops in the world that overlap, then an opaque wall over part of them.
  auto backdrop = [&](const char* name, std::vector<Vector3> corners) {
    auto* go = scene->CreateGameObject(name);
    Mesh* m = go->AddComponent<MeshFilter>()->mesh();
    m->SetVertices(std::move(corners));
    m->SetColors(std::vector<Color>(4, Color{0.2f, 0.1f, 0.3f, 0.9f}));
    m->SetTriangles({0, 1, 2, 0, 2, 3});
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSortingLayerName("Back");
    r->SetSortingOrder(10);
  };
  backdrop("left", {{-3.3f, -1.7f, 0}, {0.55f, -1.7f, 0}, {0.55f, 1.6f, 0}, {-3.3f, 1.6f, 0}});
  backdrop("right", {{0.2f, -1.2f, 0}, {3.6f, -1.2f, 0}, {3.6f, 1.9f, 0}, {0.2f, 1.9f, 0}});
  MakeSprite("wall", {2.5f, -1.5f, 0}, 1, {0.05f, 0.05f, 0.05f, 1});

  std::vector<uint8_t> blended = Draw();  // nothing kept yet: every rectangle blended
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Draw(), blended) << "frame " << i;
  EXPECT_GE(device->rectanglesOverStaticLayer(), 4u) << "the rectangles were put back";
}
