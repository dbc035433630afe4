/*
 * Checks the camera's conversions between world, screen and viewport, the bounds of its view, and
 * how cameras are ranked. The conversion tests set one camera at a known place, size and roll and
 * compare against pixels worked out by hand. The ranking tests change depth, enabled state,
 * activity and lifetime, and ask for the main camera or the ordered list after each step.
 */
#include "RenderTestSupport.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

class CameraTest : public RenderTest {};

TEST_F(CameraTest, ScreenAndWorldRoundTripAtAnyRoll) {
  struct Case {
    float rollDeg;
    Vector3 camPos;
    float size;
  };
  const Case cases[] = {
      {0, {0, 0, -10}, 5},    {90, {3, -2, -10}, 5},      {-90, {0, 0, -10}, 2.5f},
      {180, {-7, 4, -10}, 8}, {37, {1.5f, 2.5f, -10}, 3}, {-135, {0, 0, -1}, 12},
  };
  const Vector3 worlds[] = {{0, 0, 0}, {4, -1, 0}, {-3.25f, 2.75f, 0}, {10, 10, 0}};
  for (const Case& c : cases) {
    Camera* cam = MakeCamera(c.camPos, c.size, c.rollDeg);
    for (Vector3 w : worlds) {
      SCOPED_TRACE("roll " + std::to_string(c.rollDeg));
      Vector3 s = cam->WorldToScreenPoint(w);
      // Screen z carries the distance along z from the camera, 10 for a camera at -10 and a point
      // at 0. The way back needs it to find the same point.
      EXPECT_NEAR(s.z, w.z - c.camPos.z, 1e-4f);
      ExpectNear(cam->ScreenToWorldPoint(s), w);
    }
    // Each case removes its camera so that they do not pile up in the scene.
    Object::DestroyImmediate(cam->gameObject());
  }
}

TEST_F(CameraTest, KnownPixelsWithAndWithoutRoll) {
  // 200 x 100 pixels, half-height 5 units: 10 pixels per unit, centre (100, 50).
  Camera* cam = MakeCamera({2, 1, -10}, 5);
  ExpectNear(cam->WorldToScreenPoint({2, 1, 0}), {100, 50, 10});
  ExpectNear(cam->WorldToScreenPoint({3, 1, 0}), {110, 50, 10});
  // The lower-left pixel lies 100 pixels left of and 50 below the centre, which is 10 and 5 units:
  // 2 - 10 = -8 and 1 - 5 = -4.
  ExpectNear(cam->ScreenToWorldPoint({0, 0, 10}), {-8, -4, 0});
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
  EXPECT_EQ(cam->pixelWidth(), 200);

  // The camera turned a quarter counter-clockwise shows the world turned clockwise: +x down.
  cam->transform()->SetRotation(Quaternion::RollDeg(90));
  ExpectNear(cam->WorldToScreenPoint({3, 1, 0}), {100, 40, 10});
  ExpectNear(cam->WorldToScreenPoint({2, 2, 0}), {110, 50, 10});
  ExpectNear(cam->ViewportToWorldPoint({0.5f, 0.5f, 10}), {2, 1, 0});
}

TEST_F(CameraTest, ViewBoundsOfTurnedCameraCoverTheRotatedRectangle) {
  Camera* cam = MakeCamera({0, 0, -10}, 5);  // 20 x 10 units
  Bounds b = cam->ViewBounds();
  EXPECT_NEAR(b.min().x, -10, 1e-4f);
  EXPECT_NEAR(b.max().y, 5, 1e-4f);
  // A quarter turn swaps the half extents of 10 and 5, so the bounds become 10 wide and 20 high.
  cam->transform()->SetRotation(Quaternion::RollDeg(90));
  b = cam->ViewBounds();
  EXPECT_NEAR(b.min().x, -5, 1e-4f);
  EXPECT_NEAR(b.max().y, 10, 1e-4f);
}

TEST_F(CameraTest, MainPrefersTheNamedCameraThenTheLowestDepth) {
  EXPECT_EQ(Camera::main(), nullptr);
  auto* a = scene->CreateGameObject("A")->AddComponent<Camera>();
  auto* b = scene->CreateGameObject("B")->AddComponent<Camera>();
  a->SetDepth(1);
  b->SetDepth(0);
  EXPECT_EQ(Camera::main(), b);
  EXPECT_EQ(Camera::allCameras().front(), b);
  auto* named = scene->CreateGameObject("Main Camera")->AddComponent<Camera>();
  named->SetDepth(5);
  // The name wins although its depth of 5 is the highest of the three.
  EXPECT_EQ(Camera::main(), named);
  named->SetEnabled(false);
  EXPECT_EQ(Camera::main(), b);
  Object::DestroyImmediate(b->gameObject());
  // The named camera is still disabled, so the choice falls to a.
  EXPECT_EQ(Camera::main(), a);
}

// The list of cameras in drawing order is kept between frames: every change of who is in it
// or of their order must reach it.
TEST_F(CameraTest, CamerasInDrawingOrderFollowEveryChange) {
  auto* a = scene->CreateGameObject("A")->AddComponent<Camera>();
  auto* b = scene->CreateGameObject("B")->AddComponent<Camera>();
  a->SetDepth(0);
  b->SetDepth(1);
  using List = std::vector<Camera*>;
  EXPECT_EQ(Camera::allCameras(), (List{a, b}));
  b->SetDepth(-1);  // a new depth alone reorders them
  EXPECT_EQ(Camera::allCameras(), (List{b, a}));
  a->SetDepth(-1);  // equal depths: the first made first
  EXPECT_EQ(Camera::allCameras(), (List{a, b}));
  a->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::allCameras(), (List{b}));
  a->gameObject()->SetActive(true);
  auto* c = scene->CreateGameObject("C")->AddComponent<Camera>();
  c->SetDepth(-2);
  // At equal depth a now comes after b, though it was made first: switching it off and on moved it
  // behind.
  EXPECT_EQ(Camera::allCameras(), (List{c, b, a}));
  Object::DestroyImmediate(c->gameObject());
  b->SetEnabled(false);
  EXPECT_EQ(Camera::allCameras(), (List{a}));
}
