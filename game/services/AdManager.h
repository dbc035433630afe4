#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class RewardedAd;
struct AdReward;
}  // namespace engine

namespace game {

/// Keeps one rewarded ad loaded at all times and revives the flock when a watched ad pays out
/// the pending reward kind. Survives scene loads; the first instance wins (a scene that is
/// loaded again brings a new one, which removes itself). The ad service delivers every event
/// on the main loop.
class AdManager : public engine::Component {
  QT_COMPONENT(AdManager, engine::Component)

 public:
  /// Reward kind for resuming the game.
  static inline int32_t REWARD_RESUME = 33;
  /// The reward kind the next watched ad pays out; 0 until a caller sets it.
  static inline int32_t WHAT_REWARD = 0;

  AdManager() = default;
  /// A copy keeps the ad unit setting, not the ad.
  AdManager(const AdManager& other) : engine::Component(other), _adUnitId(other._adUnitId) {}

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Drops the current ad, creates a fresh one for the ad unit and starts loading it.
  void initRewardedAd();
  /// Shows the ad when it is loaded; otherwise starts loading a fresh one and shows nothing.
  void playAd();
  /// The game-over menu's resume: an ad whose reward revives the flock.
  void ResumeWithAd();

  void HandleRewardedAdLoaded();
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(std::string message);
  void HandleRewardedAdClosed();
  void HandleUserEarnedReward(engine::AdReward reward);

  /// The live instance, or null.
  static AdManager* Instance();
  const std::shared_ptr<engine::RewardedAd>& rewardedAd() const { return _rewardedAd; }
  /// The ad unit in use: the authored one, else the ad service's configured one.
  std::string AdUnitId() const;
  /// An ad is on screen (opened and not yet closed).
  bool showing() const { return _showing; }
  /// A revival was earned and waits for the ad to be closed.
  bool revivalPending() const { return _revivalPending; }

 private:
  /// Revives the scene's flock now (the ad is gone) and tells nobody if there is none.
  static void Revive();
  /// Tells the game scene's screen that the video did not come.
  static void SayVideoFailed();

  /// Authored ad unit identifier; empty takes the one configured for the ad service.
  std::string _adUnitId;
  std::shared_ptr<engine::RewardedAd> _rewardedAd;
  engine::Connections _adEvents;
  engine::Connection _resumeWithAd;
  bool _showing = false;
  bool _revivalPending = false;
};

}  // namespace game
