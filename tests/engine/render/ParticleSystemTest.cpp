/*
 * Steps particle systems by hand and compares counts, motion, colours and play state with numbers
 * worked out in advance. Make builds a system that emits nothing by itself, and each test then
 * switches on what it needs. Simulate advances one system by a given time, while Frame runs the
 * whole engine loop and so depends on the global time scale, which tests that change it set back
 * to 1.
 */
#include "RenderTestSupport.h"

#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBatch.h"

using namespace engine;
using rendertest::RenderTest;

class ParticleSystemTest : public RenderTest {
 protected:
  ParticleSystem* Make(bool playOnAwake = false) {
    auto* go = scene->CreateGameObject("P");
    // The object stays inactive while it is set up, so activation sees the finished settings: a
    // system that plays on awake starts at SetActive(true), and Stop must come before that to hold
    // it back.
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->SetRateOverTime(0);
    ps->SetStartLifetime(1, 1);
    if (!playOnAwake) ps->Stop();
    go->SetActive(true);
    return ps;
  }
};

TEST_F(ParticleSystemTest, ClearRemovesEveryLiveParticleAndEmissionCarriesOn) {
  ParticleSystem* ps = Make();
  ps->SetRateOverTime(10);
  ps->Play();
  ps->Emit(50);
  // Half a second at 10 per second adds 5 to the 50 emitted by hand, and none has reached its 1 s
  // lifetime, hence 55.
  ps->Simulate(0.5f);
  EXPECT_EQ(ps->particleCount(), 55);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  RenderBatch batch;
  ps->Draw(batch);
  EXPECT_EQ(batch.triangleCount(), 0u);
  EXPECT_TRUE(ps->isPlaying());
  ps->Simulate(0.5f);
  EXPECT_EQ(ps->particleCount(), 5) << "a cleared system still emits while playing";
  ps->StopAndClear();
  ps->Simulate(0.5f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, RateBurstsLifetimeAndEmissionSwitch) {
  ParticleSystem* ps = Make();
  ps->SetDuration(1);
  ps->SetLooping(true);
  ps->SetRateOverTime(20);
  ps->SetStartLifetime(0.25f, 0.25f);
  ps->SetBursts({{0, 7}, {0.45f, 3}});
  ps->Play();
  ps->Simulate(0.1f);  // 2 from the rate, 7 from the burst at 0
  EXPECT_EQ(ps->particleCount(), 9);
  // At 0.3 s the first nine are only 0.2 s old, under the 0.25 s lifetime, so the count is 9 + 2 +
  // 2 = 13. The next step adds 2 and drops those 9, leaving 6.
  ps->Simulate(0.1f);
  ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 13);
  ps->Simulate(0.1f);  // the first nine are 0.3 s old: gone
  EXPECT_EQ(ps->particleCount(), 6);
  ps->Simulate(0.1f);  // two more go, two come, and the burst at 0.45 s
  EXPECT_EQ(ps->particleCount(), 4 + 2 + 3);
  ps->SetEmissionEnabled(false);
  EXPECT_FALSE(ps->isEmitting());
  // These steps run from 0.5 s to 1.5 s. A burst at 1.45 s would still be alive at the end, so a
  // count of 0 shows that the switch silences bursts as well as the rate.
  for (int i = 0; i < 10; ++i) ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Emit(4);
  EXPECT_EQ(ps->particleCount(), 4) << "Emit works with emission off";
  ps->SetEmissionEnabled(true);
  ps->SetRateOverTime(0);
  ps->Clear();
  for (int i = 0; i < 10; ++i) ps->Simulate(0.1f);  // the next cycle fires both bursts again
  // The clock has gone from 1.5 s to 2.5 s: the seven from the burst at 2.0 s have outlived 0.25
  // s, while the three from 2.45 s remain.
  EXPECT_GE(ps->particleCount(), 3);
}

TEST_F(ParticleSystemTest, OneShotSystemStopsAfterItsDurationAndCapsAtMax) {
  ParticleSystem* ps = Make();
  ps->SetLooping(false);
  ps->SetDuration(0.5f);
  ps->SetRateOverTime(1000);
  ps->SetMaxParticles(30);
  ps->Play();
  // The rate asks for 1000 * 0.2 = 200 particles, but the maximum holds the count at 30.
  ps->Simulate(0.2f);
  EXPECT_EQ(ps->particleCount(), 30);
  // At 0.6 s the 0.5 s duration is over, so playing ends, yet the particles are younger than 1 s
  // and keep the system alive. One more second outlasts them.
  ps->Simulate(0.4f);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->IsAlive());
  ps->Simulate(1.0f);
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, GravityWorldSpaceAndPauseWithTimeScale) {
  ParticleSystem* ps = Make();
  ps->SetSimulationSpace(ParticleSimulationSpace::World);
  ps->SetStartSpeed(0, 0);
  ps->SetGravityModifier(1);
  ps->SetStartLifetime(10, 10);
  ps->transform()->SetPosition({3, 4, 0});
  ps->Emit(1);
  // Moving the emitter after Emit must not drag the particle along, since in world space it keeps
  // the place where it was born.
  ps->transform()->SetPosition({100, 0, 0});
  ps->Simulate(1.0f);
  Vector2 p = ps->particles()[0].position;
  EXPECT_NEAR(p.x, 3, 1e-4f);
  // Velocity is updated before position: from rest it becomes GRAVITY * 1 s, and that moves y from
  // 4 to 4 + GRAVITY. Moving first would leave y at 4.
  EXPECT_NEAR(p.y, 4 + ParticleSystem::GRAVITY, 1e-3f);  // one explicit Euler step

  Time::SetTimeScale(0);
  Frame();
  Frame();
  EXPECT_EQ(ps->particles()[0].position.y, p.y) << "paused game, frozen particles";
  Time::SetTimeScale(1);
}

TEST_F(ParticleSystemTest, PlayOnAwakeAndAuthoredFields) {
  SceneManager::LoadSceneNow("authored");
  // The loaded scene is now the active one, so the fixture's pointer is refreshed before Make
  // creates an object in it below.
  scene = SceneManager::GetActiveScene();
  auto* ps = Lifecycle::FindObjectOfType<ParticleSystem>();
  ASSERT_TRUE(ps);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->simulationSpace(), ParticleSimulationSpace::World);
  ps->Play();
  ps->Simulate(0.01f);
  EXPECT_EQ(ps->particleCount(), 5 + 0)
      << "the authored burst at 0 (default rate 10 adds none yet)";
  for (const auto& p : ps->particles()) EXPECT_LE(p.position.Magnitude(), 0.5f + 0.1f);

  ParticleSystem* awake = Make(true);
  EXPECT_TRUE(awake->isPlaying());
}

TEST_F(ParticleSystemTest, DragSpinColoursAndUnscaledTime) {
  ParticleSystem* ps = Make();
  ps->SetStartSpeed(10, 10);
  ps->SetStartLifetime(10, 10);
  ps->SetDrag(2);
  ps->SetStartRotation(90, 90);
  ps->SetAngularVelocity(45, 45);
  std::vector<Color> palette = {Color(1, 0, 0, 1), Color(0, 0, 1, 1)};
  ps->SetStartColors(palette);
  ps->Emit(40);
  ps->Simulate(0.5f);
  const auto& p = ps->particles()[0];
  // Drag decays speed exponentially: 2 per second over 0.5 s gives 10 * exp(-1), about 3.68. Spin
  // is linear, 45 * 0.5 = 22.5 degrees on top of the starting 90.
  EXPECT_NEAR(p.velocity.Magnitude(), 10 * std::exp(-1.0f), 1e-3f) << "drag is per second";
  EXPECT_NEAR(p.rotationDeg, 90 + 22.5f, 1e-3f);
  int red = 0, blue = 0;
  for (const auto& q : ps->particles()) {
    red += q.color == palette[0];
    blue += q.color == palette[1];
  }
  EXPECT_EQ(red + blue, 40) << "every particle takes a colour of the list";
  EXPECT_GT(red, 5);
  EXPECT_GT(blue, 5);

  // A turned particle still draws a square of its size, turned.
  RenderBatch batch;
  ps->Draw(batch);
  const auto& v = batch.vertices();
  ASSERT_GE(v.size(), 4u);
  // The first two vertices span one edge of the quad, so its length is the particle size and its y
  // part is about sin(112.5°) = 0.92.
  Vector2 side = v[1].position - v[0].position;
  EXPECT_NEAR(side.Magnitude(), 1.0f, 1e-4f);
  EXPECT_GT(std::fabs(side.y), 0.5f) << "112.5 degrees turns the bottom edge nearly upright";

  ParticleSystem* party = Make();
  party->SetUnscaledTime(true);
  party->SetStartLifetime(10, 10);
  party->Emit(1);
  // The new particle is the last in the list, so back() finds one of age 0, whereas the older ones
  // were already aged by Simulate.
  ps->Emit(1);
  Time::SetTimeScale(0);
  Frame();
  Frame();
  Time::SetTimeScale(1);
  EXPECT_GT(party->particles()[0].age, 0.0f) << "celebrations run over a stopped game";
  EXPECT_EQ(ps->particles().back().age, 0.0f);
}
