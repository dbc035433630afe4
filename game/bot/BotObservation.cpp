/*
 * Takes a snapshot of the running game for the search and carries it between processes as one JSON
 * object. Observe fills the record from the player, camera, sandbox and route map; it leaves the
 * jump flag and the track at their defaults for its caller to set. ToJson and FromJson must agree
 * on the one-letter keys, because a key that is absent makes reading fail.
 */
#include "game/bot/BotObservation.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/bipeds/Biped.h"
#include "game/bot/RouteMap.h"
#include "game/camera/GameCamera.h"
#include "game/gameplay/Player.h"
#include "game/generation/ChamberManager.h"
#include "game/generation/LevelContext.h"
#include "game/persistence/Profile.h"
#include "game/sandbox/SandboxManager.h"

namespace game {

BotObservation BotObservation::Observe(RouteMap& map, int targetChambers) {
  BotObservation o;
  o.frame = static_cast<int64_t>(engine::Time::frameCount());
  Player* player = Player::Find();
  ChamberManager* chambers = ChamberManager::singleton();
  // Without a player or chambers only the frame is filled in; inGame stays false and progress
  // keeps its very low default.
  if (!player || !chambers) return o;
  o.inGame = true;
  // The map is brought up to date with the chambers before Locate uses it below.
  map.Update(*chambers);
  if (const auto& profile = player->Profile()) o.score = profile->Score();
  // Rounding matters because the search divides the angle by 90 to get a quarter: 89.9996 has to
  // become 90, where truncation would give 89 and the wrong quarter.
  if (SandboxManager* sandbox = SandboxManager::singleton())
    o.angle = static_cast<int>(std::lround(sandbox->WorldAngle()));
  if (GameCamera* camera = player->GameCamera()) o.nauseous = camera->Nauseous();
  o.dead = player->GameOverShown();
  // Only the first biped that exists is described.
  for (Biped* biped : player->Bipeds()) {
    if (!biped) continue;
    o.placed = true;
    if (biped->IsDeadFirstTime() || biped->Dead()) o.dead = true;
    o.position = biped->transform()->position().xy();
    o.grounded = biped->Grounded();
    break;
  }
  if (o.placed) {
    RouteMap::Where w = map.Locate(o.position);
    o.chamber = w.chamber;
    o.progress = w.progress;
  }
  // A numbered level ends by its own completion. Otherwise the score must reach the target, and
  // with a target of 0 the run never counts as complete.
  o.complete = LevelContext::level_no != 0 ? player->LevelCompleted()
                                           : targetChambers > 0 && o.score >= targetChambers;
  return o;
}

std::string BotObservation::ToJson() const {
  nlohmann::json j;
  j["f"] = frame;
  j["g"] = inGame;
  j["p"] = placed;
  j["d"] = dead;
  j["c"] = complete;
  j["x"] = position.x;
  j["y"] = position.y;
  j["k"] = chamber;
  j["r"] = progress;
  j["s"] = score;
  j["a"] = angle;
  j["o"] = grounded;
  j["n"] = nauseous;
  j["j"] = jumped;
  nlohmann::json t = nlohmann::json::array();
  for (engine::Vector2 p : track) {
    // Track points are cut to two decimals to keep the message short, so 3.14159 is sent as 3.14;
    // the position above is sent unrounded.
    t.push_back(std::round(p.x * 100.0f) / 100.0f);
    t.push_back(std::round(p.y * 100.0f) / 100.0f);
  }
  j["t"] = std::move(t);
  return j.dump();
}

// On false some fields may already be overwritten, so the record is usable only after true.
bool BotObservation::FromJson(const std::string& text, BotObservation& o) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return false;
  try {
    o.frame = j.at("f").get<int64_t>();
    o.inGame = j.at("g").get<bool>();
    o.placed = j.at("p").get<bool>();
    o.dead = j.at("d").get<bool>();
    o.complete = j.at("c").get<bool>();
    o.position = {j.at("x").get<float>(), j.at("y").get<float>()};
    o.chamber = j.at("k").get<int>();
    o.progress = j.at("r").get<float>();
    o.score = j.at("s").get<int>();
    o.angle = j.at("a").get<int>();
    o.grounded = j.at("o").get<bool>();
    o.nauseous = j.at("n").get<bool>();
    o.jumped = j.at("j").get<bool>();
    o.track.clear();
    const auto& t = j.at("t");
    // Numbers are read in pairs and a leftover one is ignored: five numbers give two points.
    for (size_t i = 0; i + 1 < t.size(); i += 2)
      o.track.push_back({t[i].get<float>(), t[i + 1].get<float>()});
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  return true;
}

}  // namespace game
