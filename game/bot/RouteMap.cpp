/*
 * Builds grids of walking distance to the way on for placed chambers, and turns a world point into
 * progress along the chain. Update samples the solid outlines into open and closed cells, spreads
 * distances outward from the goal cells, and adds the previous chamber's length to that chamber's
 * start to get the new one's start. Locate and FieldOf only read what Update stored, so a chamber
 * is unknown to them until an Update has seen it.
 */
#include "game/bot/RouteMap.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "game/generation/ChamberManager.h"
#include "game/generation/Trigger.h"

namespace game {

using engine::Vector2;

namespace {

using Outline = std::vector<Vector2>;

// Even-odd test: a ray to the right of `p` flips the answer at each edge it crosses. In a square
// from 0 to 1 the point (0.5, 0.5) crosses only the edge at x = 1, so it is inside. Comparing both
// ends with the same `>` skips horizontal edges, which also keeps the divisor from being zero.
bool Inside(const Outline& poly, Vector2 p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vector2 a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

std::vector<Outline> SolidsOf(const Chamber& chamber) {
  std::vector<Outline> out;
  std::vector<engine::PolygonCollider2D*> colliders;
  chamber.gameObject()->GetComponentsInChildren<engine::PolygonCollider2D>(colliders, true);
  for (engine::PolygonCollider2D* c : colliders) {
    if (c->isTrigger()) continue;
    for (const auto& path : c->paths()) {
      if (path.size() < 3) continue;
      Outline world;
      // The offset is in the collider's local space, so it is added before the transform is
      // applied.
      for (Vector2 p : path)
        world.push_back(c->transform()->TransformPoint(engine::Vector3(p + c->offset())).xy());
      out.push_back(std::move(world));
    }
  }
  return out;
}

// The ninja is 0.8 wide: a cell is open when a small square around its centre is free, which
// keeps one-unit gaps open and the cells hugging a wall closed.
constexpr float CLEARANCE = 0.2f;

}  // namespace

bool RouteMap::Field::Contains(Vector2 p) const {
  return p.x >= origin.x && p.y >= origin.y && p.x <= origin.x + width * CELL &&
         p.y <= origin.y + height * CELL;
}

// Searches growing squares of cells around `p`, up to three cells out, and stops at the first
// square holding a reachable cell. The straight way to that cell's centre is added, so a cell
// worth 2.0 whose centre is 0.1 away gives 2.1. FAR comes back when none is found.
float RouteMap::Field::DistanceAt(Vector2 p) const {
  // Floor, not a plain cast: 0.2 left of the origin must give cell -1, where a cast would give 0.
  const int cx = static_cast<int>(std::floor((p.x - origin.x) / CELL));
  const int cy = static_cast<int>(std::floor((p.y - origin.y) / CELL));
  float best = FAR;
  for (int r = 0; r <= 3 && best >= FAR; ++r)
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x) {
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        float d = At(x, y);
        if (d >= FAR) continue;
        Vector2 centre{origin.x + (x + 0.5f) * CELL, origin.y + (y + 0.5f) * CELL};
        best = std::min(best, d + (centre - p).Magnitude());
      }
  return best;
}

void RouteMap::Update(const ChamberManager& chambers) {
  const auto& placed = chambers.placedChambers();
  // With next number 8 and 3 chambers at once, placed[0] counts as chamber 5.
  const int first = chambers.nextChamberNumber() - chambers.chambersAtOnce();
  for (size_t i = 0; i < placed.size(); ++i) {
    const int number = first + static_cast<int>(i);
    if (_fields.count(number)) continue;
    const ChamberManager::ChamberPlacement& p = placed[i];
    const Chamber* chamber = p.RuntimeChamber.Get();
    // Nothing is stored here, so the next Update tries this chamber again.
    if (!chamber) continue;
    const engine::Bounds box = p.Bounds();
    Field f;
    f.number = number;
    f.origin = box.min().xy();
    // Rounded up so the grid covers the whole box: 10.2 units need 21 cells.
    f.width = std::max(1, static_cast<int>(std::ceil(box.size().x / CELL)));
    f.height = std::max(1, static_cast<int>(std::ceil(box.size().y / CELL)));
    f.distance.assign(static_cast<size_t>(f.width * f.height), FAR);
    const std::vector<Outline> solids = SolidsOf(*chamber);
    auto solid = [&](Vector2 q) {
      for (const Outline& o : solids)
        if (Inside(o, q)) return true;
      return false;
    };
    std::vector<char> open(f.distance.size(), 0);
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        Vector2 c{f.origin.x + (x + 0.5f) * CELL, f.origin.y + (y + 0.5f) * CELL};
        bool free = !solid(c);
        for (Vector2 d : {Vector2{-CLEARANCE, -CLEARANCE}, Vector2{CLEARANCE, -CLEARANCE},
                          Vector2{-CLEARANCE, CLEARANCE}, Vector2{CLEARANCE, CLEARANCE}})
          free = free && !solid(c + d);
        open[static_cast<size_t>(y * f.width + x)] = free;
      }

    // The way on: the finish strip of a level's end, else the exit opening.
    f.finish = p.choice == ChamberManager::Choice::LevelEnd;
    engine::Bounds goal;
    bool haveStrip = false;
    // Without a trigger or its box, `haveStrip` stays false and the cells around the exit point
    // serve as the goal instead.
    if (f.finish)
      if (const Trigger* t = p.RuntimeTrigger.Get())
        if (const auto* b = t->GetComponent<engine::BoxCollider2D>()) {
          Vector2 centre = t->transform()->position().xy() + b->offset();
          goal = engine::Bounds(engine::Vector3(centre), engine::Vector3(b->size()));
          haveStrip = true;
        }
    const Vector2 exit = p.ExitPoint();
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) {
        const int k = y * f.width + x;
        if (!open[static_cast<size_t>(k)]) continue;
        Vector2 c{f.origin.x + (x + 0.5f) * CELL, f.origin.y + (y + 0.5f) * CELL};
        bool source = haveStrip ? goal.Contains(engine::Vector3(c))
                                : (c - exit).SqrMagnitude() <= 1.6f * 1.6f;
        if (source) {
          f.distance[static_cast<size_t>(k)] = 0;
          queue.push({0.0f, k});
        }
      }
    // Eight neighbours; a diagonal step needs both sides open, as a body cannot squeeze
    // between two corners.
    while (!queue.empty()) {
      auto [d, k] = queue.top();
      queue.pop();
      // A cell is queued again whenever its distance improves; the older, longer entries are
      // dropped here.
      if (d > f.distance[static_cast<size_t>(k)]) continue;
      const int x = k % f.width, y = k / f.width;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if (!dx && !dy) continue;
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= f.width || ny >= f.height) continue;
          const int n = ny * f.width + nx;
          if (!open[static_cast<size_t>(n)]) continue;
          if (dx && dy &&
              (!open[static_cast<size_t>(y * f.width + nx)] ||
               !open[static_cast<size_t>(ny * f.width + x)]))
            continue;
          const float step = (dx && dy ? 1.41421356f : 1.0f) * CELL;
          if (d + step < f.distance[static_cast<size_t>(n)]) {
            f.distance[static_cast<size_t>(n)] = d + step;
            queue.push({d + step, n});
          }
        }
    }
    // A step inside from the entrance, where the ninja comes in.
    const Vector2 in = p.EntrancePoint();
    const Vector2 inward = Vector2(box.center.xy() - in).Normalized();
    f.length = f.DistanceAt(in + inward * 1.0f);
    // No reachable cell near the entrance: the straight line stands in, so FAR is not added to the
    // start of later chambers.
    if (f.length >= FAR) f.length = (exit - in).Magnitude();
    const auto before = _covered.find(number - 1);
    const Field* previous = FieldOf(number - 1);
    // If chamber 4 starts at 30 and is 12 long, chamber 5 starts at 42. Without a known
    // predecessor the count starts at 0.
    if (!_covered.count(number))
      _covered[number] =
          before != _covered.end() && previous ? before->second + previous->length : 0.0f;
    _fields[number] = std::move(f);
  }
  // Chambers well behind the flock are gone from the world; their covered distance stays.
  while (!_fields.empty() && _fields.begin()->first < first - 2) _fields.erase(_fields.begin());
}

const RouteMap::Field* RouteMap::FieldOf(int number) const {
  auto it = _fields.find(number);
  return it == _fields.end() ? nullptr : &it->second;
}

RouteMap::Where RouteMap::Locate(Vector2 point) const {
  Where w;
  // Boxes of joined chambers touch at their openings: the later chamber wins there.
  for (auto it = _fields.rbegin(); it != _fields.rend(); ++it) {
    const Field& f = it->second;
    if (!f.Contains(point)) continue;
    w.chamber = f.number;
    w.toWayOn = f.DistanceAt(point);
    auto covered = _covered.find(f.number);
    const float before = covered == _covered.end() ? 0.0f : covered->second;
    // With 30 covered before, length 12 and 5 left, progress is 37. The cap limits a point with no
    // cell near it to 50 below the chamber's start, where FAR would throw it back by thousands.
    w.progress = before + f.length - std::min(w.toWayOn, f.length + 50.0f);
    return w;
  }
  return w;
}

}  // namespace game
