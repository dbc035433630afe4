#pragma once

#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace engine {

/// What a rewarded ad pays out, as the ad service reports it.
struct AdReward {
  std::string type;
  double amount = 0;
};

/// One rewarded ad of an ad service: load it, then show it once. Every event is delivered on
/// the main loop (from the service's per-frame tick, never from inside Load or Show), so the
/// handlers may touch game objects.
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;

  /// Starts loading with a default request (no targeting); ends in OnAdLoaded or
  /// OnAdFailedToLoad.
  virtual void Load() = 0;
  virtual bool IsLoaded() const = 0;
  /// Shows a loaded ad: OnAdOpening, OnUserEarnedReward when it has been watched, OnAdClosed
  /// when the player closes it; OnAdFailedToShow when it cannot be shown.
  virtual void Show() = 0;

  Event<> OnAdLoaded;
  Event<std::string> OnAdFailedToLoad;  ///< the service's message
  Event<> OnAdOpening;
  Event<std::string> OnAdFailedToShow;  ///< the service's message
  Event<AdReward> OnUserEarnedReward;
  Event<> OnAdClosed;
};

/// The platform's rewarded-video ad service. The default is the local house ad
/// (HouseAdService); tests may install their own.
class RewardedAdService {
 public:
  virtual ~RewardedAdService() = default;

  /// A new, unloaded ad for the ad unit. The caller owns it; dropping it cancels its events.
  virtual std::shared_ptr<RewardedAd> Create(const std::string& adUnitId) = 0;
  /// The ad unit this build is configured with.
  virtual std::string DefaultAdUnitId() const = 0;

  /// The installed service, made (as the house ad) on first use.
  static RewardedAdService& Instance();
  /// Replaces the service (null goes back to the default on next use).
  static void SetInstance(std::unique_ptr<RewardedAdService> service);
};

}  // namespace engine
