#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace game {

class RouteMap;

/// What the bot's search learns of a simulated run at the end of a step: where the ninja is,
/// how far along the chain, whether it died or finished. Only read, never changed.
struct BotObservation {
  int64_t frame = 0;
  bool inGame = false;    ///< the game scene and its player are running
  bool placed = false;    ///< the ninja is in the world
  bool dead = false;      ///< it died (the continue menu), or the game is over
  bool complete = false;  ///< the level is complete, or the chambers asked for were entered
  engine::Vector2 position;
  int chamber = -1;
  float progress = -1.0e4f;
  int score = 0;
  int angle = 0;  ///< world angle, degrees
  bool grounded = false;
  bool nauseous = false;
  bool jumped = false;  ///< a jump began during the step
  /// Where the ninja went during the step (a point every few frames).
  std::vector<engine::Vector2> track;

  /// Looks at the running game. `targetChambers` > 0 finishes a free-mode run after that many
  /// chambers were entered.
  static BotObservation Observe(RouteMap& map, int targetChambers);

  std::string ToJson() const;
  static bool FromJson(const std::string& text, BotObservation& out);
};

}  // namespace game
