/*
 * Keeps one level's best run and turns it into file text and back. While recording, points gather
 * in the track and SpriteIndex swaps picture names for indexes, which ToText writes beside the
 * input events. FromText checks such text step by step, and At then blends the points to give a
 * place for a moment of game time. At relies on the track being in time order, which FromText
 * enforces.
 */
#include "game/gameplay/GhostRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"

namespace game {

using nlohmann::json;

std::string GhostRun::FileName(int level) {
  char name[32];
  // The number is padded to three digits, so level 7 gives "ghost_007.json" and level 1234 gives
  // "ghost_1234.json".
  std::snprintf(name, sizeof name, "ghost_%03d.json", level);
  return name;
}

std::string GhostRun::PathFor(int level) {
  return engine::Application::persistentDataPath() + "/" + FileName(level);
}

// Points hold these indexes, so entries may be appended to the list but must not be reordered or
// removed while a track uses them.
int GhostRun::SpriteIndex(const std::string& name) {
  auto it = std::find(sprites.begin(), sprites.end(), name);
  if (it != sprites.end()) return static_cast<int>(it - sprites.begin());
  sprites.push_back(name);
  return static_cast<int>(sprites.size()) - 1;
}

namespace {

float Rounded(float v, float step) {
  // Rounds to the nearest whole number of steps: 1.23456 with step 0.001 is 1235 steps, about
  // 1.235.
  return std::round(v / step) * step;
}

/// Only the game's own pictures: a ghost file names them, and a file from elsewhere must not
/// make the game open anything else.
bool IsArtName(const std::string& s) {
  // rfind from position 0 can match only at the very start, so this is a prefix test.
  // "art/../x.png" has the prefix but fails on its "..".
  return s.rfind("art/", 0) == 0 && s.find("..") == std::string::npos && s.size() < 200 &&
         s.ends_with(".png");
}

}  // namespace

std::string GhostRun::ToText() const {
  json t = json::array();
  for (const Point& p : track)
    t.push_back({Rounded(p.t, 0.001f), Rounded(p.position.x, 0.001f), Rounded(p.position.y, 0.001f),
                 Rounded(p.angleDeg, 0.1f), p.flipX ? 1 : 0, p.sprite});
  json ghost = {{"level", level},
                {"seconds", Rounded(seconds, 0.001f)},
                {"sprites", sprites},
                {"track", std::move(t)}};
  return engine::Replay::FileText(
      events, {"\"comment\": \"The best run of level " + std::to_string(level) +
                   " in this game: its input, and the track the ghost of the ninja follows.\"",
               "\"ghost\": " + ghost.dump()});
}

bool GhostRun::FromText(const std::string& text, int expectedLevel, GhostRun& out,
                        std::string& error) {
  // Everything is read into a local run and moved to out at the end, so a refused file leaves out
  // as it was.
  GhostRun g;
  try {
    g.events = engine::Replay::Parse(text, FileName(expectedLevel)).events();
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  // With exceptions off, bad text gives a discarded value, which is not an object and ends in the
  // error below.
  json j = json::parse(text, nullptr, false);
  const json* ghost = j.is_object() && j.contains("ghost") ? &j["ghost"] : nullptr;
  if (!ghost || !ghost->is_object()) {
    error = "no ghost in it";
    return false;
  }
  auto number = [&](const json& v, float& into) {
    if (!v.is_number()) return false;
    into = v.get<float>();
    return std::isfinite(into);
  };
  const json& level = (*ghost)["level"];
  if (!level.is_number_integer() || level.get<int>() != expectedLevel) {
    error = "it is not the ghost of level " + std::to_string(expectedLevel);
    return false;
  }
  g.level = expectedLevel;
  if (!number((*ghost)["seconds"], g.seconds) || g.seconds <= 0) {
    error = "seconds: expected a time above 0";
    return false;
  }
  const json& sprites = (*ghost)["sprites"];
  if (!sprites.is_array() || sprites.size() > 1000) {
    error = "sprites: expected a list of the game's pictures";
    return false;
  }
  for (const json& s : sprites) {
    if (!s.is_string() || !IsArtName(s.get<std::string>())) {
      error = "sprites: " + s.dump() + " is not one of the game's pictures";
      return false;
    }
    g.sprites.push_back(s.get<std::string>());
  }
  const json& track = (*ghost)["track"];
  if (!track.is_array() || track.size() > MAX_POINTS) {
    error = "track: expected a list of at most " + std::to_string(MAX_POINTS) + " points";
    return false;
  }
  // Times may repeat but not fall: 0.5, 0.5, 0.6 passes and 0.5, 0.4 is refused. With three
  // pictures, sprite 2 passes and 3 does not; -1, the default of a Point, passes too.
  float last = -1.0f;
  for (size_t i = 0; i < track.size(); ++i) {
    const json& p = track[i];
    Point q;
    float flip = 0, sprite = 0;
    if (!p.is_array() || p.size() != 6 || !number(p[0], q.t) || !number(p[1], q.position.x) ||
        !number(p[2], q.position.y) || !number(p[3], q.angleDeg) || !number(p[4], flip) ||
        !number(p[5], sprite) || q.t < last || sprite < -1 ||
        sprite >= static_cast<float>(g.sprites.size())) {
      error = "track: point " + std::to_string(i) + " is not [t, x, y, angle, flip, sprite]";
      return false;
    }
    last = q.t;
    q.flipX = flip != 0;
    q.sprite = static_cast<int>(sprite);
    g.track.push_back(q);
  }
  out = std::move(g);
  return true;
}

bool GhostRun::At(float t, Point& out) const {
  if (track.empty() || t < track.front().t || t > track.back().t) return false;
  // Finds the first point later than t; the one before it is the start of the blend. At exactly
  // the last point's time there is no later one, and that last point is the answer.
  auto after = std::upper_bound(track.begin(), track.end(), t,
                                [](float v, const Point& p) { return v < p.t; });
  if (after == track.begin()) {
    out = track.front();
    return true;
  }
  const Point& a = *(after - 1);
  if (after == track.end()) {
    out = a;
    return true;
  }
  const Point& b = *after;
  const float span = b.t - a.t;
  const float k = span > 0 ? (t - a.t) / span : 0.0f;
  // Flip and sprite cannot be blended, so they stay those of the earlier point.
  out = a;
  out.t = t;
  out.position = a.position + (b.position - a.position) * k;
  // The roll turns by quarter turns: the short way round.
  float d = std::fmod(b.angleDeg - a.angleDeg + 540.0f, 360.0f) - 180.0f;
  // From 350 to 10 degrees, fmod(200, 360) - 180 gives d = 20, so halfway is 360, not 180.
  out.angleDeg = a.angleDeg + d * k;
  return true;
}

}  // namespace game
