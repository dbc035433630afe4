// The starting chamber's marker puts the camera at the start of the level.

#include <gtest/gtest.h>

#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/runtime/Engine.h"
#include "game/camera/CameraStartingPosition.h"
#include "game/camera/GameCamera.h"

namespace {

// Covers both halves of the marker's work: turning its local point into a world point, and handing
// that point to the camera once when the marker starts.
TEST(CameraStartingPositionTest, StartPlacesTheCameraAtTheMarkersWorldPoint) {
  engine::SceneManager::UnloadAll();
  engine::Lifecycle::ResetAll();
  engine::Time::Reset();
  engine::Scene* scene = engine::SceneManager::CreateEmptyScene("start");
  engine::GameObject* chamber = scene->CreateGameObject("Chamber");
  chamber->transform()->SetPosition({10, 5, 0});
  // Worked through, the point (2, 1) turned by -90 degrees becomes (1, -2), and the chamber's
  // position (10, 5) moves it to (11, 3), the numbers expected of the camera below.
  chamber->transform()->SetRotation(engine::Quaternion::RollDeg(-90));  // a quarter turn clockwise
  engine::GameObject* marker = scene->CreateGameObject("Marker", chamber->transform());
  // Kept inactive so that its start step waits until the point is written and a camera exists to
  // receive it.
  marker->SetActive(false);
  auto* start = marker->AddComponent<game::CameraStartingPosition>();
  engine::GameObject* probe = scene->CreateGameObject("Probe", marker->transform());
  probe->transform()->SetLocalPosition({2, 1, 0});
  // The authored point is the probe's local position.
  struct Setter final : engine::IgnoringFieldVisitor {
    using IgnoringFieldVisitor::Visit;
    // Fields are matched by name, so the marker's other fields keep their values.
    void Visit(const char* n, engine::Vector2& v) override {
      if (std::string(n) == "_startingPosition") v = {2, 1};
    }
  } setter;
  start->Reflect(setter);
  engine::Vector3 expected = probe->transform()->position();
  EXPECT_NEAR(start->WorldStartingPosition().x, expected.x, 1e-5f);
  EXPECT_NEAR(start->WorldStartingPosition().y, expected.y, 1e-5f);

  auto* camera = scene->CreateGameObject("Camera")->AddComponent<game::GameCamera>();
  const engine::Vector3 offset = camera->FollowOffset();
  marker->SetActive(true);
  engine::Engine::instance().RunFrame(0.02f);
  engine::Vector3 placed = camera->transform()->position() - offset;
  EXPECT_NEAR(placed.x, 11, 1e-5f);
  EXPECT_NEAR(placed.y, 3, 1e-5f);
  // Moved away on purpose: a marker that placed the camera on every frame would pull it back here.
  camera->transform()->SetPosition({0, 0, 0});
  engine::Engine::instance().RunFrame(0.02f);
  EXPECT_EQ(camera->transform()->position(), engine::Vector3(0, 0, 0)) << "once, at the start";
  engine::SceneManager::UnloadAll();
  engine::Lifecycle::ResetAll();
}

}  // namespace
