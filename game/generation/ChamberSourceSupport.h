#pragma once

// Shared by the parts of the chamber source compiler (game/generation/ChamberSource*.cpp) and
// included by them only: the quarter-triangles of a cell, the "line N: " of every refusal, and
// numbers and points as the compiled templates write them.

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Math.h"

namespace game::chamber_source {

using ojson = nlohmann::ordered_json;

/// Solid quarter-triangles of a cell, as ChamberSource::SolidMask gives them.
constexpr int TOP = 1, RIGHT = 2, BOTTOM = 4, LEFT = 8;
constexpr int FULL = TOP | RIGHT | BOTTOM | LEFT;

inline std::string LineError(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

/// A whole number stays an integer in the file, so compiled templates read like hand-written
/// ones.
inline ojson Number(float v) {
  if (std::floor(v) == v && std::fabs(v) < 1e9f) return static_cast<long long>(v);
  return v;
}

inline ojson Point(engine::Vector2 p) {
  return ojson::array({Number(p.x), Number(p.y)});
}

}  // namespace game::chamber_source
