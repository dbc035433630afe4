// The parts a chamber embeds from other templates: the copies of each placed template at its
// anchors, the beams laid out between their two cells, and the bodies of water with their rims.
// Each becomes a child of the compiled template (ChamberSourceTemplate.cpp).

#include "game/generation/ChamberSource.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/platform/FileService.h"
#include "game/generation/ChamberSourceSupport.h"
#include "game/world/Beam.h"

namespace game {

using chamber_source::LineError;
using chamber_source::Number;
using chamber_source::ojson;
using chamber_source::Point;

namespace {

/// The first component of this type in a template, the root's before its children's.
ojson* FindComponent(ojson& object, const std::string& type) {
  if (object.contains("components"))
    for (ojson& c : object["components"])
      if (c.value("type", "") == type) return &c;
  if (object.contains("children"))
    for (ojson& child : object["children"])
      if (ojson* found = FindComponent(child, type)) return found;
  return nullptr;
}

/// The first object below the template's root with this name, depth first, or null.
ojson* FindDescendant(ojson& object, const std::string& name) {
  if (object.contains("children"))
    for (ojson& child : object["children"]) {
      if (child.value("name", "") == name) return &child;
      if (ojson* deeper = FindDescendant(child, name)) return deeper;
    }
  return nullptr;
}

/// The child of a template with this name, or null.
ojson* FindChild(ojson& object, const std::string& name) {
  if (object.contains("children"))
    for (ojson& child : object["children"])
      if (child.value("name", "") == name) return &child;
  return nullptr;
}

/// Whether `path` names the template root (".") or one of its descendants ("A/B").
bool NamesInside(const ojson& root, const std::string& path) {
  if (path == ".") return true;
  const ojson* at = &root;
  size_t from = 0;
  while (from <= path.size()) {
    size_t slash = path.find('/', from);
    std::string part =
        path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    const ojson* next = nullptr;
    if (at->contains("children"))
      for (const ojson& child : (*at)["children"])
        if (child.value("name", "") == part) next = &child;
    if (!next) return false;
    at = next;
    if (slash == std::string::npos) return true;
    from = slash + 1;
  }
  return false;
}

/// An embedded template's references inside itself are paths from its own root; inside the
/// chamber they must start at the chamber's root, through the name the copy gets there.
void RebaseReferences(ojson& value, const ojson& root, const std::string& prefix) {
  if (value.is_string()) {
    const std::string v = value.get<std::string>();
    if (!v.empty() && v[0] != '@' && NamesInside(root, v))
      value = v == "." ? prefix : prefix + "/" + v;
  } else if (value.is_array()) {
    for (ojson& item : value) RebaseReferences(item, root, prefix);
  } else if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it)
      if (it.key() != "type" && it.key() != "name" && it.key() != "comment")
        RebaseReferences(it.value(), root, prefix);
  }
}

/// Every component of a template and its descendants has its references rebased.
void RebaseTemplate(ojson& object, const ojson& root, const std::string& prefix) {
  if (object.contains("components"))
    for (ojson& c : object["components"]) RebaseReferences(c, root, prefix);
  if (object.contains("children"))
    for (ojson& child : object["children"]) RebaseTemplate(child, root, prefix);
}

/// Loads a template JSON under the assets folder; on failure `error` names the line and file.
bool LoadTemplateJson(const std::string& assetsDir, const std::string& path, int line,
                      const char* key, ojson& out, std::string& error) {
  engine::FileReadResult file = engine::FileService::ReadWhole(
      assetsDir + "/" + path, engine::FileService::MAX_DOCUMENT_BYTES);
  if (!file) {
    error = LineError(line, std::string(key) + ": cannot open " + path +
                                (file.status == engine::FileReadResult::Status::Missing
                                     ? std::string()
                                     : " (" + file.error + ")"));
    return false;
  }
  try {
    out = ojson::parse(file.data);
  } catch (const std::exception& e) {
    error = LineError(line, std::string(key) + ": " + path + " is not valid JSON: " + e.what());
    return false;
  }
  if (!out.is_object()) {
    error = LineError(line, std::string(key) + ": " + path + " is not a template object");
    return false;
  }
  return true;
}

}  // namespace

bool ChamberSource::WritePlacements(const std::string& assetsDir,
                                    std::vector<std::string>& children, std::string& error) const {
  for (const Placement& p : _placements) {
    ojson t;
    if (!LoadTemplateJson(assetsDir, p.templatePath, p.line, "place", t, error)) return false;
    for (const auto& [target, value] : p.overrides) {
      const std::string type = target.substr(0, target.find('.'));
      const std::string field = target.substr(target.find('.') + 1);
      ojson* component = FindComponent(t, type);
      ojson* child = component ? nullptr : FindDescendant(t, type);
      if (child && (field == "position" || field == "scale" || field == "rotation")) {
        // A part's pose, written x,y[,z]: the length of a rail that must match a machine's
        // travel, say.
        ojson numbers = ojson::array();
        std::stringstream list(ojson::parse(value).is_string()
                                   ? ojson::parse(value).get<std::string>()
                                   : ojson::parse(value).dump());
        for (std::string item; std::getline(list, item, ',');) {
          try {
            size_t used = 0;
            float f = std::stof(item, &used);
            if (used != item.size() || !std::isfinite(f)) throw std::invalid_argument(item);
            numbers.push_back(Number(f));
          } catch (const std::exception&) {
            numbers = ojson();
            break;
          }
        }
        if (!numbers.is_array() || numbers.size() < 2 || numbers.size() > 3) {
          error = LineError(p.line, "place: " + target + " must be two or three numbers, x,y[,z]");
          return false;
        }
        if (numbers.size() == 2) numbers.push_back(field == "scale" ? 1 : 0);
        (*child)[field] = numbers;
        continue;
      }
      if (!component) {
        error = LineError(p.line,
                          "place: " + p.templatePath + " has no " + type + " component or part");
        return false;
      }
      // Only fields the template writes may be changed, so a misspelt name cannot pass.
      if (!component->contains(field)) {
        error = LineError(
            p.line, "place: " + type + " in " + p.templatePath + " does not set \"" + field + "\"");
        return false;
      }
      (*component)[field] = ojson::parse(value);
    }
    // A machine's rails run along its travel and past both ends by half a unit, so they show
    // where it will go.
    if (ojson* rails = FindDescendant(t, "Rails")) {
      float travel = 1;
      engine::Vector2 home;
      for (ojson& child : t["children"])
        if (ojson* machine = FindComponent(child, "Machine")) {
          travel = machine->value("_pushDistance", 1.0f);
          if (child.contains("position") && child["position"].size() >= 2)
            home = {child["position"][0].get<float>(), child["position"][1].get<float>()};
          break;
        }
      (*rails)["position"] = {Number(home.x), Number(home.y - travel * 0.5f), 0};
      float width = 1;
      if (rails->contains("scale") && (*rails)["scale"].is_array() && !(*rails)["scale"].empty())
        width = (*rails)["scale"][0].get<float>();
      (*rails)["scale"] = {Number(width), Number(travel + 1), 1};
    }
    for (size_t k = 0; k < p.points.size(); ++k) {
      const engine::Vector2 at = p.points[k];
      ojson copy = t;
      // Copies get names of their own, so each one's references find its own parts.
      const std::string name =
          t.value("name", std::string("Object")) + " " + p.anchor + std::to_string(k + 1);
      copy["name"] = name;
      RebaseTemplate(copy, t, name);
      copy["position"] = {Number(at.x), Number(at.y), 0};
      if (p.rotationDeg != 0) copy["rotation"] = Number(p.rotationDeg);
      children.push_back("    " + copy.dump());
    }
  }
  return true;
}

bool ChamberSource::WriteBeams(const std::string& assetsDir, std::vector<std::string>& children,
                               std::string& error) const {
  for (const BeamLine& b : _beams) {
    ojson t;
    if (!LoadTemplateJson(assetsDir, b.templatePath, b.line, "beam", t, error)) return false;
    ojson* beam = FindComponent(t, "Beam");
    ojson *anchorA = FindChild(t, "AnchorA"), *anchorB = FindChild(t, "AnchorB"),
          *beamObject = FindChild(t, "Beam"), *ghost = FindChild(t, "Ghost");
    if (!beam || !anchorA || !anchorB || !beamObject || !FindComponent(*beamObject, "Beam")) {
      error = LineError(b.line, "beam: " + b.templatePath +
                                    " needs children AnchorA, AnchorB and Beam (with the Beam "
                                    "component)");
      return false;
    }
    // Laid out here once, as the game never lays beams out while it runs.
    const Beam::Layout l = Beam::LayoutBetween(b.a, b.b);
    const float weight = beam->value("_weight", 0.25f);
    (*beam)["_activeDirection"] =
        b.direction == game::AxisDirection::Vertical ? "Vertical" : "Horizontal";
    (*beam)["_anchorA"] = "AnchorA";
    (*beam)["_anchorB"] = "AnchorB";
    // Growing an object may copy what it holds: no pointer into the components is used below.
    beam = nullptr;
    const std::string name = std::string("Beam ") + b.anchor;
    auto local = [&](engine::Vector2 p) {
      p = p - l.position;
      return ojson::array({Number(p.x), Number(p.y), 0});
    };
    auto roll = [](float deg) {
      float r = std::round(deg * 1000.0f) / 1000.0f;
      return ojson::array({0, 0, Number(r == 0 ? 0.0f : r)});
    };
    (*anchorA)["position"] = local(b.a);
    (*anchorA)["rotation"] = roll(l.rotationDeg);
    (*anchorB)["position"] = local(b.b);
    (*anchorB)["rotation"] = roll(l.rotationDeg <= 0 ? l.rotationDeg + 180 : l.rotationDeg - 180);
    for (ojson* o : {beamObject, ghost}) {
      if (!o) continue;
      float thickness = o == beamObject ? weight : 1.0f;
      if (o == ghost && o->contains("scale") && (*o)["scale"].is_array() && !(*o)["scale"].empty())
        thickness = (*o)["scale"][0].get<float>();
      (*o)["position"] = {0, 0, 0};
      (*o)["rotation"] = roll(l.rotationDeg);
      (*o)["scale"] = {Number(thickness), Number(std::round(l.length * 10000.0f) / 10000.0f), 1};
    }
    const ojson original = t;
    RebaseTemplate(t, original, name);
    t["name"] = name;
    t["position"] = {Number(l.position.x), Number(l.position.y), 0};
    children.push_back("    " + t.dump());
  }
  return true;
}

bool ChamberSource::WriteWaters(const std::string& assetsDir, std::vector<std::string>& children,
                                std::string& error) const {
  if (_waters.empty()) return true;
  ojson body, rim;
  if (!LoadTemplateJson(assetsDir, _waterTemplate, _mapLine, "water", body, error)) return false;
  if (!_waterRimTemplate.empty() &&
      !LoadTemplateJson(assetsDir, _waterRimTemplate, _mapLine, "water", rim, error))
    return false;
  for (size_t k = 0; k < _waters.size(); ++k) {
    const auto& nodes = _waters[k].nodes;
    engine::Vector2 lo = nodes[0].position, hi = nodes[0].position;
    for (const auto& node : nodes) {
      lo = {std::min(lo.x, node.position.x), std::min(lo.y, node.position.y)};
      hi = {std::max(hi.x, node.position.x), std::max(hi.y, node.position.y)};
    }
    const engine::Vector2 centre = (lo + hi) * 0.5f;
    for (ojson* t : {&body, &rim}) {
      if (t->is_null()) continue;
      ojson copy = *t;
      ojson* path = FindComponent(copy, "Path");
      if (!path) {
        error = LineError(_mapLine, "water: its template has no Path component");
        return false;
      }
      const bool isRim = t == &rim;
      ojson list = ojson::array();
      const size_t n = nodes.size();
      auto at = [&](size_t i) {
        const auto& node = nodes[i % n];
        return node.position + (isRim ? node.rim : engine::Vector2{}) - centre;
      };
      auto vec = [](engine::Vector2 v) {
        auto r = [](float f) { return Number(std::round(f * 100000.0f) / 100000.0f); };
        return ojson::array({r(v.x), r(v.y), 0});
      };
      for (size_t i = 0; i < n; ++i) {
        // A calm waving node's handles lie along the outline, so the still surface is flat.
        engine::Vector2 handle;
        if (nodes[i].wave) {
          engine::Vector2 d = at(i + 1) - at(i + n - 1);
          handle = d.Normalized() * (d.Magnitude() / 3.1415927f);
        }
        list.push_back({{"Position", vec(at(i))},
                        {"TangentType", nodes[i].wave ? "Auto" : "Vector"},
                        {"TangentA", vec(handle)},
                        {"TangentB", vec(handle)}});
      }
      (*path)["Nodes"] = list;
      copy["name"] = "Water " + std::to_string(k) + (isRim ? " Rim" : "");
      copy["position"] = {Number(centre.x), Number(centre.y), 0};
      children.push_back("    " + copy.dump());
    }
  }
  return true;
}

}  // namespace game
