// Writing a traced chamber as the engine template the game loads: the Chamber component with
// its openings and pick-up points, the camera start, one solid child per outline, then the
// embedded parts (ChamberSourceParts.cpp).

#include "game/generation/ChamberSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/generation/ChamberSourceSupport.h"

namespace game {

using chamber_source::ojson;
using chamber_source::Point;

namespace {

const char* DirectionName(Direction d) {
  switch (d) {
    case Direction::Left:
      return "Left";
    case Direction::Right:
      return "Right";
    case Direction::Up:
      return "Up";
    default:
      return "Down";
  }
}

}  // namespace

bool ChamberSource::ToTemplateJson(const std::string& assetsDir, std::string& json,
                                   std::string& error) const {
  static const char* const DIFFICULTY[] = {"Hard", "Medium", "Easy"};
  const Opening& b = openingB();
  ojson chamber;
  chamber["type"] = "Chamber";
  chamber["_difficulty"] = DIFFICULTY[static_cast<int>(_difficulty)];
  chamber["_bounds"] = {{"center", {0, 0, 0}}, {"size", {_width, _height, 0}}};
  chamber["_containsWater"] = !_waters.empty();
  chamber["_entryPointA"] = Point(_a.point);
  chamber["_entryDirectionA"] = DirectionName(_a.direction);
  chamber["_entryPointB"] = Point(b.point);
  chamber["_entryDirectionB"] = DirectionName(b.direction);
  ojson points = ojson::array();
  for (const auto& p : _pickupPoints) points.push_back(Point(p));
  chamber["_powerupPoints"] = points;

  std::vector<std::string> components = {chamber.dump()};
  if (_cameraStart) {
    ojson cam;
    cam["type"] = "CameraStartingPosition";
    cam["_startingPosition"] = Point(*_cameraStart);
    components.push_back(cam.dump());
  }

  char colour[16];
  auto channel = [](float f) {
    return static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
  };
  std::snprintf(colour, sizeof colour, "#%02X%02X%02X%02X", channel(_color.r), channel(_color.g),
                channel(_color.b), channel(_color.a));

  std::vector<std::string> children;
  for (size_t k = 0; k < _outlines.size(); ++k) {
    ojson path = ojson::array();
    for (const auto& p : _outlines[k]) path.push_back(Point(p));
    ojson collider = {{"type", "PolygonCollider2D"}, {"paths", ojson::array({path})}};
    ojson geometry = {{"type", "Geometry"},
                      {"_color", colour},
                      {"_material", _material},
                      {"_orderInLayer", _order}};
    std::string child = "    {\"name\": \"Solid " + std::to_string(k) + "\", \"components\": [\n";
    child += "      " + collider.dump() + ",\n";
    child += "      {\"type\":\"MeshFilter\"},\n";
    child += "      {\"type\":\"MeshRenderer\"},\n";
    child += "      " + geometry.dump() + "\n    ]}";
    children.push_back(child);
  }
  if (!WritePlacements(assetsDir, children, error) || !WriteBeams(assetsDir, children, error) ||
      !WriteWaters(assetsDir, children, error))
    return false;

  std::string out = "{\n  \"name\": " + ojson(_name).dump() + ",\n";
  out += "  \"comment\": \"Compiled by chamberc from chambers/src/" + _name +
         ".txt; edit the source, not this file.\",\n";
  out += "  \"components\": [\n";
  for (size_t k = 0; k < components.size(); ++k)
    out += "    " + components[k] + (k + 1 < components.size() ? ",\n" : "\n");
  out += "  ],\n  \"children\": [\n";
  for (size_t k = 0; k < children.size(); ++k)
    out += children[k] + (k + 1 < children.size() ? ",\n" : "\n");
  out += "  ]\n}\n";
  json = out;
  return true;
}

}  // namespace game
