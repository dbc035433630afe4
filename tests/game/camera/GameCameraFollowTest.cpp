#include <gtest/gtest.h>

#include "engine/physics/Rigidbody2D.h"
#include "tests/game/gameplay/FlockTestSupport.h"

using engine::Vector3;
using game::Biped;

namespace {

class GameCameraFollowTest : public flocktest::FlockTest {
 protected:
  void SetUp() override {
    FlockTest::SetUp();
    LoadFixtureScene();
    engine::Physics2D::SetGravity({0, 0});
  }
};

// The view follows the ninja where its body is drawn: after a change of target it is the new
// ninja's body, and a ninja that lost its body is followed where it stands.
TEST_F(GameCameraFollowTest, FollowsTheBodyOfTheTargetItHasNow) {
  Biped* left = MakeBiped({-6, 2, 0});
  Biped* right = MakeBiped({6, 2, 0});
  ASSERT_NE(left->GetComponent<engine::Rigidbody2D>(), nullptr);
  camera->SetFollowTarget(left);
  Frames(240);
  EXPECT_NEAR(camera->transform()->position().x, left->transform()->position().x, 0.05f);

  camera->SetFollowTarget(right);
  Frames(240);
  EXPECT_NEAR(camera->transform()->position().x, right->transform()->position().x, 0.05f);

  engine::Object::DestroyImmediate(right->GetComponent<engine::Rigidbody2D>());
  right->transform()->SetPosition({2, 2, 0});
  Frames(240);
  EXPECT_NEAR(camera->transform()->position().x, 2.0f, 0.05f);
}

}  // namespace
