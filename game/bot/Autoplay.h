#pragma once

namespace engine {
struct Options;
}

namespace game {

/// The bot's start-up step: --autoplay plays the game by the bot (AutoplayModule), and the
/// search process it starts (--autoplay-planner) runs the search (PlannerModule).
class Autoplay {
 public:
  /// -1 to go on; 2 when the bot cannot run here.
  static int StartUp(const engine::Options& o);
};

}  // namespace game
