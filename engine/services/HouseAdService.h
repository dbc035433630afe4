#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Rect.h"
#include "engine/services/RewardedAdService.h"

namespace engine {

class Font;
class Texture;

/// The local rewarded-ad service: a "house ad" that covers the screen with a card and a
/// count-down on unscaled time (so it runs while the game is paused), earns the reward when
/// the count-down ends and then shows a close button in the top-right corner (centred at 92%
/// of the width and 8% of the height from the top, where replays click it); Enter, Space,
/// Escape or a pad's A, B or Start close it too. While it shows, touches, clicks, keys and pad
/// buttons go to the card, not to the game.
///
/// Settings: assets/settings/ads.json, each field overridable by <data dir>/ads.json:
///   {"adUnitId": "house-rewarded-1", "failToLoad": false, "failToShow": false,
///    "durationSec": 3, "loadDelaySec": 0.25}
/// They are read when an ad is created; an empty ad unit identifier fails every load. A field
/// of the wrong type or out of range keeps its value, with one log line per file and problem.
class HouseAdService : public RewardedAdService {
 public:
  /// Longer count-downs or loads in a settings file are refused (and the default kept).
  static constexpr double MAX_DURATION_SEC = 120;
  static constexpr double MAX_LOAD_DELAY_SEC = 30;

  struct Settings {
    std::string adUnitId = "house-rewarded-1";
    bool failToLoad = false;
    bool failToShow = false;
    float durationSec = 3.0f;    ///< count-down before the reward, unscaled seconds
    float loadDelaySec = 0.25f;  ///< how long a load takes, unscaled seconds
  };

  HouseAdService();
  ~HouseAdService() override;

  std::shared_ptr<RewardedAd> Create(const std::string& adUnitId) override;
  std::string DefaultAdUnitId() const override { return ReadSettings().adUnitId; }

  /// The settings files merged; a malformed file is reported once in the log and skipped.
  static Settings ReadSettings();

  /// Per frame, after input was polled: advances loads and the shown card, takes the card's
  /// input and delivers the ads' events.
  void Tick();
  /// Per frame, before the GUI pass: draws the shown card into the draw list.
  void Draw();

  bool showing() const;
  /// Whole seconds left on the shown card's count-down (0 once the reward is earned).
  int secondsLeft() const;
  /// The close button in screen pixels (origin bottom-left) for the current screen size.
  static Rect CloseButtonRect();

  class HouseAd;

 private:
  std::vector<std::weak_ptr<HouseAd>> _ads;
  /// Storage kept for the ads held alive during a tick.
  std::vector<std::shared_ptr<HouseAd>> _liveScratch;
  std::shared_ptr<Font> _font, _displayFont;
  std::shared_ptr<Texture> _panel, _round, _ninja;
  bool _fontTried = false;
  bool _swallowPointer = false;
  /// What was really held in the last frame (before any stripping), for the keys' and pads'
  /// own presses.
  std::vector<std::string> _lastKeys;
  GamePadState _lastPads[4];
};

}  // namespace engine
