#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/Replay.h"

namespace game {

/// The keys the bot presses, as the player's bindings name them (a rebound key set plays too).
struct BotKeys {
  std::string left = "Left", right = "Right", jump = "Space", rotate = "R";
  /// The first key of each action in the current input settings.
  static BotKeys FromBindings();
};

/// One step of the bot's play: what a person does with the controls for a short while. Every
/// step becomes plain replay events (a touch, keys held and let go), so the bot can do nothing
/// a person could not.
struct BotAction {
  enum class Kind : uint8_t {
    Place = 0,  ///< touch the screen at (x, y) to place the ninja
    Walk = 1,   ///< hold left or right
    Jump = 2,   ///< press jump, holding left, right or neither
    Turn = 3,   ///< turn the world toward a side (walking that way first for a frame if needed)
    Wait = 4,   ///< let go of everything
  };
  Kind kind = Kind::Wait;
  int8_t direction = 0;      ///< -1 left, +1 right, 0 neither
  int16_t frames = 1;        ///< how long the step lasts
  float x = 0.5f, y = 0.5f;  ///< Place: where, as fractions of the window (0,0 top left)

  /// The frame before which a placement waits (the game scene needs a moment to start).
  static constexpr int64_t EARLIEST_PLACE_FRAME = 24;

  /// The replay events that play this step from `startFrame`; `lastMove` is the side the ninja
  /// last walked (+1 or -1), which a turn goes toward.
  void AppendEvents(int64_t startFrame, int lastMove, const BotKeys& keys,
                    std::vector<engine::Replay::Event>& out) const;
  /// Frames from `startFrame` to the end of the step.
  int64_t Length(int64_t startFrame) const;
  /// The side the ninja last walked after this step.
  int LastMoveAfter(int lastMove) const;

  /// A short text form ("W-24", "J+24", "T-", "P0.5,0.5") for the search's messages.
  std::string Encode() const;
  static bool Decode(const std::string& text, BotAction& out);

  /// The steps the search tries from a state: placements until the ninja is in the world,
  /// then walks, jumps, turns and waits of a few lengths.
  static const std::vector<BotAction>& PlacementChoices();
  static const std::vector<BotAction>& PlayChoices();
};

}  // namespace game
