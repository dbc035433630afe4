#include "OffscreenSupport.h"
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/null/NullRenderDevice.h"

using namespace engine;
using rendertest::OffscreenTest;

class DrawingTest : public OffscreenTest {
 protected:
  MeshRenderer* MakeMesh(const std::string& name, std::vector<Vector3> verts, std::vector<int> tris,
                         Color color) {
    auto* go = scene->CreateGameObject(name);
    auto* f = go->AddComponent<MeshFilter>();
    Mesh* m = f->mesh();
    m->SetVertices(std::move(verts));
    EXPECT_TRUE(m->SetTriangles(std::move(tris)));
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(Material::Get(name + "-material"));
    r->sharedMaterial()->SetColor("_Color", color);
    return r;
  }
  RenderPipeline pipeline;
};

TEST_F(DrawingTest, MeshLandsOnTheExpectedPixels) {
  Open(64, 32);
  // Half-height 2 units over 32 pixels: 8 pixels per unit; the view spans x -4..4, y -2..2.
  Camera* cam = MakeCamera({0, 0, -10}, 2);
  cam->SetBackgroundColor({0, 0, 1, 1});
  // A right triangle filling the lower-left quarter of the view, then a square right of centre.
  MakeMesh("Tri", {{-4, -2, 0}, {0, -2, 0}, {-4, 0, 0}}, {0, 1, 2}, {1, 0, 0, 1});
  MakeMesh("Square", {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {0, 1, 2, 0, 2, 3},
           {0, 1, 0, 1});
  pipeline.DrawWorld(*device);
  Read();
  EXPECT_COLOR(At(2, 2), Color(1, 0, 0));    // deep inside the triangle
  EXPECT_COLOR(At(20, 14), Color(0, 0, 1));  // past its hypotenuse
  EXPECT_COLOR(At(2, 30), Color(0, 0, 1));   // top-left corner: background
  EXPECT_COLOR(At(44, 20), Color(0, 1, 0));  // inside the square (x 40..48, y 16..24)
  EXPECT_COLOR(At(50, 20), Color(0, 0, 1));
  EXPECT_COLOR(At(44, 26), Color(0, 0, 1));
  EXPECT_EQ(pipeline.lastTriangleCount(), 3u);

  // The shared material's colour changes every renderer using it; a disabled one draws nothing.
  Material::Get("Tri-material")->SetColor("_Color", {1, 1, 0, 1});
  Lifecycle::FindObjectOfType<MeshRenderer>()->SetEnabled(false);
  pipeline.DrawWorld(*device);
  Read();
  EXPECT_COLOR(At(2, 2), Color(0, 0, 1));
}

TEST_F(DrawingTest, RolledCameraTurnsThePicture) {
  Open(32, 32);
  MakeCamera({0, 0, -10}, 2, 90);  // the world's +x points down the screen
  MakeMesh("Right", {{1, -0.5f, 0}, {2, -0.5f, 0}, {2, 0.5f, 0}, {1, 0.5f, 0}}, {0, 1, 2, 0, 2, 3},
           {1, 0, 0, 1});
  pipeline.DrawWorld(*device);
  Read();
  EXPECT_COLOR(At(16, 4), Color(1, 0, 0));  // 8 px per unit: x 1..2 shows at y 0..8
  EXPECT_LT(At(16, 28).r, 0.5f);
  EXPECT_LT(At(28, 16).r, 0.5f);
}

TEST_F(DrawingTest, BackToFrontBySortingLayerOrderAndCreation) {
  Open(16, 16);
  MakeCamera({0, 0, -10}, 1);
  struct Case {
    const char* name;
    int layerA, orderA, layerB, orderB;
    bool aOnTop;
  };
  // Layers: Back 0, Default 1, Front 2 (from the fixture's sorting_layers.json).
  const Case cases[] = {
      {"same layer, higher order on top", 1, 5, 1, 2, true},
      {"layer beats order", 0, 100, 1, -100, false},
      {"equal: later made on top", 1, 0, 1, 0, false},
      {"negative orders", 2, -1, 2, -2, true},
  };
  for (const Case& c : cases) {
    SpriteRenderer* a = MakeSprite("A", {0, 0, 0}, 2.0f, {1, 0, 0, 1});
    SpriteRenderer* b = MakeSprite("B", {0, 0, 0}, 2.0f, {0, 1, 0, 1});
    a->SetSortingLayer(c.layerA);
    a->SetSortingOrder(c.orderA);
    b->SetSortingLayer(c.layerB);
    b->SetSortingOrder(c.orderB);
    EXPECT_EQ(Renderer::DrawsBefore(b, a), c.aOnTop) << c.name;
    pipeline.DrawWorld(*device);
    Read();
    EXPECT_COLOR(At(8, 8), c.aOnTop ? Color(1, 0, 0) : Color(0, 1, 0));
    Object::DestroyImmediate(a->gameObject());
    Object::DestroyImmediate(b->gameObject());
  }
  SpriteRenderer* s = MakeSprite("S", {0, 0, 0}, 1.0f);
  EXPECT_TRUE(s->SetSortingLayerName("Front"));
  EXPECT_EQ(s->sortingLayer(), 2);
  EXPECT_FALSE(s->SetSortingLayerName("Nope"));
  EXPECT_EQ(s->sortingLayerName(), "Front");
}

TEST_F(DrawingTest, SpriteTintFlipAndTextureRows) {
  Open(16, 16);
  MakeCamera({0, 0, -10}, 1);                                 // 8 px per unit
  auto tex = AssetDatabase::Load<Texture>("art/halves.png");  // red top half, blue bottom half
  tex->SetFilterMode(Texture::FilterMode::Point);
  auto* go = scene->CreateGameObject("S");
  auto* r = go->AddComponent<SpriteRenderer>();
  r->SetSprite(Sprite::Create(tex, 4.0f));  // 2 x 2 units: the whole view
  pipeline.DrawWorld(*device);
  Read();
  EXPECT_COLOR(At(8, 12), Color(1, 0, 0));
  EXPECT_COLOR(At(8, 3), Color(0, 0, 1));
  r->SetFlipY(true);
  r->SetColor({0.5f, 0.5f, 0.5f, 1});
  pipeline.DrawWorld(*device);
  Read();
  EXPECT_COLOR(At(8, 12), Color(0, 0, 0.5f));
  EXPECT_COLOR(At(8, 3), Color(0.5f, 0, 0));
}

TEST_F(DrawingTest, QuarterTurnedSpritesStayTurned) {
  Open(16, 16);
  MakeCamera({0, 0, -10}, 1);                                 // 8 px per unit
  auto tex = AssetDatabase::Load<Texture>("art/halves.png");  // red top half, blue bottom half
  tex->SetFilterMode(Texture::FilterMode::Point);
  auto* go = scene->CreateGameObject("S");
  auto* r = go->AddComponent<SpriteRenderer>();
  r->SetSprite(Sprite::Create(tex, 4.0f));
  // A quarter turn either way puts the red half on the left or the right; the software path must
  // not draw the turned rectangle as an unturned copy.
  struct Case {
    float angle;
    Color left, right;
  } cases[] = {{90, Color(1, 0, 0), Color(0, 0, 1)},
               {-90, Color(0, 0, 1), Color(1, 0, 0)},
               {270, Color(0, 0, 1), Color(1, 0, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    go->transform()->SetRotation(Quaternion::RollDeg(c.angle));
    pipeline.DrawWorld(*device);
    Read();
    EXPECT_COLOR(At(3, 8), c.left);
    EXPECT_COLOR(At(12, 8), c.right);
  }
}

TEST_F(DrawingTest, TintedStretchedSpritesKeepTheirTintFrameAfterFrame) {
  Open(16, 16);
  MakeCamera({0, 0, -10}, 1);
  SpriteRenderer* s = MakeSprite("S", {0, 0, 0}, 2.0f, {0.5f, 1, 0.5f, 1});  // 8 px -> 16 px
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    pipeline.DrawWorld(*device);
    Read();
    EXPECT_COLOR(At(8, 8), Color(0.5f, 1, 0.5f));
  }
  s->SetColor({1, 0.25f, 1, 1});
  pipeline.DrawWorld(*device);
  Read();
  EXPECT_COLOR(At(8, 8), Color(1, 0.25f, 1));
}

TEST_F(DrawingTest, TranslucentAndChangingTintsOnStretchedSprites) {
  Open(16, 16);
  MakeCamera({0, 0, -10}, 1)->SetBackgroundColor({1, 0, 0, 1});
  SpriteRenderer* s = MakeSprite("S", {0, 0, 0}, 2.0f);  // opaque 8 px -> 16 px
  auto expect = [](Color tint) {
    return Color(1 - tint.a + tint.r * tint.a, tint.g * tint.a, tint.b * tint.a);
  };
  // A steady tint, opaque or not, drawn over the background frame after frame.
  for (Color tint : {Color(0.5f, 0.5f, 0.5f, 1), Color(0, 0, 1, 0.5f), Color(0, 1, 0, 0.25f)}) {
    s->SetColor(tint);
    for (int frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE("tint alpha " + std::to_string(tint.a) + ", frame " + std::to_string(frame));
      device->BeginFrame();
      pipeline.DrawWorld(*device);
      Read();
      EXPECT_COLOR(At(8, 8), expect(tint));
    }
  }
  // A tint that changes every frame (a fade) stays right and keeps no copy per colour.
  size_t before = device->prescaledCount();
  for (int frame = 0; frame < 200; ++frame) {
    float f = static_cast<float>(frame) / 200.0f;
    Color tint(f, 1 - f, 0.5f, frame % 2 ? 1.0f : 0.5f);
    s->SetColor(tint);
    device->BeginFrame();
    pipeline.DrawWorld(*device);
    if (frame % 25 == 0) {
      SCOPED_TRACE("fade frame " + std::to_string(frame));
      Read();
      EXPECT_COLOR(At(8, 8), expect(tint));
    }
  }
  EXPECT_LE(device->prescaledCount(), before + 2);
}

TEST_F(DrawingTest, OverlayOrderClipsAndText) {
  Open(64, 32);
  device->Clear(Color::black());
  DrawList list;
  list.AddQuad(Rect(0, 0, 32, 32), {0, 0, 1, 1}, nullptr, 5);
  list.AddQuad(Rect(0, 0, 64, 32), {1, 0, 0, 1}, nullptr, 1);  // added later, drawn first
  list.PushClip(Rect(40, 0, 8, 8));
  list.AddQuad(Rect(32, 0, 32, 32), {0, 1, 0, 1}, nullptr, 9);
  list.PopClip();
  pipeline.DrawOverlay(*device, list);
  EXPECT_TRUE(list.empty());
  Read();
  EXPECT_COLOR(At(10, 10), Color(0, 0, 1));
  EXPECT_COLOR(At(50, 20), Color(1, 0, 0));
  EXPECT_COLOR(At(44, 4), Color(0, 1, 0));
  EXPECT_COLOR(At(52, 4), Color(1, 0, 0));  // outside the clip

  auto font = AssetDatabase::Load<Font>(std::string(QT_ASSETS_DIR) + "/fonts/DejaVuSans.ttf");
  device->Clear(Color::black());
  list.AddText(font.get(), 16, false, "Hi", {2, 30}, Color::white(), 0);
  pipeline.DrawOverlay(*device, list);
  Read();
  Vector2 size = font->Measure("Hi", 16);
  int lit = 0, litOutside = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      bool on = At(x, y).r > 0.5f;
      bool inside = x >= 2 && x < 2 + size.x + 1 && y <= 30 && y >= 30 - size.y - 1;
      lit += on;
      litOutside += on && !inside;
    }
  EXPECT_GT(lit, 20);
  EXPECT_EQ(litOutside, 0);
}

TEST_F(DrawingTest, NeighbouringQuadsAtFractionalEdgesLeaveNoGap) {
  // The slices of a nine-sliced panel being scaled meet at edges between pixels.
  Open(64, 16);
  device->Clear(Color::black());
  auto tex = AssetDatabase::Load<Texture>("art/halves.png");
  DrawList list;
  float edges[] = {3.9f, 18.2f, 31.95f, 46.9f, 60.2f};
  for (int i = 0; i + 1 < 5; ++i)
    list.AddQuad(Rect(edges[i], 2.4f, edges[i + 1] - edges[i], 11.3f), Color::white(), tex.get(), 0,
                 Rect(0, 0, 1, 0.5f));
  pipeline.DrawOverlay(*device, list);
  Read();
  for (int x = 4; x < 60; ++x) EXPECT_COLOR(At(x, 8), Color(1, 0, 0));
}

TEST_F(DrawingTest, ScreenshotPngRoundTrip) {
  Open(8, 4);
  device->Clear({0, 1, 0, 1});
  DrawList list;
  list.AddQuad(Rect(0, 2, 8, 2), {1, 0, 0, 1}, nullptr, 0);  // the top half
  pipeline.DrawOverlay(*device, list);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(device->ReadPixels(px, w, h));
  std::string path = std::string(QT_BINARY_DIR) + "/render_shot_test.png", error;
  ASSERT_TRUE(RenderModule::WritePng(path, px, w, h, error)) << error;
  auto back = Texture::LoadPng(path, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width(), 8);
  EXPECT_EQ(back->pixels(), px);
  EXPECT_EQ(px[0], 255) << "first row is the top";
  EXPECT_FALSE(RenderModule::WritePng("/nonexistent-dir/x.png", px, w, h, error));
}

// Texture coordinates far outside the texture (what a nine-slice border larger than its
// sprite gives) must not reach pixel sizes that overflow, and the rest still draws.
TEST_F(DrawingTest, TextureCoordinatesFarOutsideTheTextureDrawSafely) {
  Open(16, 16);
  auto tex = Texture::FromPixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 255), "white64");
  const float far = 1.5e9f / 64;  // 1.5e9 texture pixels from the origin
  for (float u1 : {2 * far, 1e30f}) {
    SCOPED_TRACE(u1);
    // Rows of the texture count downwards, so the bottom corners take the larger v.
    Vertex2D v[4] = {{{2, 2}, {1, 0, 0, 1}, {far, u1}},
                     {{14, 2}, {1, 0, 0, 1}, {u1, u1}},
                     {{14, 14}, {1, 0, 0, 1}, {u1, far}},
                     {{2, 14}, {1, 0, 0, 1}, {far, far}}};
    int idx[6] = {0, 1, 2, 0, 2, 3};
    device->Clear({0, 0, 0, 1});
    device->DrawTriangles(v, 4, idx, 6, tex.get(), nullptr);
    Vertex2D plain[4] = {{{0, 0}, {0, 1, 0, 1}, {0, 1}},
                         {{2, 0}, {0, 1, 0, 1}, {1, 1}},
                         {{2, 2}, {0, 1, 0, 1}, {1, 0}},
                         {{0, 2}, {0, 1, 0, 1}, {0, 0}}};
    device->DrawTriangles(plain, 4, idx, 6, tex.get(), nullptr);
    Read();
    EXPECT_COLOR(At(1, 1), Color(0, 1, 0));
  }
}

TEST_F(DrawingTest, RunsWithoutDrawingBuildNothingToDraw) {
  Open(64, 32);
  MakeCamera({0, 0, -10}, 2);
  MakeMesh("Square", {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {0, 1, 2, 0, 2, 3},
           {0, 1, 0, 1});
  {
    RenderModule module(std::make_unique<NullRenderDevice>(64, 32));
    EXPECT_FALSE(DrawList::drawing());
    DrawList::Current().AddQuad(Rect(0, 0, 10, 10), Color::white(), nullptr, 0);
    EXPECT_TRUE(DrawList::Current().empty()) << "nothing is queued for a device that draws nothing";
    module.Render();
    module.AfterGUI(0);
    EXPECT_EQ(module.pipeline().lastTriangleCount(), 0u)
        << "the world was not turned into triangles";
    module.Shutdown();
  }
  EXPECT_TRUE(DrawList::drawing());
  pipeline.DrawWorld(*device);
  EXPECT_EQ(pipeline.lastTriangleCount(), 2u);
}
