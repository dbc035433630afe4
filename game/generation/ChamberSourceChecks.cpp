// The checks of a traced chamber that the format allows but the game does not: its border,
// its openings, and what cannot be reached from opening A.

#include "game/generation/ChamberSource.h"

#include <algorithm>

#include "game/generation/ChamberSourceSupport.h"

namespace game {

using chamber_source::BOTTOM;
using chamber_source::FULL;
using chamber_source::LEFT;
using chamber_source::RIGHT;
using chamber_source::TOP;

// Expects a chamber that Parse accepted, since it reads the rows, masks and openings that ReadGrid
// filled. It collects problems rather than stopping at the first, and an empty result means none
// were found. Rows and columns in the messages count from 0.
std::vector<std::string> ChamberSource::Check() const {
  std::vector<std::string> problems;
  auto cellName = [](int c, int r) {
    return "map row " + std::to_string(r) + " col " + std::to_string(c);
  };
  auto inOpening = [&](int c, int r) {
    auto on = [&](const Opening& o) {
      bool vertical = o.direction == Direction::Left || o.direction == Direction::Right;
      // An opening stores only positions along its side, rows for left and right, columns for top
      // and bottom, so the cell must also be on that side to match.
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
      // The test is on the character, so a slope on the border is reported even where its solid
      // half faces outwards.
      if (!border || inOpening(c, r) || At(c, r) == '#') continue;
      // Only the first five cells are listed, so a map with a whole side open does not bury the
      // other problems.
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
      // c and r are the opening's border cell, ic and ir the cell one step inwards. MIN_SIZE keeps
      // that inner cell within the map.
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
      // Only a fully solid inner cell blocks; a slope there is left to the flood fill. One blocked
      // cell is reported per opening.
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
    // The fill starts from all cells of opening A at once. They are marked when pushed, like the
    // cells found later, so no cell enters the stack twice.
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
      // A step needs both cells open on the shared side. From a '/' whose solid half is RIGHT and
      // BOTTOM, the fill can leave by TOP or LEFT only, and it can enter from those sides only.
      // Diagonal steps are not taken, so two free cells that meet at a corner are not connected.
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
        // Places and beams share the letters a to z in the map, so the beam lines decide which
        // header the message names.
        for (const BeamLine& b : _beams) beam = beam || b.anchor == ch;
        what = std::string(beam ? "beam" : "place") + ": anchor '" + ch + "'";
      }
      // Plain free cells, water, walls and slopes name nothing and may stay unreached without a
      // message. Openings, pick-up points, camera start and anchors may not.
      if (what.empty()) continue;
      if (++unreachable <= 5)
        problems.push_back(what + " at " + cellName(c, r) + " cannot be reached from opening A");
    }
  return problems;
}

}  // namespace game
