// The compiler of one chamber source, in the order it runs: the header lines, reading and
// tracing the grid (openings, slopes, outlines, water), the checks, then writing the template.
// Every step reads the same grid and reports against the same source lines, so they stay one file.

#include "game/generation/ChamberSource.h"

#include "game/world/Beam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/HexColor.h"
#include "engine/core/Polygon2D.h"
#include "engine/platform/FileService.h"
#include "engine/ui/Utf8.h"

namespace game {

using ojson = nlohmann::ordered_json;

namespace {

constexpr int TOP = 1, RIGHT = 2, BOTTOM = 4, LEFT = 8;
constexpr int FULL = TOP | RIGHT | BOTTOM | LEFT;

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::string RightTrim(const std::string& s) {
  size_t b = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(0, b + 1);
}

std::string LineError(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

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

bool IsFreeCell(char c) {
  return c == '.' || c == 'A' || c == 'B' || c == '*' || c == 'C' || c == '~' ||
         (c >= 'a' && c <= 'z');
}

/// How far the light rim stands out of the water along its open edges, world units.
constexpr float WATER_RIM = 0.12f;
/// Samples per curved stretch of a water outline.
constexpr float WAVE_NODE_SPACING = 1.5f;

/// A value of a `place:` override: a number, true, false or null as JSON, anything else a name.
ojson OverrideValue(const std::string& text) {
  try {
    ojson v = ojson::parse(text);
    if (v.is_number() || v.is_boolean() || v.is_null()) return v;
  } catch (const std::exception&) {
  }
  return text;
}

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

/// A whole number stays an integer in the file, so compiled templates read like hand-written
/// ones.
ojson Number(float v) {
  if (std::floor(v) == v && std::fabs(v) < 1e9f) return static_cast<long long>(v);
  return v;
}

ojson Point(engine::Vector2 p) {
  return ojson::array({Number(p.x), Number(p.y)});
}

struct IPoint {
  int x = 0, y = 0;
  bool operator==(const IPoint&) const = default;
  bool operator<(const IPoint& o) const { return x != o.x ? x < o.x : y < o.y; }
};

struct Edge {
  IPoint from, to;
};

long long Cross(IPoint a, IPoint b) {
  return static_cast<long long>(a.x) * b.y - static_cast<long long>(a.y) * b.x;
}

/// Strings directed edges (each with `from` and `to`) into closed loops of edge
/// indices, in the order they run. Where outlines touch at a corner, the sharpest left turn
/// keeps each one apart from its neighbour's.
template <typename EdgeT>
std::vector<std::vector<size_t>> WalkLoops(const std::vector<EdgeT>& edges) {
  std::multimap<IPoint, size_t> starts;
  for (size_t k = 0; k < edges.size(); ++k) starts.insert({edges[k].from, k});
  std::vector<std::vector<size_t>> loops;
  std::vector<bool> used(edges.size(), false);
  for (size_t first = 0; first < edges.size(); ++first) {
    if (used[first]) continue;
    std::vector<size_t> loop;
    size_t e = first;
    while (!used[e]) {
      used[e] = true;
      loop.push_back(e);
      IPoint in{edges[e].to.x - edges[e].from.x, edges[e].to.y - edges[e].from.y};
      size_t best = e;
      double bestAngle = -10;
      auto range = starts.equal_range(edges[e].to);
      for (auto it = range.first; it != range.second; ++it) {
        const EdgeT& cand = edges[it->second];
        IPoint out{cand.to.x - cand.from.x, cand.to.y - cand.from.y};
        double angle =
            std::atan2(static_cast<double>(Cross(in, out)),
                       static_cast<double>(in.x) * out.x + static_cast<double>(in.y) * out.y);
        if (angle > bestAngle) bestAngle = angle, best = it->second;
      }
      e = best;
    }
    loops.push_back(std::move(loop));
  }
  return loops;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parsing

bool ChamberSource::Parse(const std::string& text, const std::string& name, std::string& error) {
  *this = ChamberSource();
  _name = name;
  std::vector<std::string> lines;
  {
    std::stringstream ss(text);
    std::string l;
    while (std::getline(ss, l)) lines.push_back(l);
  }
  // Names, paths and values of the source end up in the compiled template's JSON, which holds
  // UTF-8 text only.
  for (size_t n = 0; n < lines.size(); ++n)
    if (!engine::Utf8::IsValid(lines[n])) {
      error = LineError(static_cast<int>(n) + 1, "not UTF-8 text");
      return false;
    }
  size_t i = 0;
  for (; i < lines.size(); ++i) {
    std::string l = Trim(lines[i]);
    int lineNo = static_cast<int>(i) + 1;
    if (l.empty() || l[0] == ';') continue;
    if (l == "map:") {
      _mapLine = lineNo + 1;
      ++i;
      break;
    }
    size_t colon = l.find(':');
    if (colon == std::string::npos) {
      error = LineError(lineNo, "expected \"key: value\" or \"map:\"");
      return false;
    }
    if (!ParseHeader(Trim(l.substr(0, colon)), Trim(l.substr(colon + 1)), lineNo, error))
      return false;
  }
  if (_mapLine == 0) {
    error = "no \"map:\" line";
    return false;
  }
  if (!_kindSet) {
    error = "kind: missing (starting, progressive or continuous)";
    return false;
  }
  int blankAt = 0;
  for (; i < lines.size(); ++i) {
    std::string l = RightTrim(lines[i]);
    int lineNo = static_cast<int>(i) + 1;
    if (!l.empty() && l[0] == ';') continue;
    if (l.empty()) {
      if (!blankAt) blankAt = lineNo;
      continue;
    }
    if (blankAt) {
      error = LineError(blankAt, "blank line inside the map");
      return false;
    }
    if (_rows.empty()) _mapLine = lineNo;
    _rows.push_back(l);
  }
  return ReadGrid(error);
}

bool ChamberSource::ParseHeader(const std::string& key, const std::string& value, int line,
                                std::string& error) {
  if (key == "kind") {
    if (value == "starting")
      _kind = Kind::Starting;
    else if (value == "progressive")
      _kind = Kind::Progressive;
    else if (value == "continuous")
      _kind = Kind::Continuous;
    else {
      error = LineError(line, "kind: expected starting, progressive or continuous");
      return false;
    }
    _kindSet = true;
  } else if (key == "difficulty") {
    if (value == "Hard")
      _difficulty = game::Difficulty::Hard;
    else if (value == "Medium")
      _difficulty = game::Difficulty::Medium;
    else if (value == "Easy")
      _difficulty = game::Difficulty::Easy;
    else {
      error = LineError(line, "difficulty: expected Hard, Medium or Easy");
      return false;
    }
  } else if (key == "color") {
    if (!engine::HexColor::Parse(value, _color)) {
      error = LineError(line, "color: expected #RRGGBB or #RRGGBBAA");
      return false;
    }
  } else if (key == "material") {
    if (value.empty() || value.find("..") != std::string::npos) {
      error = LineError(line, "material: expected a path under assets/");
      return false;
    }
    _material = value;
  } else if (key == "order") {
    try {
      size_t used = 0;
      _order = std::stoi(value, &used);
      if (used != value.size()) throw std::invalid_argument(value);
    } catch (const std::exception&) {
      error = LineError(line, "order: expected an integer");
      return false;
    }
  } else if (key == "place") {
    return ParsePlace(value, line, error);
  } else if (key == "beam") {
    return ParseBeam(value, line, error);
  } else if (key == "water") {
    std::stringstream ss(value);
    std::string body, rim, extra;
    ss >> body >> rim >> extra;
    if (body.empty() || !extra.empty() || body.find("..") != std::string::npos ||
        rim.find("..") != std::string::npos) {
      error = LineError(line,
                        "water: expected \"water: <template path> [<rim template path> | none]\"");
      return false;
    }
    _waterTemplate = body;
    if (!rim.empty()) _waterRimTemplate = rim == "none" ? "" : rim;
  } else {
    error = LineError(line, "unknown key \"" + key + "\"");
    return false;
  }
  return true;
}

bool ChamberSource::ParsePlace(const std::string& value, int line, std::string& error) {
  std::stringstream ss(value);
  std::vector<std::string> words;
  for (std::string w; ss >> w;) words.push_back(w);
  const char* usage =
      "place: expected \"place: <letter a-z> <template path> [degrees] [Component.field=value "
      "...]\"";
  if (words.size() < 2 || words[0].size() != 1 || words[0][0] < 'a' || words[0][0] > 'z') {
    error = LineError(line, usage);
    return false;
  }
  Placement p;
  p.anchor = words[0][0];
  p.templatePath = words[1];
  p.line = line;
  if (p.templatePath.find("..") != std::string::npos) {
    error = LineError(line, "place: the template path must stay under assets/");
    return false;
  }
  size_t next = 2;
  if (next < words.size() && words[next].find('=') == std::string::npos) {
    const std::string& rot = words[next++];
    try {
      size_t used = 0;
      p.rotationDeg = std::stof(rot, &used);
      if (used != rot.size() || !std::isfinite(p.rotationDeg)) throw std::invalid_argument(rot);
    } catch (const std::exception&) {
      error = LineError(line, "place: the rotation must be a number of degrees");
      return false;
    }
  }
  for (; next < words.size(); ++next) {
    const std::string& w = words[next];
    size_t eq = w.find('='), dot = w.find('.');
    if (eq == std::string::npos || dot == std::string::npos || dot == 0 || dot + 1 >= eq ||
        eq + 1 >= w.size()) {
      error = LineError(line, "place: \"" + w + "\" is not Component.field=value");
      return false;
    }
    p.overrides.push_back({w.substr(0, eq), OverrideValue(w.substr(eq + 1)).dump()});
  }
  for (const Placement& q : _placements)
    if (q.anchor == p.anchor) {
      error = LineError(line, std::string("place: anchor '") + p.anchor + "' is placed twice");
      return false;
    }
  for (const BeamLine& b : _beams)
    if (b.anchor == p.anchor) {
      error = LineError(line, std::string("place: anchor '") + p.anchor + "' is a beam's");
      return false;
    }
  _placements.push_back(p);
  return true;
}

bool ChamberSource::ParseBeam(const std::string& value, int line, std::string& error) {
  std::stringstream ss(value);
  std::string anchor, direction, path, extra;
  ss >> anchor >> direction >> path >> extra;
  if (anchor.size() != 1 || anchor[0] < 'a' || anchor[0] > 'z' || !extra.empty() ||
      (direction != "Vertical" && direction != "Horizontal")) {
    error = LineError(line,
                      "beam: expected \"beam: <letter a-z> Vertical|Horizontal [template path]\"");
    return false;
  }
  BeamLine b;
  b.anchor = anchor[0];
  b.direction =
      direction == "Vertical" ? game::AxisDirection::Vertical : game::AxisDirection::Horizontal;
  b.line = line;
  if (!path.empty()) {
    if (path.find("..") != std::string::npos) {
      error = LineError(line, "beam: the template path must stay under assets/");
      return false;
    }
    b.templatePath = path;
  }
  for (const BeamLine& q : _beams)
    if (q.anchor == b.anchor) {
      error = LineError(line, std::string("beam: anchor '") + b.anchor + "' is used twice");
      return false;
    }
  for (const Placement& q : _placements)
    if (q.anchor == b.anchor) {
      error = LineError(line, std::string("beam: anchor '") + b.anchor + "' is a place: line's");
      return false;
    }
  _beams.push_back(b);
  return true;
}

char ChamberSource::At(int col, int row) const {
  if (col < 0 || row < 0 || col >= _width || row >= _height) return 0;
  return _rows[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

engine::Vector2 ChamberSource::CellCentre(int col, int row) const {
  return {-_width * 0.5f + static_cast<float>(col) + 0.5f,
          _height * 0.5f - static_cast<float>(row) - 0.5f};
}

bool ChamberSource::ReadGrid(std::string& error) {
  if (_rows.empty()) {
    error = LineError(_mapLine, "the map is empty");
    return false;
  }
  _height = static_cast<int>(_rows.size());
  _width = static_cast<int>(_rows[0].size());
  for (int r = 0; r < _height; ++r)
    if (static_cast<int>(_rows[static_cast<size_t>(r)].size()) != _width) {
      error =
          LineError(_mapLine + r, "every map row must be " + std::to_string(_width) +
                                      " cells long (this one is " +
                                      std::to_string(_rows[static_cast<size_t>(r)].size()) + ")");
      return false;
    }
  if (_width < MIN_SIZE || _height < MIN_SIZE || _width > MAX_SIZE || _height > MAX_SIZE) {
    error = LineError(_mapLine, "the map must be " + std::to_string(MIN_SIZE) + " to " +
                                    std::to_string(MAX_SIZE) + " cells in each direction");
    return false;
  }
  std::map<char, std::vector<engine::Vector2>> anchors;
  for (int r = 0; r < _height; ++r)
    for (int c = 0; c < _width; ++c) {
      char ch = At(c, r);
      std::string where = "row " + std::to_string(r) + " col " + std::to_string(c);
      if (!IsFreeCell(ch) && ch != '#' && ch != '/' && ch != '\\') {
        error = LineError(_mapLine + r, std::string("unknown cell '") + ch + "' at " + where);
        return false;
      }
      if (ch == '*') _pickupPoints.push_back(CellCentre(c, r));
      if (ch == 'C') {
        if (_cameraStart) {
          error = LineError(_mapLine + r, "a second camera start 'C' at " + where);
          return false;
        }
        _cameraStart = CellCentre(c, r);
      }
      if (ch >= 'a' && ch <= 'z') anchors[ch].push_back(CellCentre(c, r));
    }
  if (_kind == Kind::Starting && !_cameraStart) {
    error = LineError(_mapLine, "a starting chamber needs a camera start 'C'");
    return false;
  }
  if (_kind != Kind::Starting && _cameraStart) {
    error = LineError(_mapLine, "only starting chambers have a camera start 'C'");
    return false;
  }
  for (Placement& p : _placements) {
    auto it = anchors.find(p.anchor);
    if (it == anchors.end()) {
      error = LineError(p.line, std::string("place: no cell is marked '") + p.anchor + "'");
      return false;
    }
    p.points = it->second;
    anchors.erase(it);
  }
  std::vector<std::pair<int, int>> beamCells[26];
  for (int r = 0; r < _height; ++r)
    for (int c = 0; c < _width; ++c)
      if (At(c, r) >= 'a' && At(c, r) <= 'z') beamCells[At(c, r) - 'a'].push_back({c, r});
  for (BeamLine& b : _beams) {
    auto it = anchors.find(b.anchor);
    const auto& cells = beamCells[b.anchor - 'a'];
    if (it == anchors.end() || cells.size() != 2) {
      error =
          LineError(b.line, std::string("beam: anchor '") + b.anchor + "' marks " +
                                std::to_string(cells.size()) + " cells; a beam needs exactly two");
      return false;
    }
    anchors.erase(it);
    // An anchor against a wall on the far side from the other anchor sits on its face.
    auto place = [&](std::pair<int, int> self, std::pair<int, int> other) {
      engine::Vector2 p = CellCentre(self.first, self.second);
      int dc = self.first - other.first, dr = self.second - other.second;
      if ((dc == 0) != (dr == 0)) {
        int uc = (dc > 0) - (dc < 0), ur = (dr > 0) - (dr < 0);
        if (At(self.first + uc, self.second + ur) == '#')
          p = p + engine::Vector2{0.5f * static_cast<float>(uc), -0.5f * static_cast<float>(ur)};
      }
      return p;
    };
    b.a = place(cells[0], cells[1]);
    b.b = place(cells[1], cells[0]);
  }
  if (!anchors.empty()) {
    error = LineError(_mapLine, std::string("anchor '") + anchors.begin()->first +
                                    "' is marked but no place: line uses it");
    return false;
  }
  if (!FindOpening('A', _a, error)) return false;
  bool hasB = false;
  for (const std::string& row : _rows) hasB = hasB || row.find('B') != std::string::npos;
  if (_kind == Kind::Continuous) {
    if (!hasB) {
      error = LineError(_mapLine, "a continuous chamber needs opening B");
      return false;
    }
    if (!FindOpening('B', _b, error)) return false;
  } else if (hasB) {
    error = LineError(_mapLine, "a cap has one opening, A; remove the B cells");
    return false;
  }
  return ResolveSlopes(error) && TraceOutlines(error) && TraceWater(error);
}

bool ChamberSource::FindOpening(char letter, Opening& out, std::string& error) {
  std::vector<std::pair<int, int>> cells;
  for (int r = 0; r < _height; ++r)
    for (int c = 0; c < _width; ++c)
      if (At(c, r) == letter) cells.push_back({c, r});
  std::string what = std::string("opening ") + letter;
  if (cells.empty()) {
    error = LineError(_mapLine, what + ": no '" + letter + "' cells");
    return false;
  }
  auto sideOf = [&](int c, int r, Direction& d) {
    int n = 0;
    if (c == 0) d = Direction::Left, ++n;
    if (c == _width - 1) d = Direction::Right, ++n;
    if (r == 0) d = Direction::Up, ++n;
    if (r == _height - 1) d = Direction::Down, ++n;
    return n;
  };
  Direction side = Direction::Left;
  for (size_t k = 0; k < cells.size(); ++k) {
    auto [c, r] = cells[k];
    Direction d;
    int n = sideOf(c, r, d);
    std::string where = "row " + std::to_string(r) + " col " + std::to_string(c);
    if (n == 0) {
      error = LineError(_mapLine + r, what + ": cell at " + where + " is not on the border");
      return false;
    }
    if (n > 1) {
      error = LineError(_mapLine + r, what + ": cell at " + where + " is a corner");
      return false;
    }
    if (k == 0) side = d;
    if (d != side) {
      error = LineError(_mapLine + r, what + ": its cells lie on more than one side");
      return false;
    }
  }
  bool vertical = side == Direction::Left || side == Direction::Right;
  out.direction = side;
  out.cells.clear();
  for (auto [c, r] : cells) out.cells.push_back(vertical ? r : c);
  std::sort(out.cells.begin(), out.cells.end());
  for (size_t k = 1; k < out.cells.size(); ++k)
    if (out.cells[k] != out.cells[k - 1] + 1) {
      error = LineError(_mapLine, what + ": its cells are not in one run");
      return false;
    }
  float mid = static_cast<float>(out.cells.front() + out.cells.back() + 1) * 0.5f;
  float w = static_cast<float>(_width), h = static_cast<float>(_height);
  switch (side) {
    case Direction::Left:
      out.point = {-w * 0.5f, h * 0.5f - mid};
      break;
    case Direction::Right:
      out.point = {w * 0.5f, h * 0.5f - mid};
      break;
    case Direction::Up:
      out.point = {-w * 0.5f + mid, h * 0.5f};
      break;
    case Direction::Down:
      out.point = {-w * 0.5f + mid, -h * 0.5f};
      break;
  }
  return true;
}

bool ChamberSource::ResolveSlopes(std::string& error) {
  _masks.assign(static_cast<size_t>(_width * _height), 0);
  auto full = [&](int c, int r) { return At(c, r) == '#'; };
  for (int r = 0; r < _height; ++r)
    for (int c = 0; c < _width; ++c) {
      char ch = At(c, r);
      int& m = _masks[static_cast<size_t>(r * _width + c)];
      if (ch == '#') {
        m = FULL;
      } else if (ch == '/' || ch == '\\') {
        // The solid half is the one that leans on solid neighbours.
        int lowerRight = full(c + 1, r) + full(c, r + 1);
        int upperLeft = full(c - 1, r) + full(c, r - 1);
        int lowerLeft = full(c - 1, r) + full(c, r + 1);
        int upperRight = full(c + 1, r) + full(c, r - 1);
        int a = ch == '/' ? lowerRight : lowerLeft;
        int b = ch == '/' ? upperLeft : upperRight;
        if (a == b) {
          error = LineError(_mapLine + r, std::string("slope '") + ch + "' at row " +
                                              std::to_string(r) + " col " + std::to_string(c) +
                                              ": cannot tell which side is solid (put a '#' "
                                              "beside or below/above its solid half)");
          return false;
        }
        if (ch == '/')
          m = a > b ? (RIGHT | BOTTOM) : (TOP | LEFT);
        else
          m = a > b ? (BOTTOM | LEFT) : (TOP | RIGHT);
      }
    }
  return true;
}

int ChamberSource::SolidMask(int col, int row) const {
  if (col < 0 || row < 0 || col >= _width || row >= _height) return 0;
  return _masks[static_cast<size_t>(row * _width + col)];
}

bool ChamberSource::TraceOutlines(std::string& error) {
  // Each cell is four quarter-triangles around its centre; a boundary edge separates a solid
  // triangle from a free one (or from outside the map). Edges run counter-clockwise around
  // the solid (solid on the left), in doubled coordinates with y up so that cell centres are
  // whole numbers.
  std::vector<Edge> edges;
  for (int r = 0; r < _height; ++r)
    for (int c = 0; c < _width; ++c) {
      int m = SolidMask(c, r);
      if (!m) continue;
      int rb = _height - 1 - r;
      IPoint bl{2 * c, 2 * rb}, br{2 * c + 2, 2 * rb}, tr{2 * c + 2, 2 * rb + 2},
          tl{2 * c, 2 * rb + 2}, mid{2 * c + 1, 2 * rb + 1};
      auto add = [&](IPoint a, IPoint b) { edges.push_back({a, b}); };
      if (m & TOP) {
        if (!(m & RIGHT)) add(mid, tr);
        if (!(SolidMask(c, r - 1) & BOTTOM)) add(tr, tl);
        if (!(m & LEFT)) add(tl, mid);
      }
      if (m & RIGHT) {
        if (!(m & BOTTOM)) add(mid, br);
        if (!(SolidMask(c + 1, r) & LEFT)) add(br, tr);
        if (!(m & TOP)) add(tr, mid);
      }
      if (m & BOTTOM) {
        if (!(m & LEFT)) add(mid, bl);
        if (!(SolidMask(c, r + 1) & TOP)) add(bl, br);
        if (!(m & RIGHT)) add(br, mid);
      }
      if (m & LEFT) {
        if (!(m & TOP)) add(mid, tl);
        if (!(SolidMask(c - 1, r) & RIGHT)) add(tl, bl);
        if (!(m & BOTTOM)) add(bl, mid);
      }
    }
  for (const std::vector<size_t>& ring : WalkLoops(edges)) {
    std::vector<IPoint> loop;
    for (size_t k : ring) loop.push_back(edges[k].from);
    // Straight runs keep only their ends.
    bool changed = true;
    while (changed && loop.size() > 3) {
      changed = false;
      for (size_t k = 0; k < loop.size() && loop.size() > 3; ++k) {
        IPoint a = loop[(k + loop.size() - 1) % loop.size()], b = loop[k],
               c = loop[(k + 1) % loop.size()];
        if (Cross({b.x - a.x, b.y - a.y}, {c.x - b.x, c.y - b.y}) == 0) {
          loop.erase(loop.begin() + static_cast<long>(k));
          changed = true;
        }
      }
    }
    long long area2 = 0;
    for (size_t k = 0; k < loop.size(); ++k) area2 += Cross(loop[k], loop[(k + 1) % loop.size()]);
    if (area2 <= 0) {
      // Free space closed in on every side by solid: nothing could ever reach it.
      IPoint p = loop.front();
      for (const IPoint& q : loop) p = std::min(p, q);
      int col = p.x / 2, row = _height - 1 - p.y / 2;
      error =
          LineError(_mapLine + std::clamp(row, 0, _height - 1),
                    "free space near row " + std::to_string(row) + " col " + std::to_string(col) +
                        " is closed in by solid cells; open it up or fill it");
      return false;
    }
    std::vector<engine::Vector2> outline;
    for (const IPoint& q : loop)
      outline.push_back({static_cast<float>(q.x) * 0.5f - static_cast<float>(_width) * 0.5f,
                         static_cast<float>(q.y) * 0.5f - static_cast<float>(_height) * 0.5f});
    _outlines.push_back(std::move(outline));
  }
  return true;
}

bool ChamberSource::TraceWater(std::string& error) {
  // The edges of water cells that face something other than water, counter-clockwise around
  // the water (water on the left), in cell-corner coordinates with y up. An edge is open when
  // the cell across it is not solid on that side.
  struct WaterEdge {
    IPoint from, to;
    bool open = false;
  };
  std::vector<WaterEdge> edges;
  // A pick-up point with water on two sides or more lies under water and is part of the body,
  // so the water does not leave a dry notch around it.
  auto water = [&](int c, int r) {
    const char ch = At(c, r);
    if (ch == '~') return true;
    if (ch != '*') return false;
    int wet = (At(c - 1, r) == '~') + (At(c + 1, r) == '~') + (At(c, r - 1) == '~') +
              (At(c, r + 1) == '~');
    return wet >= 2;
  };
  for (int r = 0; r < _height; ++r)
    for (int c = 0; c < _width; ++c) {
      if (!water(c, r)) continue;
      int y0 = _height - 1 - r, y1 = y0 + 1, x0 = c, x1 = c + 1;
      auto add = [&](IPoint a, IPoint b, int nc, int nr, int facing) {
        if (water(nc, nr)) return;
        edges.push_back({a, b, !(SolidMask(nc, nr) & facing)});
      };
      add({x0, y0}, {x1, y0}, c, r + 1, TOP);
      add({x1, y0}, {x1, y1}, c + 1, r, LEFT);
      add({x1, y1}, {x0, y1}, c, r - 1, BOTTOM);
      add({x0, y1}, {x0, y0}, c - 1, r, RIGHT);
    }
  auto toTemplate = [&](double x, double y) {
    return engine::Vector2{static_cast<float>(x - _width * 0.5),
                           static_cast<float>(y - _height * 0.5)};
  };

  for (const std::vector<size_t>& loop : WalkLoops(edges)) {
    long long area2 = 0;
    for (size_t k : loop) area2 += Cross(edges[k].from, edges[k].to);
    if (area2 <= 0) {
      IPoint p = edges[loop.front()].from;
      int col = p.x, row = _height - p.y;
      error = LineError(_mapLine + std::clamp(row, 0, _height - 1),
                        "water near row " + std::to_string(row) + " col " + std::to_string(col) +
                            " surrounds solid cells; a body of water cannot hold an island");
      return false;
    }
    // Corners, and the points where an edge changes between open and closed, become straight
    // (Vector) nodes; open runs get waving (Auto) nodes between them.
    const size_t n = loop.size();
    auto dir = [&](size_t k) {
      const WaterEdge& w = edges[loop[k % n]];
      return IPoint{w.to.x - w.from.x, w.to.y - w.from.y};
    };
    std::vector<size_t> kept;
    for (size_t k = 0; k < n; ++k) {
      size_t prev = (k + n - 1) % n;
      if (!(dir(prev) == dir(k)) || edges[loop[prev]].open != edges[loop[k]].open)
        kept.push_back(k);
    }
    WaterOutline outline;
    auto normalOf = [&](size_t k) {
      IPoint d = dir(k);
      return engine::Vector2{static_cast<float>(d.y), static_cast<float>(-d.x)};
    };
    for (size_t i = 0; i < kept.size(); ++i) {
      size_t k = kept[i], prev = (k + n - 1) % n;
      size_t end = i + 1 < kept.size() ? kept[i + 1] : kept[0] + n;
      IPoint from = edges[loop[k]].from;
      WaterOutline::Node corner;
      corner.position = toTemplate(from.x, from.y);
      if (edges[loop[prev]].open) corner.rim = corner.rim + normalOf(prev) * WATER_RIM;
      if (edges[loop[k]].open) corner.rim = corner.rim + normalOf(k) * WATER_RIM;
      outline.nodes.push_back(corner);
      const float length = static_cast<float>(end - k);
      if (!edges[loop[k]].open || length < 2) continue;
      const int intervals = std::max(2, static_cast<int>(std::lround(length / WAVE_NODE_SPACING)));
      IPoint d = dir(k);
      for (int j = 1; j < intervals; ++j) {
        double t = static_cast<double>(length) * j / intervals;
        WaterOutline::Node wave;
        wave.position = toTemplate(from.x + d.x * t, from.y + d.y * t);
        wave.wave = true;
        wave.rim = normalOf(k) * WATER_RIM;
        outline.nodes.push_back(wave);
      }
    }
    // Each outline starts at its lowest, then leftmost corner, so sources read the same way.
    auto lowest = std::min_element(outline.nodes.begin(), outline.nodes.end(),
                                   [](const WaterOutline::Node& a, const WaterOutline::Node& b) {
                                     return a.position.y != b.position.y
                                                ? a.position.y < b.position.y
                                                : a.position.x < b.position.x;
                                   });
    std::rotate(outline.nodes.begin(), lowest, outline.nodes.end());
    _waters.push_back(std::move(outline));
  }
  return true;
}

bool ChamberSource::IsSolidAt(engine::Vector2 p) const {
  // On an edge counts as solid.
  for (const auto& poly : _outlines)
    if (engine::Polygon2D::ContainsOrOnEdge(poly, p)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Content checks

std::vector<std::string> ChamberSource::Check() const {
  std::vector<std::string> problems;
  auto cellName = [](int c, int r) {
    return "map row " + std::to_string(r) + " col " + std::to_string(c);
  };
  auto inOpening = [&](int c, int r) {
    auto on = [&](const Opening& o) {
      bool vertical = o.direction == Direction::Left || o.direction == Direction::Right;
      int along = vertical ? r : c;
      bool sideMatch = (o.direction == Direction::Left && c == 0) ||
                       (o.direction == Direction::Right && c == _width - 1) ||
                       (o.direction == Direction::Up && r == 0) ||
                       (o.direction == Direction::Down && r == _height - 1);
      return sideMatch && std::find(o.cells.begin(), o.cells.end(), along) != o.cells.end();
    };
    return on(_a) || (_kind == Kind::Continuous && on(_b));
  };

  int unsealed = 0;
  for (int r = 0; r < _height; ++r)
    for (int c = 0; c < _width; ++c) {
      bool border = r == 0 || c == 0 || r == _height - 1 || c == _width - 1;
      if (!border || inOpening(c, r) || At(c, r) == '#') continue;
      if (++unsealed <= 5)
        problems.push_back(cellName(c, r) +
                           ": the border must be solid '#' everywhere but the openings");
    }

  auto checkOpening = [&](const Opening& o, const char* field, char letter) {
    if (static_cast<int>(o.cells.size()) != OPENING_WIDTH)
      problems.push_back(std::string(field) + ": opening " + letter + " is " +
                         std::to_string(o.cells.size()) + " cells wide; every opening is " +
                         std::to_string(OPENING_WIDTH));
    for (int along : o.cells) {
      int c = 0, r = 0, ic = 0, ir = 0;
      switch (o.direction) {
        case Direction::Left:
          c = 0, r = along, ic = 1, ir = along;
          break;
        case Direction::Right:
          c = _width - 1, r = along, ic = _width - 2, ir = along;
          break;
        case Direction::Up:
          c = along, r = 0, ic = along, ir = 1;
          break;
        case Direction::Down:
          c = along, r = _height - 1, ic = along, ir = _height - 2;
          break;
      }
      (void)c;
      (void)r;
      if (SolidMask(ic, ir) == FULL) {
        problems.push_back(std::string(field) + ": opening " + letter + " is blocked at " +
                           cellName(ic, ir));
        break;
      }
    }
  };
  checkOpening(_a, "_entryPointA", 'A');
  if (_kind == Kind::Continuous) {
    checkOpening(_b, "_entryPointB", 'B');
    if (_a.direction == _b.direction && _a.point == _b.point)
      problems.push_back("_entryPointB: openings A and B are the same");
  }

  // Flood fill of free space from opening A: cells, and the free halves of slopes.
  std::vector<char> seen(static_cast<size_t>(_width * _height), 0);
  auto openSides = [&](int c, int r) {
    int m = SolidMask(c, r);
    if (m == FULL) return 0;
    if (m == 0) return FULL;
    return FULL & ~m;  // a slope's free half touches the two sides its solid half does not
  };
  auto opposite = [](int side) {
    return side == TOP ? BOTTOM : side == BOTTOM ? TOP : side == LEFT ? RIGHT : LEFT;
  };
  std::vector<std::pair<int, int>> stack;
  for (int along : _a.cells) {
    int c = _a.direction == Direction::Left    ? 0
            : _a.direction == Direction::Right ? _width - 1
                                               : along;
    int r = _a.direction == Direction::Up     ? 0
            : _a.direction == Direction::Down ? _height - 1
                                              : along;
    stack.push_back({c, r});
    seen[static_cast<size_t>(r * _width + c)] = 1;
  }
  while (!stack.empty()) {
    auto [c, r] = stack.back();
    stack.pop_back();
    int sides = openSides(c, r);
    const int dirs[4][3] = {{TOP, 0, -1}, {RIGHT, 1, 0}, {BOTTOM, 0, 1}, {LEFT, -1, 0}};
    for (const auto& d : dirs) {
      if (!(sides & d[0])) continue;
      int nc = c + d[1], nr = r + d[2];
      if (nc < 0 || nr < 0 || nc >= _width || nr >= _height) continue;
      if (!(openSides(nc, nr) & opposite(d[0]))) continue;
      char& s = seen[static_cast<size_t>(nr * _width + nc)];
      if (s) continue;
      s = 1;
      stack.push_back({nc, nr});
    }
  }
  int unreachable = 0;
  for (int r = 0; r < _height; ++r)
    for (int c = 0; c < _width; ++c) {
      char ch = At(c, r);
      if (seen[static_cast<size_t>(r * _width + c)]) continue;
      std::string what;
      if (ch == 'B') what = "_entryPointB: opening B";
      if (ch == '*') what = "_powerupPoints: the pick-up point";
      if (ch == 'C') what = "_startingPosition: the camera start";
      if (ch >= 'a' && ch <= 'z') {
        bool beam = false;
        for (const BeamLine& b : _beams) beam = beam || b.anchor == ch;
        what = std::string(beam ? "beam" : "place") + ": anchor '" + ch + "'";
      }
      if (what.empty()) continue;
      if (++unreachable <= 5)
        problems.push_back(what + " at " + cellName(c, r) + " cannot be reached from opening A");
    }
  return problems;
}

// ---------------------------------------------------------------------------------------------
// Compilation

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

  if (!_waters.empty()) {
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
  }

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
