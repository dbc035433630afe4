/*
 * Checks the mesh an image hands to the draw list: vertex positions, texture coordinates, colour
 * and index count, for simple and sliced sprites. The fixture builds a canvas and a bordered
 * square sprite, and DrawOne lays out the canvases, draws one image into an emptied list and
 * copies out its part. Tests change the element and call DrawOne again, so a layout or mesh kept
 * from before the change shows up as stale numbers.
 */
#include "UiTestSupport.h"
#include "engine/render/DrawList.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"

using namespace engine;
using uitest::UiTest;

namespace {

class ImageTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas();
    auto tex = Texture::FromPixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 255), "square");
    // The sprite covers the whole 64 x 64 texture, with borders of 16 at the sides and 8 at top
    // and bottom. The two sizes differ so that mixed-up axes would show.
    sprite = Sprite::Create(tex, Rect(0, 0, 64, 64), {0.5f, 0.5f}, 64, SpriteBorder{16, 8, 16, 8});
  }
  /// The vertices and indices one image adds to the draw list.
  void DrawOne(Image* img, std::vector<Vertex2D>& v, std::vector<int>& idx) {
    // The layout must be current before the draw, and the list empty, so that the one command
    // found belongs to this image. A failed ASSERT leaves this helper but not the calling test,
    // which then goes on with the old contents of v and idx.
    Canvas::ForceUpdateCanvases();
    DrawList::Current().Clear();
    img->Draw(0);
    const auto& cmds = DrawList::Current().commands();
    ASSERT_EQ(cmds.size(), 1u);
    const DrawList::Command& c = cmds[0];
    v.assign(
        DrawList::Current().vertices().begin() + static_cast<long>(c.firstVertex),
        DrawList::Current().vertices().begin() + static_cast<long>(c.firstVertex + c.vertexCount));
    idx.assign(
        DrawList::Current().indices().begin() + static_cast<long>(c.firstIndex),
        DrawList::Current().indices().begin() + static_cast<long>(c.firstIndex + c.indexCount));
    EXPECT_EQ(c.texture, sprite->texture().get());
  }
  GameObject* canvas = nullptr;
  std::shared_ptr<Sprite> sprite;
};

// Corners keep the border's size and the middle stretches; a rectangle smaller than the two
// borders shrinks them alike.
TEST_F(ImageTest, SlicedSpritesKeepTheirCorners) {
  GameObject* go = Element("Panel", canvas);
  Place(go, {0, 0}, {200, 100});
  auto* img = go->AddComponent<Image>();
  img->SetSprite(sprite);
  img->SetType(Image::Type::Sliced);
  std::vector<Vertex2D> v;
  std::vector<int> idx;
  DrawOne(img, v, idx);
  // Four columns by four rows of vertices make 16, and the nine cells take two triangles each: 9 x
  // 6 = 54 indices.
  ASSERT_EQ(v.size(), 16u);
  EXPECT_EQ(idx.size(), 54u);
  // The 200 x 100 box around (640, 360) spans 540 to 740 and 310 to 410, and the borders move the
  // inner lines in by 16 and 8. In the texture these are 16/64 = 0.25 and 8/64 = 0.125, with v
  // running from 1 at the bottom to 0 at the top.
  float xs[4] = {540, 556, 724, 740}, ys[4] = {310, 318, 402, 410};
  float us[4] = {0, 0.25f, 0.75f, 1}, vs[4] = {1, 0.875f, 0.125f, 0};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const Vertex2D& p = v[static_cast<size_t>(y * 4 + x)];
      EXPECT_NEAR(p.position.x, xs[x], 1e-3f);
      EXPECT_NEAR(p.position.y, ys[y], 1e-3f);
      EXPECT_NEAR(p.uv.x, us[x], 1e-5f);
      EXPECT_NEAR(p.uv.y, vs[y], 1e-5f);
    }

  // The side borders need 32 and have 16, so both shrink by half to 8 and the middle column has no
  // width left.
  RT(go)->SetSizeDelta({16, 100});  // narrower than 16 + 16
  DrawOne(img, v, idx);
  EXPECT_NEAR(v[1].position.x - v[0].position.x, 8, 1e-3f);
  EXPECT_NEAR(v[3].position.x - v[2].position.x, 8, 1e-3f);

  img->SetType(Image::Type::Simple);
  img->SetPreserveAspect(true);  // a square sprite in a 16 x 100 box: 16 x 16 in the middle
  DrawOne(img, v, idx);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(v[0].position.y, 352, 1e-3f);
  EXPECT_NEAR(v[1].position.y, 368, 1e-3f);
}

TEST_F(ImageTest, TheNativeSizeIsTheSpritesRectangle) {
  GameObject* go = Element("Icon", canvas);
  auto* img = go->AddComponent<Image>();
  img->SetSprite(sprite);
  // 64 pixels divided by the multiplier of 2 give 32 units a side.
  img->SetPixelsPerUnitMultiplier(2);
  img->SetNativeSize();
  EXPECT_EQ(RT(go)->rect().size(), (Vector2{32, 32}));
}

}  // namespace

// The canvas lays out and the image builds its mesh again only when something changed; every
// change that moves, resizes, hides or re-skins the element must show in the next frame.
TEST_F(ImageTest, KeptLayoutAndMeshFollowEveryChange) {
  GameObject* go = Element("Panel", canvas);
  Place(go, {0, 0}, {200, 100});
  auto* img = go->AddComponent<Image>();
  img->SetSprite(sprite);
  auto* rt = RectTransform::Of(go->transform());
  std::vector<Vertex2D> v;
  std::vector<int> idx;
  DrawOne(img, v, idx);
  ASSERT_EQ(v.size(), 4u);
  // The left edge is followed through the changes: 640 - 100 = 540, at half the width 640 - 50 =
  // 590, and moved by 10 it is 600.
  EXPECT_NEAR(v[0].position.x, 540, 1e-3f);

  rt->SetSizeDelta({100, 100});  // the pivot stays put: only the rectangle changes
  DrawOne(img, v, idx);
  EXPECT_NEAR(v[0].position.x, 590, 1e-3f);
  rt->SetAnchoredPosition({10, 0});
  DrawOne(img, v, idx);
  EXPECT_NEAR(v[0].position.x, 600, 1e-3f);
  img->SetType(Image::Type::Sliced);
  DrawOne(img, v, idx);
  EXPECT_EQ(v.size(), 16u) << "the slicing rebuilds the mesh";
  img->SetColor({1, 0, 0, 1});
  DrawOne(img, v, idx);
  EXPECT_EQ(v[0].color, Color(1, 0, 0, 1));

  const Canvas* c = canvas->GetComponent<Canvas>();
  ASSERT_EQ(c->drawItems().size(), 1u);
  go->SetActive(false);
  Canvas::ForceUpdateCanvases();
  EXPECT_TRUE(c->drawItems().empty()) << "a hidden element leaves the layout";
  // The object is active again before the image is disabled, so each of the two ways of hiding is
  // tested alone.
  go->SetActive(true);
  img->SetEnabled(false);
  Canvas::ForceUpdateCanvases();
  EXPECT_TRUE(c->drawItems().empty()) << "a disabled graphic leaves the layout";
  img->SetEnabled(true);
  // The expected 300 means half scale: the middle is at 320, and the edge, 10 - 50 = -40 units
  // from it, lands 20 pixels to the left.
  Screen::Set(640, 360);
  DrawOne(img, v, idx);
  EXPECT_NEAR(v[0].position.x, 300, 1e-3f) << "a new screen size lays the canvas out again";
}
