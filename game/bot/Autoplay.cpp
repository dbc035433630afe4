#include "game/bot/Autoplay.h"

#include <cstdio>
#include <memory>

#include "engine/platform/Branching.h"
#include "engine/platform/FileService.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Options.h"
#include "game/bot/AutoplayModule.h"
#include "game/bot/PlannerModule.h"

namespace game {

int Autoplay::StartUp(const engine::Options& o) {
  if (!o.autoplay && o.autoplayPlanner.empty()) return -1;
  if (!engine::Branching::Supported()) {
    std::fprintf(stderr, "quarterturn: --autoplay needs the desktop game\n");
    return 2;
  }
  if (!o.autoplayPlanner.empty()) {
    // The search shares the player's data folder for what the game reads from it; nothing it
    // plays may be written there.
    engine::FileService::SetWritesDiscarded(true);
    engine::Branching::EndWithParent();
    engine::Engine::instance().AddModule(std::make_unique<PlannerModule>(o));
    return -1;
  }
  engine::Engine::instance().AddModule(std::make_unique<AutoplayModule>(o));
  return -1;
}

}  // namespace game
