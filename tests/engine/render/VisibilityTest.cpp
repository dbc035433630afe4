/*
 * Checks which renderers count as seen by a camera and which world-space box they report. The
 * tests place sprites, particles or meshes, change a pose, camera or setting, call Frame() to run
 * a visibility pass, and then read isVisible(). That answer comes from the last pass, so a move or
 * camera change shows only after the next Frame(), while disabling a renderer shows at once.
 * bounds() needs no pass.
 */
#include "RenderTestSupport.h"

#include "engine/render/DrawList.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/VisibilitySystem.h"

using namespace engine;
using rendertest::RenderTest;

class VisibilityTest : public RenderTest {};

TEST_F(VisibilityTest, SpriteAtTheEdgeOfTheView) {
  // View: x in [-10, 10], y in [-5, 5]. A 1-unit sprite centred at x reaches x +- 0.5.
  MakeCamera({0, 0, -10}, 5);
  struct Case {
    float x, y;
    bool visible;
  };
  // With a reach of 0.5, a centre at 10.5 puts the sprite's left edge exactly on 10, which counts
  // as seen, while 10.6 leaves it at 10.1. The last case overlaps only the corner, reaching 9.95
  // and 4.95.
  const Case cases[] = {
      {10.4f, 0, true},    // overlaps the right edge
      {10.5f, 0, true},    // touches it
      {10.6f, 0, false},   // just outside
      {-10.6f, 0, false},  // left
      {0, 5.49f, true},    // top edge
      {0, -5.51f, false},  // below
      {10.45f, 5.45f, true},
  };
  std::vector<SpriteRenderer*> sprites;
  for (const Case& c : cases) sprites.push_back(MakeSprite("S", {c.x, c.y, 0}, 1.0f));
  for (SpriteRenderer* s : sprites) EXPECT_FALSE(s->isVisible()) << "before the first pass";
  Frame();
  for (size_t i = 0; i < sprites.size(); ++i)
    EXPECT_EQ(sprites[i]->isVisible(), cases[i].visible)
        << "at " << cases[i].x << ", " << cases[i].y;
}

TEST_F(VisibilityTest, FollowsMovesCamerasRollMasksAndDisabling) {
  Camera* cam = MakeCamera({0, 0, -10}, 5);
  // The sprite spans y from 7.5 to 8.5, above the view's top at 5 but inside the 10 that the
  // turned view reaches.
  SpriteRenderer* s = MakeSprite("S", {0, 8, 0}, 1.0f);
  Frame();
  EXPECT_FALSE(s->isVisible());
  // A quarter turn makes the view 10 wide and 20 tall.
  cam->transform()->SetRotation(Quaternion::RollDeg(90));
  Frame();
  EXPECT_TRUE(s->isVisible());
  // The turned view ends at x = 5, so a sprite starting at 7.5 is now out sideways.
  s->transform()->SetPosition({8, 0, 0});
  Frame();
  EXPECT_FALSE(s->isVisible());
  s->transform()->SetPosition({0, 0, 0});
  // Clears only the bit of layer 5. The sprite is back at the centre, so nothing but the mask can
  // hide it.
  cam->SetCullingMask(~(1 << 5));
  s->gameObject()->SetLayer(5);
  Frame();
  EXPECT_FALSE(s->isVisible()) << "layer not drawn by the camera";
  cam->SetCullingMask(-1);
  cam->SetEnabled(false);
  Frame();
  EXPECT_FALSE(s->isVisible()) << "no enabled camera";
  cam->SetEnabled(true);
  Frame();
  EXPECT_TRUE(s->isVisible());
  s->SetEnabled(false);
  // Read before another Frame(), so disabling must take effect without a pass; the read after it
  // checks that a pass does not bring the sprite back.
  EXPECT_FALSE(s->isVisible());
  Frame();
  EXPECT_FALSE(s->isVisible());
}

TEST_F(VisibilityTest, TransformScaleAndFlipAreInTheBounds) {
  MakeCamera({0, 0, -10}, 5);
  SpriteRenderer* s = MakeSprite("S", {12, 0, 0}, 1.0f);
  Frame();
  EXPECT_FALSE(s->isVisible());
  s->transform()->SetLocalScale({-5, 1, 1});  // 5 wide, mirrored: reaches x = 9.5
  Frame();
  EXPECT_TRUE(s->isVisible());
  Bounds b = s->bounds();
  // Half of 5 on either side of 12 gives 9.5 and 14.5; the negative scale must not swap min and
  // max.
  EXPECT_NEAR(b.min().x, 9.5f, 1e-4f);
  EXPECT_NEAR(b.max().x, 14.5f, 1e-4f);
}

TEST_F(VisibilityTest, ParticlesCountFromTheirLiveParticles) {
  MakeCamera({0, 0, -10}, 5);
  auto* go = scene->CreateGameObject("P");
  go->transform()->SetPosition({30, 0, 0});
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->Stop();
  Frame();
  EXPECT_FALSE(ps->isVisible());
  ps->SetSimulationSpace(ParticleSimulationSpace::World);
  // Without speed the particles stay at their birthplace, x = 30, outside the view, even when the
  // object then moves to the centre.
  ps->SetStartSpeed(0, 0);
  ps->Emit(3);
  go->transform()->SetPosition({0, 0, 0});
  Frame();
  EXPECT_FALSE(ps->isVisible()) << "world-space particles stay where they were born";
  ps->Clear();
  ps->Emit(1);
  Frame();
  EXPECT_TRUE(ps->isVisible());
}

// Renderers keep their box while nothing it depends on changes; a move above them, a new
// sprite, a flip or new vertices must each give the new box.
TEST_F(VisibilityTest, KeptBoundsFollowThePoseSpriteAndMesh) {
  auto* holder = scene->CreateGameObject("Holder");
  SpriteRenderer* s = MakeSprite("S", {0, 0, 0}, 1.0f);
  s->transform()->SetParent(holder->transform(), false);
  // Reading the box before the holder moves gives the renderer something to keep, so the next read
  // fails if the kept box is stale.
  EXPECT_EQ(s->bounds().center, Vector3(0, 0, 0));
  holder->transform()->SetPosition({3, 1, 0});
  EXPECT_EQ(s->bounds().center, Vector3(3, 1, 0));
  s->SetSprite(Square(2.0f));
  EXPECT_EQ(s->bounds().size().x, 2.0f);
  // The pivot lies in the middle of the left edge, so the box starts at the holder's x = 3 and,
  // once flipped, ends there.
  auto lopsided = Sprite::Create(Texture::FromPixels(8, 8, std::vector<uint8_t>(256, 255), "w"),
                                 Rect(0, 0, 8, 8), {0, 0.5f}, 8);
  s->SetSprite(lopsided);
  EXPECT_EQ(s->bounds().min().x, 3.0f);
  s->SetFlipX(true);
  EXPECT_EQ(s->bounds().max().x, 3.0f) << "flipped about the pivot";

  auto* go = scene->CreateGameObject("Mesh", holder->transform());
  Mesh* m = go->AddComponent<MeshFilter>()->mesh();
  m->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  m->SetTriangles({0, 1, 2});
  auto* r = go->AddComponent<MeshRenderer>();
  // The mesh's largest corner (1, 1, 0) plus the holder's (3, 1, 0).
  EXPECT_EQ(r->bounds().max(), Vector3(4, 2, 0));
  m->SetVertices({{0, 0, 0}, {5, 0, 0}, {0, 1, 0}});
  EXPECT_EQ(r->bounds().max(), Vector3(8, 2, 0));
  holder->transform()->SetPosition({0, 0, 0});
  EXPECT_EQ(r->bounds().max(), Vector3(5, 1, 0));
}

TEST_F(VisibilityTest, WithNothingDrawnOnlyRenderersWhoseVisibilityIsReadAreJudged) {
  // The drawing switch is static and outlives the test, so the destructor turns it back on however
  // the test ends.
  struct DrawingBack {
    ~DrawingBack() { DrawList::SetDrawing(true); }
  } back;
  Camera* cam = MakeCamera({0, 0, -10}, 5);
  SpriteRenderer* watched = MakeSprite("Watched", {0, 0, 0}, 1.0f);
  SpriteRenderer* asked = MakeSprite("Asked", {1, 0, 0}, 1.0f);
  SpriteRenderer* unread = MakeSprite("Unread", {2, 0, 0}, 1.0f);
  SpriteRenderer* quiet = MakeSprite("Quiet", {3, 0, 0}, 1.0f);
  watched->WatchVisibility();
  DrawList::SetDrawing(false);
  Frame();
  EXPECT_TRUE(watched->isVisible()) << "judged from its first pass";
  // This read answers false but also marks the sprite as asked for, which is why the next pass
  // judges it.
  EXPECT_FALSE(asked->isVisible()) << "not judged before anyone asked";
  Frame();
  EXPECT_TRUE(asked->isVisible()) << "judged once asked";
  cam->transform()->SetPosition({40, 0, -10});
  Frame();
  EXPECT_FALSE(watched->isVisible());
  EXPECT_FALSE(asked->isVisible());
  cam->transform()->SetPosition({0, 0, -10});
  DrawList::SetDrawing(true);
  Frame();
  EXPECT_TRUE(unread->isVisible()) << "a run that draws judges every renderer";
  // Seen in the last picture, unread since: once nothing is drawn it no longer counts as seen.
  DrawList::SetDrawing(false);
  Frame();
  // The sprite is inside the view, so false can only come from not being judged. Reading it any
  // earlier would spoil the check.
  EXPECT_FALSE(quiet->isVisible());
}
