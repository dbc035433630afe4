/*
 * Loads the chamber-manager setup into an empty scene and lets that manager build the chain,
 * turning each placement it reports into an entry for the caller. The order matters: the level or
 * seed goes into LevelContext and the listener is attached before the scene's roots are activated,
 * because activation makes the first batch. Further chambers come from telling the manager, number
 * by number, that a chamber was entered. ToJsonLine works on a finished entry alone and needs no
 * scene.
 */
#include "game/generation/ChainLayout.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "game/generation/LevelContext.h"
#include "game/generation/RandomGen.h"

namespace game {

namespace {

const char* ChoiceName(ChamberManager::Choice c) {
  switch (c) {
    case ChamberManager::Choice::StartingCap:
      return "StartingCap";
    case ChamberManager::Choice::Tunnel:
      return "Tunnel";
    case ChamberManager::Choice::LevelEnd:
      return "LevelEnd";
    case ChamberManager::Choice::ProgressiveCap:
      return "ProgressiveCap";
    // Continuous, and any choice without a case above, ends up here.
    default:
      return "Continuous";
  }
}

// The names must stand in the order of Direction's values, since the value is the index. The mask
// keeps that index within the four entries.
const char* DirectionName(Direction d) {
  static const char* const names[] = {"Left", "Right", "Up", "Down"};
  return names[static_cast<int>(d) & 3];
}

ChainLayout::Entry MakeEntry(const ChamberManager::ChamberPlacement& p, int number) {
  ChainLayout::Entry e;
  e.number = number;
  e.choice = p.choice;
  e.chamberTemplate = p.ChamberTemplate();
  e.templateName = e.chamberTemplate ? e.chamberTemplate->gameObject()->name() : "";
  e.entranceIsA = p.entranceIsA();
  e.rotation = p.rotation();
  e.position = p.Position;
  e.bounds = p.Bounds();
  e.entrancePoint = p.EntrancePoint();
  e.exitPoint = p.ExitPoint();
  e.entranceDirection = p.EntranceDirection();
  e.exitDirection = p.ExitDirection();
  e.copy = p.RuntimeChamber.Get();
  return e;
}

}  // namespace

bool ChainLayout::Run(const Settings& settings, const std::function<void(const Entry&)>& onEntry,
                      std::string& error, Stats* stats) {
  if (settings.level != 0) {
    if (settings.level < 1 || settings.level > 100) {
      error = "level " + std::to_string(settings.level) + " does not exist (1 to 100)";
      return false;
    }
    if (!LevelContext::SelectLevel(settings.level)) {
      error = "the level catalogue does not know level " + std::to_string(settings.level);
      return false;
    }
    // The seed is static state, so one set by an earlier free-mode run is removed before a level
    // is laid out.
    LevelContext::freeModeState.clear();
  } else {
    LevelContext::SelectFreeMode();
    if (!settings.seedJson.empty()) {
      // The parsed state serves only to reject bad text; the original string is what gets stored
      // below.
      RandomGen::State state;
      std::string why;
      if (!RandomGen::ParseState(settings.seedJson, state, why)) {
        error = "--seed: not a generator state (" + why + "): " + settings.seedJson;
        return false;
      }
    }
    LevelContext::freeModeState = settings.seedJson;
  }

  engine::Scene* scene = engine::SceneManager::CreateEmptyScene("chain_layout");
  try {
    engine::SceneLoader::LoadInto(*scene, settings.setupPath);
  } catch (const engine::AssetError& e) {
    error = e.what();
    return false;
  }
  ChamberManager* manager = scene->FindObjectOfType<ChamberManager>(true);
  if (!manager) {
    error = settings.setupPath + ": no ChamberManager";
    return false;
  }
  int spawned = 0;
  manager->SetSpawnListener([&](const ChamberManager::ChamberPlacement& p) {
    bool cap = p.choice == ChamberManager::Choice::ProgressiveCap;
    // Caps take -1 and do not advance the counter: chamber, chamber, cap, chamber are numbered 0,
    // 1, -1, 2. The counter therefore also tells the streaming loop how many real chambers exist.
    onEntry(MakeEntry(p, cap ? -1 : spawned++));
  });
  engine::Lifecycle::ActivateRoots(scene);
  if (!manager->valid()) {
    error = settings.setupPath + ": the chamber manager cannot make a chain (see the log)";
    return false;
  }
  engine::Lifecycle::EndOfFrame();
  // Adds one batch to the optional statistics. Batches with 0, 3 and 1 re-plans give 3 batches, a
  // total of 4 and a maximum of 3.
  auto count = [&](int replans) {
    if (!stats) return;
    ++stats->batches;
    stats->totalReplans += replans;
    stats->maxReplans = std::max(stats->maxReplans, replans);
  };
  count(manager->lastReplanCount());

  // The flock enters the chambers one after the other.
  int entered = 0;
  // The default of -1 chambers makes the first test false at once, leaving just the first batch.
  // The count is tested between steps, so a step that spawns several can overshoot: with 10 asked
  // for and 8 spawned, a step adding 4 ends at 12. The second test ends the loop once no planned
  // chamber is left to enter.
  while (spawned < settings.chambers && entered < manager->nextChamberNumber()) {
    int before = manager->nextChamberNumber();
    manager->UpdateAutoGeneration(entered++);
    // An unchanged next number means that this step planned nothing; the manager would still
    // report the previous batch's re-plans, which would then be counted twice.
    if (manager->nextChamberNumber() != before) count(manager->lastReplanCount());
    engine::Lifecycle::EndOfFrame();
  }
  // The listener refers to locals of this call, while the scene and its manager stay loaded
  // afterwards.
  manager->SetSpawnListener(nullptr);
  return true;
}

std::string ChainLayout::ToJsonLine(const Entry& e) {
  using ojson = nlohmann::ordered_json;
  auto point = [](engine::Vector2 p) { return ojson::array({p.x, p.y}); };
  // The ordered variant writes keys in the order of insertion, where the plain json type would
  // sort them by name.
  ojson j;
  // A cap's -1 is written as null.
  j["number"] = e.number >= 0 ? ojson(e.number) : ojson(nullptr);
  j["template"] = e.templateName;
  j["type"] = ChoiceName(e.choice);
  j["entranceIsA"] = e.entranceIsA;
  // The enum value counts quarter turns, so 3 is printed as 270 degrees.
  j["rotation"] = static_cast<int>(e.rotation) * 90;
  j["position"] = point(e.position);
  j["bounds"] = {{"min", point(e.bounds.min().xy())}, {"max", point(e.bounds.max().xy())}};
  j["entrance"] = {{"point", point(e.entrancePoint)},
                   {"direction", DirectionName(e.entranceDirection)}};
  j["exit"] = {{"point", point(e.exitPoint)}, {"direction", DirectionName(e.exitDirection)}};
  if (e.chamberTemplate)
    j["direction"] =
        e.chamberTemplate->ChamberDirection() == ChamberDirection::Straight ? "Straight" : "Turn";
  return j.dump();
}

}  // namespace game
