// Tracing a chamber source's map: the cells and their anchors, the two openings, which half of
// each slope is solid, the solid outlines and the bodies of water.

#include "game/generation/ChamberSource.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Polygon2D.h"
#include "game/generation/ChamberSourceSupport.h"

namespace game {

using chamber_source::BOTTOM;
using chamber_source::FULL;
using chamber_source::LEFT;
using chamber_source::LineError;
using chamber_source::RIGHT;
using chamber_source::TOP;

namespace {

// Cells with no solid part. Marks such as 'A' or an anchor letter stand in free space, so they
// leave the mask at 0 in ResolveSlopes.
bool IsFreeCell(char c) {
  return c == '.' || c == 'A' || c == 'B' || c == '*' || c == 'C' || c == '~' ||
         (c >= 'a' && c <= 'z');
}

/// How far the light rim stands out of the water along its open edges, world units.
constexpr float WATER_RIM = 0.12f;
/// Samples per curved stretch of a water outline.
constexpr float WAVE_NODE_SPACING = 1.5f;

struct IPoint {
  int x = 0, y = 0;
  bool operator==(const IPoint&) const = default;
  // Orders by x, then y. WalkLoops needs the order for its multimap keys, and TraceOutlines uses
  // it to pick the leftmost, then lowest point of a loop.
  bool operator<(const IPoint& o) const { return x != o.x ? x < o.x : y < o.y; }
};

struct Edge {
  IPoint from, to;
};

// Positive when b points to the left of a with y up, zero when they are parallel. Summed over the
// consecutive points of a loop it gives twice the signed area, which is how the tracers tell an
// outer loop from a hole.
long long Cross(IPoint a, IPoint b) {
  return static_cast<long long>(a.x) * b.y - static_cast<long long>(a.y) * b.x;
}

/// Strings directed edges (each with `from` and `to`) into closed loops of edge
/// indices, in the order they run. Where outlines touch at a corner, the sharpest left turn
/// keeps each one apart from its neighbour's.
template <typename EdgeT>
std::vector<std::vector<size_t>> WalkLoops(const std::vector<EdgeT>& edges) {
  // A multimap, because two outlines that touch at a corner both have an edge starting there.
  std::multimap<IPoint, size_t> starts;
  for (size_t k = 0; k < edges.size(); ++k) starts.insert({edges[k].from, k});
  std::vector<std::vector<size_t>> loops;
  std::vector<bool> used(edges.size(), false);
  for (size_t first = 0; first < edges.size(); ++first) {
    if (used[first]) continue;
    std::vector<size_t> loop;
    size_t e = first;
    // The walk ends on coming back to an edge already taken. The callers pass full boundaries, in
    // which each edge's end is the start of another, so that happens when the loop closes.
    while (!used[e]) {
      used[e] = true;
      loop.push_back(e);
      IPoint in{edges[e].to.x - edges[e].from.x, edges[e].to.y - edges[e].from.y};
      size_t best = e;
      // Below the range of atan2, which is -pi to pi, so the first candidate is taken whatever its
      // angle.
      double bestAngle = -10;
      auto range = starts.equal_range(edges[e].to);
      for (auto it = range.first; it != range.second; ++it) {
        const EdgeT& cand = edges[it->second];
        IPoint out{cand.to.x - cand.from.x, cand.to.y - cand.from.y};
        double angle =
            std::atan2(static_cast<double>(Cross(in, out)),
                       static_cast<double>(in.x) * out.x + static_cast<double>(in.y) * out.y);
        // The angle is the turn from the incoming edge: going right, an edge up gives pi/2,
        // straight on 0 and down -pi/2. With the body on the left, the largest angle stays on the
        // same body, so two cells that meet only at a corner become two loops.
        if (angle > bestAngle) bestAngle = angle, best = it->second;
      }
      e = best;
    }
    loops.push_back(std::move(loop));
  }
  return loops;
}
}  // namespace

char ChamberSource::At(int col, int row) const {
  // Outside the map the answer is 0, which equals no cell character, so callers can look at
  // neighbours of border cells without testing the range.
  if (col < 0 || row < 0 || col >= _width || row >= _height) return 0;
  return _rows[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

engine::Vector2 ChamberSource::CellCentre(int col, int row) const {
  // The template's origin is the middle of the map and y points up, while rows count down. On a
  // map 10 wide and 8 high, column 0 of row 0 is centred at (-4.5, 3.5).
  return {-_width * 0.5f + static_cast<float>(col) + 0.5f,
          _height * 0.5f - static_cast<float>(row) - 0.5f};
}

// Validates the rows, then gives anchors to placements and beams, finds the openings and traces
// the shapes. The order matters: the size check comes first because At indexes each row up to
// _width, which is taken from the first row.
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
  // Cell centres by letter, in reading order. Each place: or beam: line takes its letter out, so
  // what is left at the end was marked but never claimed.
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
    // A placement takes every cell with its letter, so one place: line can put down many copies.
    p.points = it->second;
    anchors.erase(it);
  }
  std::vector<std::pair<int, int>> beamCells[26];
  for (int r = 0; r < _height; ++r)
    for (int c = 0; c < _width; ++c)
      if (At(c, r) >= 'a' && At(c, r) <= 'z') beamCells[At(c, r) - 'a'].push_back({c, r});
  for (BeamLine& b : _beams) {
    auto it = anchors.find(b.anchor);
    // The letter was limited to a-z by ParseBeam, so the index stays within the 26 lists. Cell
    // positions are kept beside the centres because the wall test below needs columns and rows.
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
      // True when the two cells share a column or a row, but not for a diagonal pair, whose
      // anchors stay at the cell centres.
      if ((dc == 0) != (dr == 0)) {
        // The unit step from the other anchor through this one. With this at column 5, row 1 and
        // the other at column 5, row 8, dr is -7 and ur is -1; if row 0 is '#' there, the anchor
        // moves up by 0.5 onto the wall's lower face.
        int uc = (dc > 0) - (dc < 0), ur = (dr > 0) - (dr < 0);
        if (At(self.first + uc, self.second + ur) == '#')
          p = p + engine::Vector2{0.5f * static_cast<float>(uc), -0.5f * static_cast<float>(ur)};
      }
      return p;
    };
    b.a = place(cells[0], cells[1]);
    b.b = place(cells[1], cells[0]);
  }
  // Must come after both the placements and the beams have taken their letters.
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
  // ResolveSlopes has to run first: it fills the masks that both tracers read through SolidMask.
  return ResolveSlopes(error) && TraceOutlines(error) && TraceWater(error);
}

// Gathers the letter's cells, requires them to lie on one side in one unbroken run, and works out
// the middle of that run on the border. The width of the run is not judged here; Check compares it
// with OPENING_WIDTH.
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
    // Counts the sides the cell touches: 0 is inside the map, 1 is on a side, and 2 is a corner,
    // which is refused because it would not tell which way the opening faces.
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
    // The first cell sets the side that the others must share.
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
  // The distance from the top or left border to the middle of the run. The 1 accounts for the last
  // cell's own width: cells 4, 5 and 6 give (4 + 6 + 1) / 2 = 5.5, the centre of cell 5. On a left
  // side 12 high, y is then 6 - 5.5 = 0.5.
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
  // Only '#' counts as support. Other slopes do not, so the result for one slope never depends on
  // another or on the scan order, and a slope with only slopes around it is an error.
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
        // a and b count the walls behind the two possible solid halves, 0 to 2 each. A '/' with
        // '#' to the right and below gets 2 against 0, so its lower right half is solid. With '#'
        // below and to the left it gets 1 against 1, a tie that is refused.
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
  // Outside the map counts as free here. That gives the border walls an outer edge in
  // TraceOutlines and lets free space at an opening join the outside.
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
      // Rows turned over so that y grows upwards: the bottom row gets 0.
      int rb = _height - 1 - r;
      IPoint bl{2 * c, 2 * rb}, br{2 * c + 2, 2 * rb}, tr{2 * c + 2, 2 * rb + 2},
          tl{2 * c, 2 * rb + 2}, mid{2 * c + 1, 2 * rb + 1};
      auto add = [&](IPoint a, IPoint b) { edges.push_back({a, b}); };
      // Each solid triangle adds up to three edges and leaves out those shared with another solid
      // triangle, in its own cell or across the side. A '#' adds no inner edges at all; a slope
      // adds two, which together form its diagonal.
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
      // A point is dropped when the edges before and after it are parallel. After an erase the
      // next point has moved into this place and is passed over, so the sweep repeats until one
      // changes nothing. At least three points are kept.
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
    // Solid lies on the left, so an outer boundary runs counter-clockwise with a positive area,
    // and a boundary around enclosed free space comes out negative. Space joined to an opening
    // does not, because the opening breaks through the border.
    if (area2 <= 0) {
      // Free space closed in on every side by solid: nothing could ever reach it.
      IPoint p = loop.front();
      // The leftmost, then lowest point of the pocket is turned back into a cell for the message,
      // undoing both the doubling and the turned-over rows.
      for (const IPoint& q : loop) p = std::min(p, q);
      int col = p.x / 2, row = _height - 1 - p.y / 2;
      error =
          LineError(_mapLine + std::clamp(row, 0, _height - 1),
                    "free space near row " + std::to_string(row) + " col " + std::to_string(col) +
                        " is closed in by solid cells; open it up or fill it");
      return false;
    }
    // Halves the doubled coordinates and moves the origin to the middle of the map, to match
    // CellCentre: on a map 10 wide, x runs from 0 to 20 here and becomes -5 to 5.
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
    // Only '~' neighbours count, not other '*' cells, so the answer is the same from whichever
    // side it is asked. Both the cell and its neighbours go through this test, which is what
    // removes the edges between them.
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
        // facing is the side of the neighbour that touches this edge. A slope with its free half
        // towards the water leaves the edge open, and so does the outside of the map, where the
        // mask is 0.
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
    // A negative area is the inner boundary of a hole in the water, since water is kept on the
    // left. One outline is a single loop and could not describe the hole, so the parse fails.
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
      // Index 0 is compared with the last edge, because the loop may begin in the middle of a
      // straight run. A closed loop has to turn, so kept is never empty.
      if (!(dir(prev) == dir(k)) || edges[loop[prev]].open != edges[loop[k]].open)
        kept.push_back(k);
    }
    WaterOutline outline;
    auto normalOf = [&](size_t k) {
      IPoint d = dir(k);
      // Water is on the left, so the outward normal is the direction turned to the right: the
      // surface runs right to left, (-1, 0), and its normal is (0, 1), upwards.
      return engine::Vector2{static_cast<float>(d.y), static_cast<float>(-d.x)};
    };
    for (size_t i = 0; i < kept.size(); ++i) {
      size_t k = kept[i], prev = (k + n - 1) % n;
      // The last stretch runs on past the end of the loop to the first kept edge, hence the added
      // n; dir takes its index modulo n for such cases.
      size_t end = i + 1 < kept.size() ? kept[i + 1] : kept[0] + n;
      IPoint from = edges[loop[k]].from;
      WaterOutline::Node corner;
      corner.position = toTemplate(from.x, from.y);
      // The offsets of the two edges at the corner add up. Where an open top meets an open right
      // side the rim is (0.12, 0.12); where an open top meets a wall only the top counts, so the
      // rim rises straight up along the wall.
      if (edges[loop[prev]].open) corner.rim = corner.rim + normalOf(prev) * WATER_RIM;
      if (edges[loop[k]].open) corner.rim = corner.rim + normalOf(k) * WATER_RIM;
      outline.nodes.push_back(corner);
      const float length = static_cast<float>(end - k);
      // Edges are one cell long, so length is in cells. Closed stretches and open ones of a single
      // cell get no nodes between their corners.
      if (!edges[loop[k]].open || length < 2) continue;
      // At least two intervals, so that an open stretch of 2 cells still gets one wave node in its
      // middle. A stretch of 6 gives 4 intervals and wave nodes at 1.5, 3 and 4.5 cells from the
      // corner.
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
    // Rotating changes only the starting node; the counter-clockwise order stays.
    std::rotate(outline.nodes.begin(), lowest, outline.nodes.end());
    _waters.push_back(std::move(outline));
  }
  return true;
}

// Being inside any one outline is enough, because TraceOutlines refuses enclosed free space and so
// the outlines have no holes to subtract.
bool ChamberSource::IsSolidAt(engine::Vector2 p) const {
  // On an edge counts as solid.
  for (const auto& poly : _outlines)
    if (engine::Polygon2D::ContainsOrOnEdge(poly, p)) return true;
  return false;
}

}  // namespace game
