#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "game/world/Machine.h"
#include "tests/game/world/HazardTestSupport.h"

using game::Machine;
using hazardtest::Vector2;
using hazardtest::Vector3;

namespace {

class MachineTest : public hazardtest::HazardTest {
 protected:
  /// The fixture crusher at (0, 3), pushing toward (0, 1); `tune` overwrites its fields.
  Machine* PlaceMachine(const std::string& tune = "", float rollDeg = 0, Vector3 at = {0, 3, 0}) {
    engine::GameObject* go = Place("machine", at, rollDeg);
    Machine* m = go->GetComponent<Machine>();
    SetRef(*m, "_fullyPushedEffect", Template("puff"));
    if (!tune.empty()) Author(m, tune);
    return m;
  }
  bool Playing(Machine* m, const char* child) {
    engine::Transform* t = m->transform()->Find(child);
    return t && t->gameObject()->GetComponent<engine::AudioSource>()->isPlaying();
  }
  engine::Camera* SceneCamera() { return engine::Lifecycle::FindObjectOfType<engine::Camera>(); }
};

TEST_F(MachineTest, PushesWaitsReturnsAndWaitsOnItsRhythm) {
  Machine* m = PlaceMachine();
  // 2 units out at 4 units/s, back at 1 unit/s; a move ends within sqrt(0.1) of its end point.
  const float near = std::sqrt(Machine::MOVEMENT_DIRECTION_CHANGE_SQUARE_MAGNITUDE);
  struct Step {
    const char* what;
    bool pushing, allowMove;
    const char* sound;
  };
  const Step steps[] = {{"pushing out", false, true, "PushSound"},
                        {"waiting to return", true, false, "HitSound"},
                        {"returning", true, true, "PullSound"},
                        {"waiting to push", false, false, "HomeSound"},
                        {"pushing again", false, true, "PushSound"}};
  std::vector<float> at;
  std::vector<Vector3> where;
  bool pushing = m->Pushing(), moving = m->AllowMove();
  for (int frame = 0; frame < 400 && at.size() < std::size(steps); ++frame) {
    Frame();
    if (m->Pushing() == pushing && m->AllowMove() == moving) continue;
    pushing = m->Pushing();
    moving = m->AllowMove();
    const Step& step = steps[at.size()];
    SCOPED_TRACE(step.what);
    EXPECT_EQ(pushing, step.pushing);
    EXPECT_EQ(moving, step.allowMove);
    EXPECT_TRUE(Playing(m, step.sound));
    at.push_back(engine::Time::time());
    where.push_back(m->transform()->position());
  }
  ASSERT_EQ(at.size(), std::size(steps));
  EXPECT_EQ(m->StartingPosition(), Vector3(0, 3, 0));
  EXPECT_EQ(m->PushedPosition(), Vector3(0, 1, 0));

  const float frame = 1.0f / 60;
  // The first push starts on the first frame the sprite was seen.
  EXPECT_LE(at[0], 2.5f * frame);
  EXPECT_NEAR(at[1] - at[0], (2.0f - near) / 4.0f, 1.5f * frame);
  EXPECT_LT((where[1] - m->PushedPosition()).Magnitude(), near);
  EXPECT_NEAR(at[2] - at[1], 1.0f, 1.5f * frame) << "pullStartDelay";
  // The return starts where the push stopped, a little short of its end point.
  const float back = (m->StartingPosition() - where[1]).Magnitude();
  EXPECT_NEAR(at[3] - at[2], (back - near) / 1.0f, 1.5f * frame);
  EXPECT_NEAR(at[4] - at[3], 0.5f, 1.5f * frame) << "_pushStartDelay";
}

TEST_F(MachineTest, TheFullyPushedEffectLiesPastTheEndAlongTheDownDirectionOfTheMoment) {
  struct Case {
    const char* what;
    float rotationSpeed;
  };
  for (const Case& c : {Case{"still", 0.0f}, Case{"spinning", 90.0f}}) {
    SCOPED_TRACE(c.what);
    Restart();
    Machine* m = PlaceMachine("{\"_rotationSpeed\": " + std::to_string(c.rotationSpeed) + "}");
    while (Children("Effects").empty() && engine::Time::time() < 3) Frame();
    ASSERT_EQ(Children("Effects"), std::vector<std::string>{"Puff(Clone)"});
    engine::Transform* effect = Find("Effects")->transform()->GetChild(0);
    // Home + the down of the moment x (2 + 0.5), turned like the machine; the spin of the
    // frame comes after the move.
    const engine::Quaternion then =
        engine::Quaternion::RollDeg(-c.rotationSpeed / 60) * m->transform()->rotation();
    const Vector3 expected = m->StartingPosition() - (then * Vector3{0, 1, 0}) * 2.5f;
    EXPECT_NEAR((effect->position() - expected).Magnitude(), 0, 1e-3f);
    EXPECT_NEAR(std::remainder(effect->eulerAngles().z - then.EulerAngles().z, 360.0f), 0, 1e-2f);
    // The end points stay where they were set at start, spinning or not.
    EXPECT_EQ(m->PushedPosition(), Vector3(0, 1, 0));
    if (c.rotationSpeed != 0) {
      EXPECT_GT(std::fabs(m->transform()->eulerAngles().z), 10.0f);
    }
  }
}

TEST_F(MachineTest, WithBothSpeedsZeroItNeverMovesOrSoundsButStillSpins) {
  Machine* m = PlaceMachine(
      "{\"_pushMovementSpeed\": 0, \"_pullMovementSpeed\": 0, \"_rotationSpeed\": 60}");
  Frames(90);
  EXPECT_EQ(m->transform()->position(), Vector3(0, 3, 0));
  EXPECT_FALSE(m->AllowMove());
  EXPECT_FALSE(m->Pushing());
  for (const char* s : {"PushSound", "HitSound", "PullSound", "HomeSound"})
    EXPECT_FALSE(Playing(m, s)) << s;
  // 60 degrees a second for the frames it was seen (all but the first).
  EXPECT_NEAR(m->transform()->eulerAngles().z, 60.0f * 89 / 60, 0.5f);
}

TEST_F(MachineTest, OutOfSightItStopsWhereItIsAndGoesOnWhenSeenAgain) {
  Machine* m = PlaceMachine();
  Frames(10);  // pushing out
  ASSERT_TRUE(m->AllowMove());
  SceneCamera()->SetEnabled(false);
  Frame();  // the visibility pass of this frame finds no camera
  const Vector3 stopped = m->transform()->position();
  Frames(60);
  EXPECT_EQ(m->transform()->position(), stopped);
  SceneCamera()->SetEnabled(true);
  Frames(2);
  EXPECT_LT(m->transform()->position().y, stopped.y);

  // Delays count game time out of sight: a machine seen again after its wait moves at once.
  while (m->AllowMove()) Frame();
  ASSERT_TRUE(m->Pushing());  // waiting 1 s to return
  SceneCamera()->SetEnabled(false);
  Frames(90);
  EXPECT_FALSE(m->AllowMove());
  SceneCamera()->SetEnabled(true);
  Frames(2);
  EXPECT_TRUE(m->AllowMove());
}

TEST_F(MachineTest, AStepThatReachesTheTargetEndsTheMoveInThatFrame) {
  Machine* m = PlaceMachine("{\"_pullMovementSpeed\": 1000}");
  Frame();  // not seen yet
  Frame();
  EXPECT_EQ(m->transform()->position(), Vector3(0, 1, 0));
  EXPECT_TRUE(m->Pushing());
  EXPECT_FALSE(m->AllowMove());
  EXPECT_EQ(Children("Effects").size(), 1u);
}

}  // namespace
