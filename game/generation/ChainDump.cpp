// `quarterturn --dump-chain`: prints the laid-out chamber chain as JSON lines and exits.
// Also hands --seed to free-mode games.

#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Options.h"
#include "game/generation/ChainLayout.h"
#include "game/generation/ChamberManager.h"
#include "game/generation/LevelContext.h"
#include "game/generation/Pickup.h"
#include "game/generation/RandomGen.h"

namespace game {

namespace {

std::string PickupName(PickupType type) {
  const int i = static_cast<int>(type);
  using Names = engine::EnumNames<PickupType>;
  return i >= 0 && i < Names::count ? Names::names[i] : std::to_string(i);
}

int DumpChain(const engine::Options& o) {
  ChainLayout::Settings s;
  s.level = o.level;
  s.seedJson = o.seedJson;
  s.chambers = o.chambers;
  std::string error;
  bool ok = ChainLayout::Run(
      s,
      [](const ChainLayout::Entry& e) {
        std::fputs(ChainLayout::ToJsonLine(e).c_str(), stdout);
        std::fputc('\n', stdout);
      },
      error);
  std::fflush(stdout);
  if (!ok) {
    std::fprintf(stderr, "quarterturn: --dump-chain: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int SetUp(const engine::Options& o) {
  if (!o.seedJson.empty()) {
    RandomGen probe;
    if (!probe.SetStateJson(o.seedJson)) {
      std::fprintf(stderr, "quarterturn: bad value for --seed: not a generator state\n");
      return 2;
    }
  }
  if (o.dumpChain) {
    if (o.level != 0 && !o.seedJson.empty()) {
      std::fprintf(stderr, "quarterturn: --seed applies to free mode only\n");
      return 2;
    }
    return DumpChain(o);
  }
  LevelContext::freeModeState = o.seedJson;
  engine::Engine::instance().AddReportContributor([](engine::Report& r) {
    if (ChamberManager* m = ChamberManager::singleton()) {
      r.SetInt("chambersSpawned", m->nextChamberNumber());
      r.SetInt("currentChamber", m->currentChamberNumber());
      r.SetString("currentPickup", PickupName(m->CurrentPickup()));
      // The pick-ups still lying in the chain, by chamber: "2:Nitro,3:Coin".
      std::string waiting;
      const auto& placed = m->placedChambers();
      for (size_t i = 0; i < placed.size(); ++i) {
        Pickup* pickup = placed[i].RuntimePickup.Get();
        if (!pickup || !pickup->gameObject()->activeInHierarchy()) continue;
        // The window of placed chambers ends chambersAtOnce before the next number.
        const int number = static_cast<int>(i) + m->nextChamberNumber() - m->chambersAtOnce();
        if (!waiting.empty()) waiting += ",";
        waiting += std::to_string(number) + ":" + PickupName(pickup->PickupType());
      }
      r.SetString("pickupsWaiting", waiting);
    }
  });
  return -1;
}

[[maybe_unused]] const bool registered = engine::Bootstrap::Add(50, SetUp);

}  // namespace

}  // namespace game
