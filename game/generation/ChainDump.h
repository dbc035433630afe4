#pragma once

namespace engine {
struct Options;
}

namespace game {

/// The chain's start-up step: checks --seed and hands it to free-mode games; with
/// --dump-chain, prints the laid-out chamber chain as JSON lines and ends the program.
class ChainDump {
 public:
  /// An exit code to stop with (0 after a dump, 1 when it failed, 2 for a bad --seed), or -1.
  static int StartUp(const engine::Options& o);
};

}  // namespace game
