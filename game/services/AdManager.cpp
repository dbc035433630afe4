/*
 * Runs the rewarded video behind the game-over menu's resume command. The command sets the reward
 * kind and shows the loaded ad; the reward event then revives the flock, or marks a revival that
 * the close event carries out. Closing also prepares the next ad. A global handle names the one
 * live instance, and the other lifecycle methods check it so that a duplicate leaves the shared
 * state alone.
 */
#include "game/services/AdManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/services/RewardedAdService.h"
#include "game/UISignal.h"
#include "game/gameplay/Player.h"
#include "game/sandbox/SandboxManager.h"

namespace game {

QT_DEFINE_COMPONENT(AdManager)

namespace {
engine::Handle<AdManager> g_instance;
}

void AdManager::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_adUnitId);
}

AdManager* AdManager::Instance() {
  return g_instance.Get();
}

void AdManager::Awake() {
  // A duplicate leaves before it subscribes to the resume event; otherwise one press would be
  // answered twice.
  if (AdManager* live = g_instance.Get(); live && live != this) {
    Destroy(gameObject());
    return;
  }
  g_instance = this;
  _resumeWithAd = SandboxManager::OnResumeWithAd.Add(this, &AdManager::ResumeWithAd);
}

void AdManager::ResumeWithAd() {
  // Set before playing, because HandleUserEarnedReward reads the kind when the reward arrives.
  WHAT_REWARD = REWARD_RESUME;
  playAd();
}

void AdManager::Start() {
  // Keeps a duplicate that still gets its Start from surviving scene loads or creating a second
  // ad.
  if (g_instance.Get() != this) return;
  gameObject()->DontDestroyOnLoad();
  initRewardedAd();
}

void AdManager::OnDestroy() {
  // A duplicate being removed must not reset the handle of the live instance.
  if (g_instance.Get() != this) return;
  g_instance.Reset();
  _resumeWithAd.Disconnect();
  _adEvents.Clear();
  _rewardedAd.reset();
}

std::string AdManager::AdUnitId() const {
  return _adUnitId.empty() ? engine::RewardedAdService::Instance().DefaultAdUnitId() : _adUnitId;
}

void AdManager::initRewardedAd() {
  // The old ad's handlers go first, so that a late event from it cannot be taken for one of the
  // new ad.
  _adEvents.Clear();
  _rewardedAd = engine::RewardedAdService::Instance().Create(AdUnitId());
  // Without an ad there is nothing to listen to; the next playAd finds the pointer null and tries
  // again.
  if (!_rewardedAd) return;
  _adEvents += _rewardedAd->OnAdLoaded.Add(this, &AdManager::HandleRewardedAdLoaded);
  _adEvents += _rewardedAd->OnUserEarnedReward.Add(this, &AdManager::HandleUserEarnedReward);
  _adEvents += _rewardedAd->OnAdClosed.Add(this, &AdManager::HandleRewardedAdClosed);
  _adEvents += _rewardedAd->OnAdFailedToShow.Add(this, &AdManager::HandleRewardedAdFailedToShow);
  _adEvents += _rewardedAd->OnAdOpening.Add(this, &AdManager::HandleRewardedAdOpening);
  _rewardedAd->Load();
}

void AdManager::playAd() {
  // An ad object exists from the moment loading starts, so the pointer alone does not mean that it
  // can be shown.
  if (_rewardedAd && _rewardedAd->IsLoaded()) {
    _rewardedAd->Show();
    return;
  }
  initRewardedAd();
  // Nothing comes of this press; the player should know, and may press again.
  SayVideoFailed();
}

void AdManager::SayVideoFailed() {
  if (Player* player = Player::Find())
    if (UISignal* signal = player->UIEventDelegate()) signal->Invoke(SandboxEvent::VideoFailed);
}

void AdManager::Revive() {
  if (Player* player = Player::Find()) player->revivePlayer();
}

void AdManager::HandleRewardedAdLoaded() {
  engine::Log::Write("HandleRewardedAdLoaded event received");
}

void AdManager::HandleRewardedAdOpening() {
  _showing = true;
  engine::Log::Write("HandleRewardedAdOpening event received");
}

void AdManager::HandleRewardedAdFailedToShow(std::string message) {
  _showing = false;
  engine::Log::Write("HandleRewardedAdFailedToShow event received with message: " + message);
  SayVideoFailed();
}

void AdManager::HandleRewardedAdClosed() {
  _showing = false;
  // The mark is copied and cleared before anything else runs, so one earned reward revives the
  // flock once and does not carry over to the next ad.
  bool revive = _revivalPending;
  _revivalPending = false;
  initRewardedAd();
  if (revive) Revive();
}

void AdManager::HandleUserEarnedReward(engine::AdReward reward) {
  (void)reward;
  if (WHAT_REWARD != REWARD_RESUME) return;
  engine::Log::Write("MYTAG Ad Finished : REWARD_RESUME ");
  // The ad still covers the screen: the grace would run out unseen behind it, so the revival
  // waits for the close.
  if (_showing)
    _revivalPending = true;
  else
    Revive();
}

}  // namespace game
