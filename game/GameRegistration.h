#pragma once

#include <string>

namespace engine {
class Registry;
}

namespace game {

/// The game's registration list (after the engine's).
void RegisterGame(engine::Registry& r);

/// Runs the engine's list and then the game's into the program's registry, once per process
/// (later calls give the first call's answer). False with one line per problem in `error`, such
/// as a name registered twice. The game, its tools, tests and benchmarks all start here.
bool RegisterEngineAndGame(std::string& error);

}  // namespace game
