#include "game/generation/ChamberTemplateCheck.h"

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Polygon2D.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "game/camera/CameraStartingPosition.h"
#include "game/generation/Chamber.h"
#include "game/generation/ChamberManager.h"
#include "game/generation/ChamberSource.h"
#include "game/geometry/ExtensionMethods.h"
#include "game/geometry/Path.h"
#include "game/world/Beam.h"
#include "game/world/Machine.h"
#include "game/world/WaterBody.h"
#include "game/world/Weapon.h"

namespace game {

namespace {

const char* DirectionName(Direction d) {
  static const char* const names[] = {"Left", "Right", "Up", "Down"};
  return names[static_cast<int>(d) & 3];
}

std::string Fmt(float v) {
  char buf[32];
  // Rounded, so a point found by turning reads (-7, 0) and not (-7, 4.76837e-07).
  double r = std::round(static_cast<double>(v) * 1e4) / 1e4;
  std::snprintf(buf, sizeof buf, "%g", r == 0 ? 0.0 : r);
  return buf;
}

std::string Fmt(engine::Vector2 p) {
  return "(" + Fmt(p.x) + ", " + Fmt(p.y) + ")";
}

bool SegmentsTouch(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, engine::Vector2 d) {
  auto orient = [](engine::Vector2 p, engine::Vector2 q, engine::Vector2 r) {
    float v = engine::Vector2::Cross(q - p, r - p);
    return v > 1e-6f ? 1 : v < -1e-6f ? -1 : 0;
  };
  auto onSegment = [](engine::Vector2 p, engine::Vector2 q, engine::Vector2 r) {
    return std::min(p.x, q.x) - 1e-6f <= r.x && r.x <= std::max(p.x, q.x) + 1e-6f &&
           std::min(p.y, q.y) - 1e-6f <= r.y && r.y <= std::max(p.y, q.y) + 1e-6f;
  };
  int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
  if (o1 != o2 && o3 != o4) return true;
  return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) ||
         (o3 == 0 && onSegment(c, d, a)) || (o4 == 0 && onSegment(c, d, b));
}

/// The solid outlines of a template in its own frame.
std::vector<std::vector<engine::Vector2>> Outlines(const Chamber& chamber) {
  std::vector<std::vector<engine::Vector2>> out;
  std::vector<engine::PolygonCollider2D*> colliders;
  chamber.gameObject()->GetComponentsInChildren<engine::PolygonCollider2D>(colliders, true);
  const engine::Transform* root = chamber.transform();
  for (engine::PolygonCollider2D* c : colliders)
    for (const auto& path : c->paths()) {
      std::vector<engine::Vector2> local;
      for (engine::Vector2 p : path)
        local.push_back(root->InverseTransformPoint(
                                c->transform()->TransformPoint(engine::Vector3(p + c->offset())))
                            .xy());
      out.push_back(std::move(local));
    }
  return out;
}

/// The path of an object below the template's root ("Beam b/Beam").
std::string PathInTemplate(const engine::GameObject& root, const engine::GameObject& go) {
  std::string p = go.Path();
  const std::string prefix = root.name() + "/";
  return p.compare(0, prefix.size(), prefix) == 0 ? p.substr(prefix.size()) : p;
}

/// Inside a solid outline by more than a hair: points on a wall's face are free.
bool DeepInSolid(const std::vector<std::vector<engine::Vector2>>& outlines, engine::Vector2 p) {
  if (!ChamberTemplateCheck::InSolid(outlines, p)) return false;
  for (const auto& poly : outlines)
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
      engine::Vector2 a = poly[j], ab = poly[i] - poly[j];
      float t = engine::Mathf::Clamp01(engine::Vector2::Dot(p - a, ab) /
                                       std::max(ab.SqrMagnitude(), 1e-12f));
      if ((a + ab * t - p).Magnitude() < 2e-3f) return false;
    }
  return true;
}

bool InBox(const engine::Bounds& box, engine::Vector2 p) {
  const float eps = 1e-3f;
  return p.x >= box.min().x - eps && p.x <= box.max().x + eps && p.y >= box.min().y - eps &&
         p.y <= box.max().y + eps;
}

/// The outline points of a machine's colliders around its own position, in the template's
/// frame; a spinning machine sweeps the circle through its farthest point.
std::vector<engine::Vector2> MachineShape(const engine::Transform& root, const Machine& m) {
  std::vector<engine::Vector2> local;
  const engine::GameObject& go = *m.gameObject();
  const engine::Vector3 scale = m.transform()->lossyScale();
  auto add = [&](engine::Vector2 p) { local.push_back({p.x * scale.x, p.y * scale.y}); };
  if (auto* box = go.GetComponent<engine::BoxCollider2D>()) {
    const engine::Vector2 h = box->size() * 0.5f, o = box->offset();
    for (float x : {-1.0f, 0.0f, 1.0f})
      for (float y : {-1.0f, 0.0f, 1.0f})
        if (x != 0 || y != 0) add(o + engine::Vector2{h.x * x, h.y * y});
  }
  if (auto* circle = go.GetComponent<engine::CircleCollider2D>())
    for (int k = 0; k < 16; ++k) {
      float a = static_cast<float>(k) * engine::Mathf::PI / 8;
      add(circle->offset() + engine::Vector2{std::cos(a), std::sin(a)} * circle->radius());
    }
  if (auto* poly = go.GetComponent<engine::PolygonCollider2D>())
    for (const auto& path : poly->paths())
      for (engine::Vector2 p : path) add(p + poly->offset());
  if (m.RotationSpeed() != 0) {
    float r = 0;
    for (engine::Vector2 p : local) r = std::max(r, p.Magnitude());
    local.clear();
    for (int k = 0; k < 24; ++k) {
      float a = static_cast<float>(k) * engine::Mathf::PI / 12;
      local.push_back(engine::Vector2{std::cos(a), std::sin(a)} * r);
    }
  }
  std::vector<engine::Vector2> out;
  const engine::Quaternion turn = m.transform()->rotation();
  for (engine::Vector2 p : local) {
    engine::Vector3 world = m.transform()->position() + turn * engine::Vector3(p);
    out.push_back(root.InverseTransformPoint(world).xy());
  }
  return out;
}

void CheckHazards(const Chamber& chamber, const std::vector<std::vector<engine::Vector2>>& outlines,
                  const std::function<void(const std::string&, const std::string&)>& fail) {
  const engine::GameObject& root = *chamber.gameObject();
  const engine::Transform& frame = *chamber.transform();
  const engine::Bounds box = chamber.Bounds();
  auto local = [&](const engine::Transform* t) {
    return frame.InverseTransformPoint(t->position()).xy();
  };

  std::vector<Beam*> beams;
  root.GetComponentsInChildren<Beam>(beams, true);
  for (const Beam* beam : beams) {
    const std::string at = PathInTemplate(root, *beam->gameObject()) + ".Beam.";
    const engine::Transform* anchors[2] = {beam->AnchorA(), beam->AnchorB()};
    const char* names[2] = {"_anchorA", "_anchorB"};
    if (!anchors[0] || !anchors[1]) {
      for (int k = 0; k < 2; ++k)
        if (!anchors[k]) fail(at + names[k], "not set; a beam runs between two anchors");
      continue;
    }
    const engine::Vector2 a = local(anchors[0]), b = local(anchors[1]);
    bool placed = true;
    for (int k = 0; k < 2; ++k) {
      const engine::Vector2 p = k == 0 ? a : b, toward = ((k == 0 ? b : a) - p).Normalized();
      if (!InBox(box, p)) {
        fail(at + names[k], Fmt(p) + " lies outside Chamber._bounds");
        placed = false;
      } else if (ChamberTemplateCheck::InSolid(outlines, p + toward * 0.05f)) {
        fail(at + names[k], Fmt(p) + " is not in free space or on a wall's face");
        placed = false;
      }
    }
    if (!placed) continue;
    const Beam::Layout l = Beam::LayoutBetween(a, b);
    const engine::Transform* t = beam->transform();
    const float roll = t->rotation().RollDegrees();
    if ((local(t) - l.position).Magnitude() > 1e-3f ||
        std::fabs(t->localScale().y - l.length) > 1e-3f ||
        std::fabs(t->localScale().x - beam->Weight()) > 1e-3f ||
        (l.length > 0 && std::fabs(std::remainder(roll - l.rotationDeg, 360.0f)) > 0.05f))
      fail(at.substr(0, at.size() - 1),
           "not laid out between its anchors " + Fmt(a) + " and " + Fmt(b) + "; run chamberc");
    for (int k = 1; k < 20; ++k) {
      const engine::Vector2 p = a + (b - a) * (static_cast<float>(k) / 20);
      if (DeepInSolid(outlines, p)) {
        fail(at.substr(0, at.size() - 1), "runs through solid at " + Fmt(p));
        break;
      }
    }
  }

  std::vector<WaterBody*> waters;
  root.GetComponentsInChildren<WaterBody>(waters, true);
  for (const WaterBody* water : waters) {
    const std::string at = PathInTemplate(root, *water->gameObject()) + ".Path.";
    const Path* path = water->GetComponent<Path>();
    if (!path) {
      fail(at.substr(0, at.size() - 1), "missing; a water body is outlined by a Path");
      continue;
    }
    if (!path->Closed || path->Nodes.size() < 3) {
      fail(at + (path->Closed ? "Nodes" : "Closed"),
           "a water outline must be closed with at least 3 nodes");
      continue;
    }
    std::vector<engine::Vector2> outline;
    for (engine::Vector2 p : path->CurvePoints2D(false, true, false))
      outline.push_back(
          frame.InverseTransformPoint(water->transform()->TransformPoint(engine::Vector3(p))).xy());
    if (std::string why = ChamberTemplateCheck::OutlineProblem(outline); !why.empty()) {
      fail(at + "Nodes", "the outline " + why);
      continue;
    }
    for (engine::Vector2 p : outline) {
      if (!InBox(box, p)) {
        fail(at + "Nodes", "the outline point " + Fmt(p) + " lies outside Chamber._bounds");
        break;
      }
      if (DeepInSolid(outlines, p)) {
        fail(at + "Nodes", "the outline point " + Fmt(p) + " lies inside solid");
        break;
      }
    }
  }

  std::vector<Machine*> machines;
  root.GetComponentsInChildren<Machine>(machines, true);
  for (const Machine* m : machines) {
    const std::string at = PathInTemplate(root, *m->gameObject()) + ".Machine._pushDistance";
    const std::vector<engine::Vector2> shape = MachineShape(frame, *m);
    const engine::Vector2 home = local(m->transform());
    const engine::Vector2 travel =
        frame.InverseTransformDirection(-m->transform()->up()).xy() * m->PushDistance();
    bool bad = false;
    for (int k = 0; k <= 16 && !bad; ++k) {
      const engine::Vector2 shift = travel * (static_cast<float>(k) / 16);
      for (engine::Vector2 p : shape) {
        const engine::Vector2 q = p + shift;
        const char* why = !InBox(box, q)             ? "leaves Chamber._bounds"
                          : DeepInSolid(outlines, q) ? "runs into solid"
                                                     : nullptr;
        if (why) {
          fail(at, "the travel from " + Fmt(home) + " to " + Fmt(home + travel) + " " + why +
                       " at " + Fmt(q));
          bad = true;
          break;
        }
      }
    }
  }

  std::vector<Weapon*> weapons;
  root.GetComponentsInChildren<Weapon>(weapons, true);
  for (const Weapon* w : weapons) {
    const std::string at = PathInTemplate(root, *w->gameObject()) + ".Weapon.";
    if (!w->Ejection()) fail(at + "_ejection", "not set; the weapon has nothing to fire");
    const engine::Vector2 p = local(w->transform());
    if (!InBox(box, p) || ChamberTemplateCheck::InSolid(outlines, p))
      fail(at.substr(0, at.size() - 1), "fires from " + Fmt(p) + ", which is not in free space");
  }
}

}  // namespace

std::string ChamberTemplateCheck::OutlineProblem(const std::vector<engine::Vector2>& outline) {
  const size_t n = outline.size();
  if (n < 3) return "has " + std::to_string(n) + " points; an outline needs at least 3";
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if ((outline[i] - outline[j]).SqrMagnitude() < 1e-8f)
        return "repeats the point " + Fmt(outline[i]) + " (points " + std::to_string(i) + " and " +
               std::to_string(j) + ")";
  double area = 0;
  for (size_t i = 0; i < n; ++i) area += engine::Vector2::Cross(outline[i], outline[(i + 1) % n]);
  if (std::fabs(area) < 1e-6) return "encloses no area";
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a corner
      if (SegmentsTouch(outline[i], outline[(i + 1) % n], outline[j], outline[(j + 1) % n]))
        return "crosses itself: edges " + std::to_string(i) + " and " + std::to_string(j) + " meet";
    }
  return {};
}

bool ChamberTemplateCheck::InSolid(const std::vector<std::vector<engine::Vector2>>& outlines,
                                   engine::Vector2 p) {
  for (const auto& poly : outlines)
    if (poly.size() >= 3 && engine::Polygon2D::ContainsOrOnEdge(poly, p)) return true;
  return false;
}

std::vector<std::string> ChamberTemplateCheck::CheckTemplate(const Chamber& chamber, Role role,
                                                             const std::string& label) {
  std::vector<std::string> problems;
  auto fail = [&](const std::string& field, const std::string& what) {
    problems.push_back(label + ": " + field + ": " + what);
  };
  const engine::Bounds box = chamber.Bounds();
  const engine::Vector3 lo = box.min(), hi = box.max();
  if (!(box.size().x > 0 && box.size().y > 0)) {
    fail("Chamber._bounds", "the box has no area");
    return problems;
  }
  const auto outlines = Outlines(chamber);
  if (outlines.empty()) fail("children", "no solid shapes (PolygonCollider2D)");
  for (size_t k = 0; k < outlines.size(); ++k) {
    std::string field = "solid outline " + std::to_string(k);
    std::string why = OutlineProblem(outlines[k]);
    if (!why.empty()) fail(field, why);
    for (engine::Vector2 p : outlines[k])
      if (p.x < lo.x - 1e-4f || p.x > hi.x + 1e-4f || p.y < lo.y - 1e-4f || p.y > hi.y + 1e-4f) {
        fail(field, "the point " + Fmt(p) + " lies outside Chamber._bounds");
        break;
      }
  }

  const float half = ChamberSource::OPENING_WIDTH * 0.5f;
  auto checkOpening = [&](engine::Vector2 p, Direction d, const char* pointField,
                          const char* dirField) {
    const float eps = 1e-4f;
    bool onLeft = std::fabs(p.x - lo.x) < eps, onRight = std::fabs(p.x - hi.x) < eps;
    bool onBottom = std::fabs(p.y - lo.y) < eps, onTop = std::fabs(p.y - hi.y) < eps;
    bool onSide = (d == Direction::Left && onLeft) || (d == Direction::Right && onRight) ||
                  (d == Direction::Up && onTop) || (d == Direction::Down && onBottom);
    if (!onSide) {
      if (onLeft || onRight || onBottom || onTop)
        fail(std::string("Chamber.") + dirField, std::string(DirectionName(d)) +
                                                     " does not match the side the point " +
                                                     Fmt(p) + " lies on");
      else
        fail(std::string("Chamber.") + pointField,
             Fmt(p) + " is not on the border of Chamber._bounds");
      return;
    }
    // Along the side: free across the opening, walls on both sides of it.
    bool vertical = d == Direction::Left || d == Direction::Right;
    engine::Vector2 along = vertical ? engine::Vector2{0, 1} : engine::Vector2{1, 0};
    engine::Vector2 inward = d == Direction::Left    ? engine::Vector2{1, 0}
                             : d == Direction::Right ? engine::Vector2{-1, 0}
                             : d == Direction::Up    ? engine::Vector2{0, -1}
                                                     : engine::Vector2{0, 1};
    float sideLo = vertical ? lo.y : lo.x, sideHi = vertical ? hi.y : hi.x;
    float at = vertical ? p.y : p.x;
    if (at - half - 1 < sideLo - 1e-4f || at + half + 1 > sideHi + 1e-4f) {
      fail(std::string("Chamber.") + pointField,
           "the opening at " + Fmt(p) +
               " needs a wall of at least 1 on both sides along its border");
      return;
    }
    for (float t = -half + 0.25f; t <= half - 0.25f + 1e-4f; t += 0.5f)
      if (InSolid(outlines, p + along * t + inward * 0.25f)) {
        fail(std::string("Chamber.") + pointField, "the opening at " + Fmt(p) + " is not " +
                                                       Fmt(half * 2) + " wide: solid at " +
                                                       Fmt(p + along * t));
        return;
      }
    // Just past each end of the opening lies wall (a whole cell of it, as walls are at least
    // one thick).
    for (float s : {-1.0f, 1.0f})
      if (!InSolid(outlines, p + along * (s * (half + 0.25f)) + inward * 0.25f)) {
        fail(std::string("Chamber.") + pointField,
             "the opening at " + Fmt(p) + " is wider than " + Fmt(half * 2) +
                 " or has no wall beside it at " + Fmt(p + along * (s * (half + 0.25f))));
        return;
      }
  };
  checkOpening(chamber.EntryPointA(), chamber.EntryDirectionA(), "_entryPointA",
               "_entryDirectionA");
  checkOpening(chamber.EntryPointB(), chamber.EntryDirectionB(), "_entryPointB",
               "_entryDirectionB");

  const bool sameOpening = chamber.EntryPointA() == chamber.EntryPointB() &&
                           chamber.EntryDirectionA() == chamber.EntryDirectionB();
  if (role == Role::Starting || role == Role::Progressive) {
    if (!sameOpening) fail("Chamber._entryPointB", "a cap has one opening: B must equal A");
  } else if (sameOpening) {
    fail("Chamber._entryPointB", "openings A and B are the same; a continuous chamber needs two");
  }
  if (role == Role::LevelEnd) {
    // The finish strip runs through the box's centre: with both openings in the middle of
    // their walls, every way through crosses it however the chamber is turned.
    for (auto [p, d, f] :
         {std::tuple{chamber.EntryPointA(), chamber.EntryDirectionA(), "_entryPointA"},
          std::tuple{chamber.EntryPointB(), chamber.EntryDirectionB(), "_entryPointB"}}) {
      bool vertical = d == Direction::Left || d == Direction::Right;
      float offCentre = vertical ? p.y - box.center.y : p.x - box.center.x;
      if (std::fabs(offCentre) > 1e-4f)
        fail(std::string("Chamber.") + f,
             "a level's last chamber needs its openings in the middle of their walls");
    }
  }

  const bool hasCamera = chamber.GetComponent<CameraStartingPosition>() != nullptr;
  if (role == Role::Starting && !hasCamera)
    fail("CameraStartingPosition", "a starting chamber needs the camera's starting marker");
  if (role != Role::Starting && hasCamera)
    fail("CameraStartingPosition", "only starting chambers carry the camera's starting marker");
  if (hasCamera) {
    engine::Vector3 w = chamber.GetComponent<CameraStartingPosition>()->WorldStartingPosition();
    engine::Vector2 local = chamber.transform()->InverseTransformPoint(w).xy();
    if (!box.Contains({local.x, local.y, box.center.z}) || InSolid(outlines, local))
      fail("CameraStartingPosition._startingPosition", Fmt(local) + " is not in free space");
  }

  const auto& points = chamber.PickupPoints();
  for (size_t k = 0; k < points.size(); ++k) {
    engine::Vector2 p = points[k];
    std::string field = "Chamber._powerupPoints[" + std::to_string(k) + "]";
    if (!box.Contains({p.x, p.y, box.center.z})) {
      fail(field, Fmt(p) + " lies outside Chamber._bounds");
      continue;
    }
    bool clear = !InSolid(outlines, p);
    for (int a = 0; a < 8 && clear; ++a) {
      float t = static_cast<float>(a) * engine::Mathf::PI / 4;
      clear = !InSolid(outlines, p + engine::Vector2{std::cos(t), std::sin(t)} * PICKUP_CLEARANCE);
    }
    if (!clear) fail(field, Fmt(p) + " is not in free space");
  }
  CheckHazards(chamber, outlines, fail);
  return problems;
}

std::vector<std::string> ChamberTemplateCheck::CheckSetup(const ChamberManager& manager,
                                                          const std::string& label) {
  std::vector<std::string> problems;
  auto lists = manager.TemplateLists();
  const char* const fields[] = {"_startingChambers", "_continuousChambers (straight)",
                                "_continuousChambers (turn)", "_progressiveCapChambers"};
  // A direction list needs a template to draw besides the two it never draws.
  const size_t least[] = {1, 3, 3, 1};
  for (size_t i = 0; i < 4; ++i)
    if (lists[i].size() < least[i])
      problems.push_back(label + ": ChamberManager." + fields[i] + ": " +
                         std::to_string(lists[i].size()) + " templates; at least " +
                         std::to_string(least[i]) + " are needed");
  if (!manager.ChamberTriggerTemplate())
    problems.push_back(label + ": ChamberManager._chamberTriggerTemplate: not set");
  for (size_t i = 0; i < 4; ++i)
    for (size_t k = 0; k < lists[i].size(); ++k) {
      const Chamber* c = lists[i][k];
      Role role = i == 0 ? Role::Starting : i == 3 ? Role::Progressive : Role::Continuous;
      if ((i == 1 || i == 2) && k + 1 == lists[i].size()) role = Role::LevelEnd;
      for (std::string& p :
           CheckTemplate(*c, role, "chambers/" + c->gameObject()->name() + ".json"))
        problems.push_back(std::move(p));
    }
  return problems;
}

}  // namespace game
