// chain_preview: draws a laid-out chamber chain (or the chamber templates) into a PNG, for
// people who make chambers.
//
//   chain_preview [--level N | --free [--seed STATE]] [--chambers K] [--scale PX]
//                 [--path RUN.json] --out FILE
//   chain_preview --templates [--scale PX] --out FILE
//   chain_preview [--level N | --free [--seed STATE]] --chambers K --stats
//
// --stats prints how often the layout had to re-plan a batch because of overlaps (a measure
// of how well the templates fit together) instead of drawing.
//
// Chambers are drawn in chain order with their numbers; caps are tinted red, tunnels chosen
// after a conflict amber, level ends green. Openings are marked white, pick-up points yellow.
// Hazards: water blue, beams red between their anchors (light when on at world angle 0, dark
// when off), machines orange from home to where their push ends, turrets yellow with their aim.
// --path draws the way the bot's ninja went (the "path" of a proof or of any run the bot
// recorded, e.g. assets/proofs/level_007.json) over the chain: a line from a green start to a
// red end.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/platform/FileService.h"
#include "engine/render/RenderModule.h"
#include "game/GameRegistration.h"
#include "game/generation/ChainLayout.h"
#include "game/generation/Chamber.h"
#include "game/generation/ChamberManager.h"
#include "game/geometry/Path.h"
#include "game/geometry/TriangulationHelper.h"
#include "game/world/Beam.h"
#include "game/world/Machine.h"
#include "game/world/WaterBody.h"
#include "game/world/Weapon.h"

namespace {

using engine::Color;
using engine::Vector2;

/// The hazards of one chamber, in world units.
struct Hazards {
  // One closed outline per water body. The last point joins back to the first, so it is not
  // repeated.
  std::vector<std::vector<Vector2>> waters;
  struct BeamLine {
    Vector2 a, b;
    // The beam's state at world angle 0. It only picks the bright or the dark red when the beam is
    // drawn.
    bool onAtStart = true;
  };
  std::vector<BeamLine> beams;
  struct MachineTravel {
    std::vector<Vector2> home;  ///< outline at home
    // A displacement, not an end point: it is added to each home point to get the outline at the
    // end of the push, so the chamber's shift must not be added to it.
    Vector2 travel;
    // Stays 0 for a machine that does not spin, and the sweep circle is then left out.
    float radius = 0;  ///< spinning machines sweep a circle
  };
  std::vector<MachineTravel> machines;
  struct Turret {
    // `at` is a world position and `aim` a direction. Moving the chamber changes the first and
    // leaves the second alone.
    Vector2 at, aim;
  };
  std::vector<Turret> turrets;
};

/// One chamber to draw, everything in world units.
struct Shape {
  // Printed in the middle of the chamber when 0 or more; a negative number means the chamber is
  // drawn without one.
  int number = -1;
  // Decides the background tint and nothing else.
  game::ChamberManager::Choice choice = game::ChamberManager::Choice::Continuous;
  engine::Bounds bounds;
  std::vector<std::vector<Vector2>> solids;
  std::vector<Vector2> openings, pickups;
  Hazards hazards;
};

// An RGBA image of four bytes a pixel, stored row by row from the top, so y grows downwards. All
// coordinates here are pixels; callers convert from world units first.
class Canvas {
 public:
  // The buffer starts zeroed and the background is blended onto it, so a background needs alpha 1
  // to come out in its own colour. `w * h` is an int product, which Draw keeps in range by capping
  // the picture's size.
  Canvas(int w, int h, Color background) : _w(w), _h(h), _px(static_cast<size_t>(w * h) * 4) {
    for (int i = 0; i < w * h; ++i) Set(i % w, i / w, background);
  }
  int width() const { return _w; }
  int height() const { return _h; }
  const std::vector<uint8_t>& pixels() const { return _px; }

  // Blends one pixel over what is there. Points off the canvas are dropped, so the line drawing
  // need not clip. With alpha 0.5, a channel at 100 under a source of 1 becomes 100 * 0.5 + 255 *
  // 0.5 = 177.5, stored as 178.
  void Set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= _w || y >= _h) return;
    uint8_t* p = &_px[(static_cast<size_t>(y) * _w + x) * 4];
    // The source channel is clamped but alpha is not, so alpha must lie within 0 to 1 for the sum
    // to fit a byte.
    auto mix = [&](uint8_t dst, float src) {
      return static_cast<uint8_t>(
          std::lround(dst * (1 - c.a) + std::clamp(src, 0.0f, 1.0f) * 255 * c.a));
    };
    p[0] = mix(p[0], c.r);
    p[1] = mix(p[1], c.g);
    p[2] = mix(p[2], c.b);
    // The picture stays opaque whatever alpha was drawn with; alpha only weighs the blend.
    p[3] = 255;
  }
  // Both corners are included: 3 to 5 fills three columns. A caller with an exclusive end has to
  // subtract 1. The loops are clipped to the canvas, and a reversed range fills nothing.
  void FillRect(int x0, int y0, int x1, int y1, Color c) {
    for (int y = std::max(0, y0); y <= std::min(_h - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(_w - 1, x1); ++x) Set(x, y, c);
  }
  /// Pixel centres inside the triangle (either winding).
  void FillTriangle(Vector2 a, Vector2 b, Vector2 c, Color col) {
    // The box around the triangle, rounded outwards so that no pixel centre inside is missed; the
    // loops below clip it to the canvas.
    int x0 = static_cast<int>(std::floor(std::min({a.x, b.x, c.x})));
    int x1 = static_cast<int>(std::ceil(std::max({a.x, b.x, c.x})));
    int y0 = static_cast<int>(std::floor(std::min({a.y, b.y, c.y})));
    int y1 = static_cast<int>(std::ceil(std::max({a.y, b.y, c.y})));
    // Twice the signed area. Its sign follows the winding, and dividing the edge products by it
    // makes them positive inside for both windings.
    float area = Vector2::Cross(b - a, c - a);
    // Three points on one line enclose nothing and would make the divisions below divide by zero.
    if (area == 0) return;
    for (int y = std::max(0, y0); y <= std::min(_h - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(_w - 1, x1); ++x) {
        Vector2 p{x + 0.5f, y + 0.5f};
        float w0 = Vector2::Cross(b - a, p - a) / area, w1 = Vector2::Cross(c - b, p - b) / area,
              w2 = Vector2::Cross(a - c, p - c) / area;
        // Zero counts as inside, so a pixel centre exactly on the edge shared by two triangles is
        // not left out by both.
        if (w0 >= 0 && w1 >= 0 && w2 >= 0) Set(x, y, col);
      }
  }
  /// A line `width` pixels wide.
  void ThickLine(Vector2 a, Vector2 b, float width, Color c) {
    Vector2 d = b - a;
    // Two points this close (under a thousandth of a pixel) give no usable direction for the
    // normal below.
    if (d.SqrMagnitude() < 1e-6f) return;
    // The perpendicular, half the width long. Adding and subtracting it at both ends gives the
    // four corners of the quad, which is filled as two triangles; the ends are cut flat at a and
    // b.
    Vector2 n = Vector2{-d.y, d.x}.Normalized() * (width * 0.5f);
    FillTriangle(a + n, b + n, b - n, c);
    FillTriangle(a + n, b - n, a - n, c);
  }
  void Line(Vector2 a, Vector2 b, Color c) {
    // One step more than the longer side, so neighbouring samples are less than a pixel apart and
    // the line has no gaps: (0,0) to (10,4) takes 11 steps. The extra one also keeps a zero-length
    // line from dividing by zero.
    int steps = static_cast<int>(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y))) + 1;
    for (int i = 0; i <= steps; ++i) {
      Vector2 p = a + (b - a) * (static_cast<float>(i) / steps);
      Set(static_cast<int>(p.x), static_cast<int>(p.y), c);
    }
  }
  /// Digits in a 3x5 pixel font, `size` pixels per font pixel, centred on (cx, cy).
  void Number(int n, int cx, int cy, int size, Color c) {
    // Each glyph is five rows of three cells, top row first, with '1' for a filled cell.
    static const char* const DIGITS[10] = {"111101101101111", "010110010010111", "111001111100111",
                                           "111001111001111", "101101111001001", "111100111001111",
                                           "111100111101111", "111001001001001", "111101111101111",
                                           "111101111001111"};
    std::string s = std::to_string(n);
    // A digit takes three cells plus one of spacing, and the spacing after the last digit is taken
    // off: two digits at size 2 are 2 * 4 * 2 - 2 = 14 pixels wide.
    int w = static_cast<int>(s.size()) * 4 * size - size;
    int x = cx - w / 2, y = cy - 5 * size / 2;
    for (char ch : s) {
      // The index only works for '0' to '9', so `n` must not be negative: a minus sign would read
      // outside the table. Draw checks this before calling.
      const char* g = DIGITS[ch - '0'];
      for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 3; ++k)
          if (g[r * 3 + k] == '1')
            FillRect(x + k * size, y + r * size, x + k * size + size - 1, y + r * size + size - 1,
                     c);
      x += 4 * size;
    }
  }

 private:
  int _w, _h;
  std::vector<uint8_t> _px;
};

/// The solid outlines of a chamber object (its children's polygon colliders) in world units.
std::vector<std::vector<Vector2>> SolidsOf(const engine::GameObject& root, Vector2 shift) {
  std::vector<std::vector<Vector2>> out;
  std::vector<engine::PolygonCollider2D*> colliders;
  root.GetComponentsInChildren<engine::PolygonCollider2D>(colliders, true);
  for (engine::PolygonCollider2D* c : colliders) {
    for (const auto& path : c->paths()) {
      std::vector<Vector2> world;
      for (Vector2 p : path) {
        // The collider's offset is added in local space, so the object's rotation and scale apply
        // to it too. The shift comes after the transform because it is in world units.
        engine::Vector3 w = c->transform()->TransformPoint(engine::Vector3(p + c->offset()));
        world.push_back(w.xy() + shift);
      }
      // Each path becomes an outline of its own, even when several belong to one collider.
      out.push_back(std::move(world));
    }
  }
  return out;
}

/// Every hazard under `root`, carried into world units and moved by `shift`.
Hazards HazardsOf(const engine::GameObject& root, Vector2 shift) {
  Hazards h;
  // Local point to shifted world point, the same order as in SolidsOf, so hazards and solids stay
  // aligned.
  auto world = [&](const engine::Transform* t, Vector2 local) {
    return t->TransformPoint(engine::Vector3(local)).xy() + shift;
  };
  std::vector<game::WaterBody*> waters;
  root.GetComponentsInChildren<game::WaterBody>(waters, true);
  for (const game::WaterBody* w : waters) {
    const game::Path* path = w->GetComponent<game::Path>();
    // Without a Path there is no outline to fill, so the water body is left out.
    if (!path) continue;
    std::vector<Vector2> outline;
    for (Vector2 p : path->CurvePoints2D(false, true, false))
      outline.push_back(world(w->transform(), p));
    h.waters.push_back(std::move(outline));
  }
  std::vector<game::Beam*> beams;
  root.GetComponentsInChildren<game::Beam>(beams, true);
  // A beam is drawn only when both anchors exist. Their positions are already in world space and
  // need just the shift.
  for (const game::Beam* b : beams)
    if (b->AnchorA() && b->AnchorB())
      h.beams.push_back({b->AnchorA()->position().xy() + shift,
                         b->AnchorB()->position().xy() + shift,
                         game::Beam::IsOnAt(b->ActiveDirection(), 0)});
  std::vector<game::Machine*> machines;
  root.GetComponentsInChildren<game::Machine>(machines, true);
  for (const game::Machine* m : machines) {
    Hazards::MachineTravel t;
    const engine::Transform* tr = m->transform();
    // The push goes against the transform's up direction. No shift is added, since this is a
    // displacement.
    t.travel = (-tr->up()).xy() * m->PushDistance();
    if (auto* box = m->GetComponent<engine::BoxCollider2D>()) {
      // The corners go round the box in order, because DrawHazards joins each point to the next. A
      // 4 by 2 box without offset gives (-2,-1), (2,-1), (2,1), (-2,1).
      Vector2 e = box->size() * 0.5f, o = box->offset();
      for (Vector2 c :
           {Vector2{-e.x, -e.y}, Vector2{e.x, -e.y}, Vector2{e.x, e.y}, Vector2{-e.x, e.y}})
        t.home.push_back(world(tr, o + c));
    }
    if (auto* circle = m->GetComponent<engine::CircleCollider2D>())
      for (int k = 0; k < 16; ++k) {
        // Sixteen points, an eighth of PI apart, stand in for the circle, so it can be drawn as an
        // outline like the box.
        float a = static_cast<float>(k) * engine::Mathf::PI / 8;
        t.home.push_back(
            world(tr, circle->offset() + Vector2{std::cos(a), std::sin(a)} * circle->radius()));
      }
    // The farthest outline point from the transform's position sets the radius. The outline is
    // already shifted, so the position must be shifted too before the two are compared.
    if (m->RotationSpeed() != 0)
      for (Vector2 p : t.home)
        t.radius = std::max(t.radius, (p - (tr->position().xy() + shift)).Magnitude());
    h.machines.push_back(std::move(t));
  }
  std::vector<game::Weapon*> weapons;
  root.GetComponentsInChildren<game::Weapon>(weapons, true);
  for (const game::Weapon* w : weapons)
    h.turrets.push_back({w->transform()->position().xy() + shift, w->transform()->right().xy()});
  return h;
}

// Later kinds cover earlier ones: water, machines, beams, turrets. `toPx` places the points while
// `scale` sets line widths and anchor sizes, so both must describe the same zoom.
void DrawHazards(Canvas& canvas, const Hazards& h, float scale,
                 const std::function<Vector2(Vector2)>& toPx) {
  std::vector<int> tris;
  for (const auto& water : h.waters) {
    game::TriangulationHelper::Triangulate2D(water, tris);
    // Every three entries are the corner indices of one triangle in the outline.
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
      canvas.FillTriangle(toPx(water[static_cast<size_t>(tris[i])]),
                          toPx(water[static_cast<size_t>(tris[i + 1])]),
                          toPx(water[static_cast<size_t>(tris[i + 2])]), {0.2f, 0.55f, 1, 0.7f});
  }
  for (const auto& m : h.machines) {
    Color c{1, 0.5f, 0.1f, 1};
    const size_t n = m.home.size();
    Vector2 centre;
    for (Vector2 p : m.home) centre = centre + p / static_cast<float>(std::max<size_t>(n, 1));
    // The modulo joins the last point to the first. The home outline is thick and solid, the one
    // at the end of the push thin and paler.
    for (size_t i = 0; i < n; ++i) {
      canvas.ThickLine(toPx(m.home[i]), toPx(m.home[(i + 1) % n]), std::max(1.5f, scale * 0.12f),
                       c);
      canvas.Line(toPx(m.home[i] + m.travel), toPx(m.home[(i + 1) % n] + m.travel),
                  {1, 0.5f, 0.1f, 0.7f});
    }
    // Joins the middle of the home outline to its pushed place; a machine that does not travel
    // gets no line, as ThickLine skips zero lengths.
    canvas.ThickLine(toPx(centre), toPx(centre + m.travel), std::max(1.0f, scale * 0.08f), c);
    if (m.radius > 0)
      for (int k = 0; k < 32; ++k) {
        float a0 = static_cast<float>(k) * engine::Mathf::PI / 16, a1 = a0 + engine::Mathf::PI / 16;
        canvas.Line(toPx(centre + Vector2{std::cos(a0), std::sin(a0)} * m.radius),
                    toPx(centre + Vector2{std::cos(a1), std::sin(a1)} * m.radius), c);
      }
  }
  for (const auto& b : h.beams) {
    Color c = b.onAtStart ? Color{1, 0.25f, 0.3f, 1} : Color{0.55f, 0.1f, 0.15f, 1};
    // The minimum width keeps beams visible at small scales.
    canvas.ThickLine(toPx(b.a), toPx(b.b), std::max(1.5f, scale * 0.25f), c);
    for (Vector2 p : {b.a, b.b}) {
      Vector2 q = toPx(p);
      // Half the side of the anchor's square, without its middle pixel: at scale 8 it is 2, which
      // gives 5 by 5 pixels.
      int r = std::max(2, static_cast<int>(scale * 0.3f));
      canvas.FillRect(static_cast<int>(q.x) - r, static_cast<int>(q.y) - r,
                      static_cast<int>(q.x) + r, static_cast<int>(q.y) + r,
                      {0.8f, 0.82f, 0.88f, 1});
    }
  }
  for (const auto& t : h.turrets) {
    Color c{1, 0.85f, 0.1f, 1};
    // The aim turned by a quarter, used for the two rear corners of the arrowhead.
    Vector2 side{-t.aim.y, t.aim.x};
    canvas.FillTriangle(toPx(t.at + t.aim * 0.5f), toPx(t.at - t.aim * 0.3f + side * 0.35f),
                        toPx(t.at - t.aim * 0.3f - side * 0.35f), c);
    // Six dashes, each 0.4 of the aim's length and starting 0.8 apart, the last from 4.8 to 5.2.
    for (int k = 0; k < 6; ++k)
      canvas.Line(toPx(t.at + t.aim * (0.8f + k * 0.8f)), toPx(t.at + t.aim * (1.2f + k * 0.8f)),
                  c);
  }
}

/// The "path" member of a run the bot recorded: [[x, y], ...] in world units.
bool ReadPath(const std::string& file, std::vector<Vector2>& out, std::string& error) {
  engine::FileReadResult r =
      engine::FileService::ReadWhole(file, engine::FileService::MAX_DOCUMENT_BYTES);
  if (!r.ok()) {
    error = file + ": " + (r.error.empty() ? "cannot read it" : r.error);
    return false;
  }
  // Parsing without exceptions: broken JSON gives a value that is not an object, so it ends in the
  // same "no path" error as a file lacking the member.
  nlohmann::json j = nlohmann::json::parse(r.data, nullptr, false);
  const nlohmann::json* path = j.is_object() && j.contains("path") ? &j["path"] : nullptr;
  if (!path || !path->is_array()) {
    error = file + ": no \"path\" (only runs the bot recorded have one)";
    return false;
  }
  for (const auto& p : *path) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
      error = file + ": path: expected [x, y] points";
      return false;
    }
    Vector2 v{p[0].get<float>(), p[1].get<float>()};
    // A value too large for a float can turn infinite, and these points are later converted to
    // integer pixel positions.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
      error = file + ": path: a point is not a number";
      return false;
    }
    // Points are appended as they are checked, so after a failure `out` can hold the first part of
    // the path; use it only when the result is true.
    out.push_back(v);
  }
  return true;
}

// Paints in passes over all chambers, so that no chamber's background or solids cover a
// neighbour's hazards or labels. `shapes` must not be empty. Returns false with the reason in
// `error` when the PNG cannot be written.
bool Draw(const std::vector<Shape>& shapes, float scale, const std::string& out,
          const std::vector<Vector2>& path, std::string& error) {
  // Starts from a real chamber, not an empty box, so the origin is not drawn into the picture's
  // extent without need.
  engine::Bounds all = shapes.front().bounds;
  for (const Shape& s : shapes) {
    all.Encapsulate(s.bounds.min());
    all.Encapsulate(s.bounds.max());
  }
  const float margin = 2;
  int w = static_cast<int>(std::ceil((all.size().x + 2 * margin) * scale));
  int h = static_cast<int>(std::ceil((all.size().y + 2 * margin) * scale));
  // Caps the picture at about 60 million pixels, 240 MB at four bytes each. The area grows with
  // the square of the scale, hence the root: 20000 by 12000 is four times too many, so the scale
  // is halved and gives 10000 by 6000. The wide type keeps the product from overflowing.
  if (static_cast<long long>(w) * h > 60'000'000LL) {
    scale *= std::sqrt(60'000'000.0f / (static_cast<float>(w) * h));
    w = static_cast<int>(std::ceil((all.size().x + 2 * margin) * scale));
    h = static_cast<int>(std::ceil((all.size().y + 2 * margin) * scale));
  }
  // World y points up and image y down, so y is measured from the top of the bounds. With bounds
  // from x = -10 and up to y = 5 at scale 8, the point (-10, 5) lands on pixel (16, 16), the
  // margin. It must come after the cap, which can change the scale.
  auto toPx = [&](Vector2 p) {
    return Vector2{(p.x - all.min().x + margin) * scale, (all.max().y + margin - p.y) * scale};
  };
  Canvas canvas(w, h, {0.93f, 0.94f, 0.96f, 1});
  for (const Shape& s : shapes) {
    // The tint for every choice not named below.
    Color tint{0.62f, 0.75f, 0.93f, 1};
    if (s.choice == game::ChamberManager::Choice::ProgressiveCap) tint = {0.95f, 0.62f, 0.62f, 1};
    if (s.choice == game::ChamberManager::Choice::Tunnel) tint = {0.98f, 0.80f, 0.45f, 1};
    if (s.choice == game::ChamberManager::Choice::LevelEnd) tint = {0.62f, 0.9f, 0.62f, 1};
    if (s.choice == game::ChamberManager::Choice::StartingCap) tint = {0.75f, 0.68f, 0.95f, 1};
    // The lower left corner has the larger pixel y, so the rectangle runs from b.y down to a.y.
    // The 1 is taken off because FillRect includes its end, which would overlap the chamber next
    // door.
    Vector2 a = toPx(s.bounds.min().xy()), b = toPx(s.bounds.max().xy());
    canvas.FillRect(static_cast<int>(a.x), static_cast<int>(b.y), static_cast<int>(b.x) - 1,
                    static_cast<int>(a.y) - 1, tint);
  }
  std::vector<int> tris;
  for (const Shape& s : shapes)
    for (const auto& solid : s.solids) {
      game::TriangulationHelper::Triangulate2D(solid, tris);
      for (size_t i = 0; i + 2 < tris.size(); i += 3)
        canvas.FillTriangle(toPx(solid[static_cast<size_t>(tris[i])]),
                            toPx(solid[static_cast<size_t>(tris[i + 1])]),
                            toPx(solid[static_cast<size_t>(tris[i + 2])]),
                            {0.11f, 0.12f, 0.17f, 1});
    }
  for (const Shape& s : shapes) DrawHazards(canvas, s.hazards, scale, toPx);
  // The ninja's way, over everything but the numbers.
  const Color way{0.95f, 0.15f, 0.75f, 0.9f};
  for (size_t i = 1; i < path.size(); ++i)
    canvas.ThickLine(toPx(path[i - 1]), toPx(path[i]), std::max(1.5f, scale * 0.18f), way);
  // The end is painted after the start, so a path of one point, or one that returns to its start,
  // shows the red square.
  if (!path.empty()) {
    int r = std::max(3, static_cast<int>(scale * 0.45f));
    for (auto [p, c] : {std::pair{path.front(), Color{0.1f, 0.75f, 0.3f, 1}},
                        std::pair{path.back(), Color{0.9f, 0.15f, 0.15f, 1}}}) {
      Vector2 q = toPx(p);
      canvas.FillRect(static_cast<int>(q.x) - r, static_cast<int>(q.y) - r,
                      static_cast<int>(q.x) + r, static_cast<int>(q.y) + r, c);
    }
  }
  // Frames, markers and numbers come last, so solids and the path cannot hide them.
  for (const Shape& s : shapes) {
    Vector2 a = toPx(s.bounds.min().xy()), b = toPx(s.bounds.max().xy());
    Color edge{0.2f, 0.3f, 0.6f, 0.8f};
    canvas.Line({a.x, a.y}, {b.x, a.y}, edge);
    canvas.Line({a.x, b.y}, {b.x, b.y}, edge);
    canvas.Line({a.x, a.y}, {a.x, b.y}, edge);
    canvas.Line({b.x, a.y}, {b.x, b.y}, edge);
    int dot = std::max(1, static_cast<int>(scale * 0.3f));
    for (Vector2 p : s.openings) {
      Vector2 q = toPx(p);
      canvas.FillRect(static_cast<int>(q.x) - dot, static_cast<int>(q.y) - dot,
                      static_cast<int>(q.x) + dot, static_cast<int>(q.y) + dot, {1, 1, 1, 1});
    }
    for (Vector2 p : s.pickups) {
      Vector2 q = toPx(p);
      canvas.FillRect(static_cast<int>(q.x) - dot, static_cast<int>(q.y) - dot,
                      static_cast<int>(q.x) + dot, static_cast<int>(q.y) + dot, {1, 0.8f, 0.1f, 1});
    }
    if (s.number >= 0) {
      Vector2 c = toPx(s.bounds.center.xy());
      canvas.Number(s.number, static_cast<int>(c.x), static_cast<int>(c.y),
                    std::max(1, static_cast<int>(scale * 0.6f)), {0.9f, 0.2f, 0.5f, 1});
    }
  }
  return engine::RenderModule::WritePng(out, canvas.pixels(), canvas.width(), canvas.height(),
                                        error);
}

/// Says why, and drops the scenes and templates first: the objects of a failed layout must
/// not outlive the registry they belong to.
int Fail(const std::string& why) {
  std::fprintf(stderr, "chain_preview: %s\n", why.c_str());
  engine::SceneManager::UnloadAll();
  engine::AssetDatabase::Clear();
  return 1;
}

// Returns 2 for a bad command line, where Fail returns 1. It unloads nothing, so call it only
// before a layout has run.
int Usage() {
  std::fputs(
      "usage: chain_preview [--level N | --free [--seed STATE]] [--chambers K] [--scale PX] "
      "[--path RUN.json] --out FILE\n       chain_preview --templates [--scale PX] --out FILE\n"
      "       chain_preview [--level N | --free [--seed STATE]] --chambers K --stats\n",
      stderr);
  return 2;
}

}  // namespace

// Registers the types, reads the options, then either prints statistics or collects shapes and
// draws them. Once a layout has been run, each way out must drop the scenes and then the assets,
// here or through Fail.
int main(int argc, char** argv) {
  std::string registrationError;
  if (!game::RegisterEngineAndGame(registrationError)) {
    std::fprintf(stderr, "%s\n", registrationError.c_str());
    return 1;
  }
  game::ChainLayout::Settings settings;
  std::string out;
  float scale = 8;
  bool templates = false;
  bool statsOnly = false;
  std::string pathFile;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves `i` past it, so it must be called just once per option. An
    // option standing last gets an empty string.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--level") {
      settings.level = std::atoi(value().c_str());
      // Text that is not a number reads as 0 and is refused here; 0 itself is what --free sets. Of
      // --level and --free, the later one wins.
      if (settings.level < 1 || settings.level > 100) return Usage();
    } else if (a == "--free") {
      settings.level = 0;
    } else if (a == "--seed") {
      settings.seedJson = value();
    } else if (a == "--chambers") {
      settings.chambers = std::atoi(value().c_str());
    } else if (a == "--scale") {
      scale = static_cast<float>(std::atof(value().c_str()));
      // Written as a negation so that "nan", which atof accepts, is refused as well.
      if (!(scale > 0.5f && scale <= 64)) return Usage();
    } else if (a == "--out") {
      out = value();
    } else if (a == "--path") {
      pathFile = value();
      if (pathFile.empty()) return Usage();
    } else if (a == "--templates") {
      templates = true;
    } else if (a == "--stats") {
      statsOnly = true;
    } else {
      return Usage();
    }
  }
  if (out.empty() && !statsOnly) return Usage();
  engine::Log::SetEchoToStderr(false);

  // Checked before the templates, so --stats wins when both are given, and nothing is written to
  // --out.
  if (statsOnly) {
    game::ChainLayout::Stats stats;
    int spawned = 0;
    std::string error;
    if (!game::ChainLayout::Run(
            settings, [&](const game::ChainLayout::Entry& e) { spawned += e.number >= 0; }, error,
            &stats))
      return Fail(error);
    std::printf("chambers %d, batches %d, re-plans %d, most re-plans in one batch %d\n", spawned,
                stats.batches, stats.totalReplans, stats.maxReplans);
    engine::SceneManager::UnloadAll();
    engine::AssetDatabase::Clear();
    return 0;
  }

  std::vector<Shape> shapes;
  if (templates) {
    // Every template of the setup, in a row per list.
    std::string error;
    // The entries are ignored; the layout is run for the chamber manager it leaves in the scene,
    // whose template lists are read next.
    bool ok = game::ChainLayout::Run(
        settings, [](const game::ChainLayout::Entry&) {}, error);
    if (!ok) return Fail(error);
    game::ChamberManager* m = engine::Lifecycle::FindObjectOfType<game::ChamberManager>(true);
    std::vector<std::vector<game::Chamber*>> rows;
    // Without a manager the rows stay empty and the run ends below with "nothing to draw".
    if (m) rows = m->TemplateLists();
    float y = 0;
    int number = 0;
    for (const auto& row : rows) {
      float x = 0, tallest = 0;
      for (game::Chamber* c : row) {
        Shape s;
        s.number = number++;
        engine::Bounds b = c->Bounds();
        // Moves the template so its left edge is at x and its top at y. With a left edge of -3 and
        // a top of 6, going to x = 10, y = -20, the shift is (13, -26). Everything taken from this
        // template needs the same shift.
        Vector2 shift{x - b.min().x, y - b.max().y};
        s.bounds = engine::Bounds(b.center + engine::Vector3(shift), b.size());
        s.solids = SolidsOf(*c->gameObject(), shift);
        s.hazards = HazardsOf(*c->gameObject(), shift);
        s.openings = {c->EntryPointA() + shift, c->EntryPointB() + shift};
        for (Vector2 p : c->PickupPoints()) s.pickups.push_back(p + shift);
        if (c->IsStartingChamber()) s.choice = game::ChamberManager::Choice::StartingCap;
        shapes.push_back(std::move(s));
        // Leaves a gap of 4 world units before the next template.
        x += b.size().x + 4;
        tallest = std::max(tallest, b.size().y);
      }
      // The next row starts below the tallest template of this one, so rows of unequal height do
      // not overlap.
      y -= tallest + 4;
    }
  } else {
    std::string error;
    bool ok = game::ChainLayout::Run(
        settings,
        [&](const game::ChainLayout::Entry& e) {
          Shape s;
          s.number = e.number;
          s.choice = e.choice;
          s.bounds = e.bounds;
          // An entry can come without a copy; it then shows only its box, openings and number.
          // Copies already stand at their place in the chain, so the shift is zero.
          if (e.copy) s.solids = SolidsOf(*e.copy->gameObject(), {});
          if (e.copy) s.hazards = HazardsOf(*e.copy->gameObject(), {});
          s.openings = {e.entrancePoint, e.exitPoint};
          if (e.copy)
            for (Vector2 p : e.copy->PickupPoints())
              s.pickups.push_back(e.copy->transform()->TransformPoint(engine::Vector3(p)).xy());
          shapes.push_back(std::move(s));
        },
        error);
    if (!ok) return Fail(error);
  }
  // Draw reads the first shape without checking, so an empty list has to stop here.
  if (shapes.empty()) return Fail("nothing to draw");
  std::vector<Vector2> path;
  // The path is read only when one was asked for, and a bad file ends the run before any picture
  // is written.
  if (std::string error; !pathFile.empty() && !ReadPath(pathFile, path, error)) return Fail(error);
  if (std::string error; !Draw(shapes, scale, out, path, error)) return Fail(error);
  // Printed only after the picture has been written, so a path on standard output means success.
  std::printf("%s\n", out.c_str());
  engine::SceneManager::UnloadAll();
  engine::AssetDatabase::Clear();
  return 0;
}
