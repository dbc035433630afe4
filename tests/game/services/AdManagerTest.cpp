/*
 * Runs the ad manager against a fake ad service, so that loading, showing and rewarding happen
 * only when a test asks for them. SetUp installs the fake, creates the manager in an empty scene
 * and runs one frame, in which the manager requests its first ad. The tests then raise the ad's
 * events by hand and read the effect from the fake's counters, the log and the static reward kind.
 * That kind and the installed service outlast a test, so they are reset around it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/runtime/Engine.h"
#include "engine/services/RewardedAdService.h"
#include "game/sandbox/SandboxManager.h"
#include "game/services/AdManager.h"
#include "tests/support/WorldReset.h"

using game::AdManager;

namespace {

/// An ad that does only what the test tells it.
class FakeAd : public engine::RewardedAd {
 public:
  // Counts the request and does no more: the test sets `loaded` and raises the loaded event
  // itself, so the two can be tried apart.
  void Load() override { ++loads; }
  bool IsLoaded() const override { return loaded; }
  void Show() override { ++shows; }
  bool loaded = false;
  int loads = 0, shows = 0;
};

class FakeAdService : public engine::RewardedAdService {
 public:
  std::shared_ptr<engine::RewardedAd> Create(const std::string& adUnitId) override {
    auto ad = std::make_shared<FakeAd>();
    units.push_back(adUnitId);
    // Kept as a weak pointer, so the fake does not hold the ad alive and an expired entry proves
    // that the manager has let go of it.
    made.push_back(ad);
    return ad;
  }
  std::string DefaultAdUnitId() const override { return "fake-unit"; }
  std::vector<std::string> units;
  std::vector<std::weak_ptr<FakeAd>> made;
};

class AdManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::DropWorld();
    auto owned = std::make_unique<FakeAdService>();
    // The raw pointer is taken before ownership moves to the service slot; it stays valid until
    // TearDown clears that slot.
    service = owned.get();
    engine::RewardedAdService::SetInstance(std::move(owned));
    AdManager::WHAT_REWARD = 0;
    scene = engine::SceneManager::CreateEmptyScene("game");
    ads = scene->CreateGameObject("Ads")->AddComponent<AdManager>();
    Frame();  // start: the first ad loads
  }
  void TearDown() override {
    // The scene goes first, so the manager and the ad it holds are gone before the service that
    // made the ad.
    engine::SceneManager::UnloadAll();
    engine::Lifecycle::ResetAll();
    engine::RewardedAdService::SetInstance(nullptr);
    AdManager::WHAT_REWARD = 0;
  }
  void Frame() { engine::Engine::instance().RunFrame(1.0f / 60.0f); }
  // The cast holds because the fake service makes nothing but FakeAd objects. Ask again after a
  // call that may replace the ad, since the old pointer does not follow.
  FakeAd* Current() { return static_cast<FakeAd*>(ads->rewardedAd().get()); }

  FakeAdService* service = nullptr;
  engine::Scene* scene = nullptr;
  AdManager* ads = nullptr;
};

TEST_F(AdManagerTest, StartsLoadingOneAdForTheConfiguredUnit) {
  EXPECT_EQ(AdManager::REWARD_RESUME, 33);
  ASSERT_EQ(service->units, std::vector<std::string>{"fake-unit"});
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->loads, 1);
  // A count of 1 shows that the manager subscribed once to the event; twice would log or reward
  // twice.
  EXPECT_EQ(Current()->OnAdLoaded.Count(), 1u);
  EXPECT_EQ(Current()->OnAdOpening.Count(), 1u);
  EXPECT_EQ(Current()->OnAdFailedToShow.Count(), 1u);
  EXPECT_EQ(Current()->OnUserEarnedReward.Count(), 1u);
  EXPECT_EQ(Current()->OnAdClosed.Count(), 1u);
  EXPECT_EQ(Current()->OnAdFailedToLoad.Count(), 0u) << "a failed load waits for the next request";
}

TEST_F(AdManagerTest, PlayShowsALoadedAdAndOtherwiseLoadsAFreshOne) {
  FakeAd* first = Current();
  ads->playAd();  // still loading: nothing shown, a new ad starts loading
  EXPECT_EQ(first->shows, 0);
  EXPECT_TRUE(service->made[0].expired()) << "the previous ad is dropped";
  ASSERT_EQ(service->made.size(), 2u);
  Current()->loaded = true;
  ads->playAd();
  EXPECT_EQ(Current()->shows, 1);
  // A loaded ad is shown as it is, so the number of ads made stays at 2.
  EXPECT_EQ(service->made.size(), 2u);
}

TEST_F(AdManagerTest, HandlersLogTheirEventsAndAClosedAdIsReplaced) {
  engine::LogCapture log;
  Current()->OnAdLoaded.Invoke();
  Current()->OnAdOpening.Invoke();
  Current()->OnAdFailedToShow.Invoke("no network");
  EXPECT_TRUE(log.Contains("HandleRewardedAdLoaded event received"));
  EXPECT_TRUE(log.Contains("HandleRewardedAdOpening event received"));
  EXPECT_TRUE(log.Contains("HandleRewardedAdFailedToShow event received with message: no network"));
  EXPECT_EQ(service->made.size(), 1u) << "a failure to show does not reload";
  Current()->OnAdClosed.Invoke();
  // Closing makes the manager request the next ad at once, so Current() is now the second ad, with
  // its one load already asked for.
  ASSERT_EQ(service->made.size(), 2u);
  EXPECT_EQ(Current()->loads, 1);
}

TEST_F(AdManagerTest, OnlyTheResumeRewardKindRevives) {
  struct Case {
    int32_t whatReward;
    bool revives;
  };
  // Only a kind equal to REWARD_RESUME, which is 33, counts; 7 stands for an arbitrary other
  // value.
  const Case cases[] = {{0, false}, {7, false}, {33, true}};
  for (const Case& c : cases) {
    AdManager::WHAT_REWARD = c.whatReward;
    engine::LogCapture log;
    Current()->OnUserEarnedReward.Invoke(engine::AdReward{"Reward", 1});
    // No player in this scene: the reward is logged and revives nothing, without error.
    EXPECT_EQ(log.Contains("MYTAG Ad Finished : REWARD_RESUME "), c.revives) << c.whatReward;
  }
  // The kind stays set, so a later reward counts too.
  engine::LogCapture log;
  // The kind is still 33 from the last row, and an empty reward counts as much as a filled one:
  // the manager goes by the kind, not by the reward's content.
  Current()->OnUserEarnedReward.Invoke(engine::AdReward{});
  EXPECT_EQ(log.Count("MYTAG Ad Finished : REWARD_RESUME "), 1u);
}

TEST_F(AdManagerTest, TheResumeCommandAsksForAResumeReward) {
  EXPECT_EQ(game::SandboxManager::OnResumeWithAd.Count(), 1u);
  Current()->loaded = true;
  game::SandboxManager::OnResumeWithAd.Invoke();
  // The command sets the kind before the reward can come, so the handler will recognise it as a
  // resume.
  EXPECT_EQ(AdManager::WHAT_REWARD, AdManager::REWARD_RESUME);
  EXPECT_EQ(Current()->shows, 1);
}

TEST_F(AdManagerTest, SurvivesSceneLoadsAndTheFirstInstanceStays) {
  engine::SceneManager::CreateEmptyScene("game again");
  auto* again =
      engine::SceneManager::GetActiveScene()->CreateGameObject("Ads")->AddComponent<AdManager>();
  // A handle turns false once its object is destroyed, which the raw pointer could not tell.
  engine::Handle<AdManager> later(again);
  Frame();
  EXPECT_FALSE(later) << "the reloaded scene's ad manager removes itself";
  EXPECT_EQ(AdManager::Instance(), ads);
  EXPECT_EQ(service->made.size(), 1u) << "no second ad";
  engine::Object::DestroyImmediate(ads->gameObject());
  // The command is static and outlives the manager, so the manager has to unsubscribe when
  // destroyed; a handler left behind would call into a dead object.
  EXPECT_EQ(game::SandboxManager::OnResumeWithAd.Count(), 0u);
}

}  // namespace
