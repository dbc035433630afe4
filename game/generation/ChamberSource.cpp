// The chamber source compiler's front: reading a source text into its header lines (kind,
// difficulty, look, the templates placed, beams and water) and the rows of its map, which the
// grid's tracing takes from there (ChamberSourceGrid.cpp).

#include "game/generation/ChamberSource.h"

#include <cmath>
#include <sstream>

#include "engine/core/HexColor.h"
#include "engine/ui/Utf8.h"
#include "game/generation/ChamberSourceSupport.h"

namespace game {

using chamber_source::LineError;
using chamber_source::ojson;

namespace {

// Carriage returns are stripped along with blanks, so a header line of a text with CRLF line ends
// still compares equal to "map:" and to the key names. A line of nothing but blanks comes back
// empty.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Map rows go through this instead of Trim because their leading characters are cells: cutting
// blanks off the front would shift the row to the left, while keeping them makes ReadGrid refuse
// the row.
std::string RightTrim(const std::string& s) {
  size_t b = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(0, b + 1);
}

/// A value of a `place:` override: a number, true, false or null as JSON, anything else a name.
ojson OverrideValue(const std::string& text) {
  try {
    ojson v = ojson::parse(text);
    // Only these three kinds keep their JSON type. Text that parses as a JSON string, array or
    // object falls through and is returned as written, and text that does not parse gets there
    // through the catch: 0.5 stays a number, Red becomes a string.
    if (v.is_number() || v.is_boolean() || v.is_null()) return v;
  } catch (const std::exception&) {
  }
  return text;
}

}  // namespace

// Reads header lines up to "map:", then the rows, and calls ReadGrid last because the grid is
// checked against the kind and the place: and beam: lines. State from an earlier parse is dropped
// first. After a failure the object stays partly filled, so its getters describe no whole chamber.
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
      // Provisional, so that an empty map still has a line to report; the first row read replaces
      // it. Being above zero, it also tells the check after this loop that "map:" was found.
      _mapLine = lineNo + 1;
      ++i;
      break;
    }
    // The first colon ends the key, so a value may hold more colons. "map: x" also lands here and
    // fails as an unknown key, since only a bare "map:" starts the map.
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
      // A blank line is an error only if a row follows it, which is not known yet, so its number
      // is kept. Blank lines at the end of the text therefore pass, while one between "map:" and
      // the first row does not.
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

// Stores one header value, handing place: and beam: to their own parsers. Keys may come in any
// order; a repeated kind, difficulty, color, material, order or water line overwrites the earlier
// one, while place: and beam: lines add up.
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
      // std::stoi stops at the first character it cannot use, so "12abc" would pass as 12; there
      // used is 2 and the size is 5, and the throw sends it to the same message as text without a
      // number or out of range.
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
    // One or two words are accepted; a third lands in extra and is refused.
    if (body.empty() || !extra.empty() || body.find("..") != std::string::npos ||
        rim.find("..") != std::string::npos) {
      error = LineError(line,
                        "water: expected \"water: <template path> [<rim template path> | none]\"");
      return false;
    }
    _waterTemplate = body;
    // Leaving the second word out keeps the rim path already set, while "none" clears it.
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
  // The range test on the letter also keeps it usable as an index: ReadGrid subtracts 'a' from
  // such letters to address its 26 cell lists.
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
  // The rotation is optional and is told from an override by having no '='. It can only be the
  // third word; later words are all read as overrides.
  if (next < words.size() && words[next].find('=') == std::string::npos) {
    const std::string& rot = words[next++];
    try {
      size_t used = 0;
      p.rotationDeg = std::stof(rot, &used);
      // std::stof takes "90deg" as 90 and also accepts "inf" and "nan", so both the length used
      // and the finiteness of the result are tested.
      if (used != rot.size() || !std::isfinite(p.rotationDeg)) throw std::invalid_argument(rot);
    } catch (const std::exception&) {
      error = LineError(line, "place: the rotation must be a number of degrees");
      return false;
    }
  }
  for (; next < words.size(); ++next) {
    const std::string& w = words[next];
    size_t eq = w.find('='), dot = w.find('.');
    // Component, field and value must each have at least one character, with the first dot before
    // the first '='. "Door.open=true" has its dot at 4 and '=' at 9 and passes; "x=1.5" has them
    // at 3 and 1 and fails.
    if (eq == std::string::npos || dot == std::string::npos || dot == 0 || dot + 1 >= eq ||
        eq + 1 >= w.size()) {
      error = LineError(line, "place: \"" + w + "\" is not Component.field=value");
      return false;
    }
    // The value is stored as JSON text, so a name is kept with its quotes and true without.
    p.overrides.push_back({w.substr(0, eq), OverrideValue(w.substr(eq + 1)).dump()});
  }
  for (const Placement& q : _placements)
    if (q.anchor == p.anchor) {
      error = LineError(line, std::string("place: anchor '") + p.anchor + "' is placed twice");
      return false;
    }
  // ParseBeam makes the same test against the placements. Both are needed because either line may
  // come first in the text.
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
  // A missing word leaves its string empty, which fails the anchor or direction test; a missing
  // path is allowed and keeps the default of BeamLine.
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

}  // namespace game
