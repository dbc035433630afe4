#include <gtest/gtest.h>

#include "game/bipeds/DizzyStars.h"
#include "tests/game/gameplay/FlockTestSupport.h"

using engine::Vector3;
using game::Biped;
using game::DizzyStars;

namespace {

class DizzyStarsTest : public flocktest::FlockTest {
 protected:
  void SetUp() override {
    FlockTest::SetUp();
    LoadFixtureScene();
  }
  static DizzyStars* StarsOf(Biped* b) {
    return b->gameObject()->GetComponentInChildren<DizzyStars>(true);
  }
};

// The stars circle while the view is dizzy and leave with a ninja that vanished; they follow
// the biped they are under now, also when they are moved under another one, and the view as
// long as it exists.
TEST_F(DizzyStarsTest, StarsShowForTheBipedTheyAreUnderNow) {
  Biped* first = MakeBiped({0, 2, 0});
  Biped* second = MakeBiped({3, 2, 0});
  DizzyStars* stars = StarsOf(first);
  ASSERT_NE(stars, nullptr);
  Frames(2);
  EXPECT_FALSE(stars->showing());
  for (int i = 0; i < 20 && !camera->Nauseous(); ++i) camera->AddNausea();
  ASSERT_TRUE(camera->Nauseous());
  Frames(2);
  EXPECT_TRUE(stars->showing());

  first->Vanish();
  Frames(60);  // longer than the stars take to fly off
  EXPECT_FALSE(stars->showing()) << "a vanished ninja takes its stars with it";
  ASSERT_TRUE(camera->Nauseous());

  // Moved under a ninja that is still there, the same stars circle again.
  stars->transform()->SetParent(second->transform(), false);
  Frames(2);
  EXPECT_TRUE(stars->showing());

  // The view they (and the ninjas' animators) ask goes: nobody is dizzy any more, and nothing
  // reads the view that is gone.
  engine::Object::DestroyImmediate(camera->gameObject());
  Frames(60);
  EXPECT_FALSE(stars->showing());
}

}  // namespace
