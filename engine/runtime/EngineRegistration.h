#pragma once

namespace engine {

class Registry;

/// The engine's registration list (before the game's).
void RegisterEngine(Registry& r);

}  // namespace engine
