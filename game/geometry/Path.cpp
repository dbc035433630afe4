/*
 * Samples an outline of cubic Bezier segments into 2D or 3D points and edits its node list. The
 * public sampling overloads all end in one template, which walks the segments in order, evaluates
 * each as a polynomial and places the points by position, rotation and scale. The member forms
 * first get that placement from the object's transform, or the identity when local points are
 * wanted. A node shared by two segments is meant to appear once, so each segment relies on the one
 * before it having emitted its end point.
 */
#include "game/geometry/Path.h"

#include <algorithm>
#include <functional>

#include "engine/core/Transform.h"

namespace game {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

QT_DEFINE_COMPONENT(Path)

namespace {

bool IsVector(const Path::Node& n) {
  return n.TangentType == Path::Node::Type::Vector;
}

// The segment's polynomial, worked out once per segment rather than once per sample; CurvePoint
// goes through it too, so both give the same points.
struct Cubic {
  // Coefficients of a t^3 + b t^2 + c t + p0, taken per component.
  Vector3 a, b, c, p0;

  // The inner control points are p1 = p0 + TangentA and p2 = p3 - TangentB; the minus follows from
  // TangentB pointing toward its node. For the first two default nodes, p1 is (0.56, 1) and p2 is
  // (1, 0.56), which gives c = (1.68, 0), b = (-0.36, -1.32) and a = (-0.32, 0.32). At t = 0.5
  // that yields (0.71, 0.71), close to the unit circle.
  static Cubic Of(const Path::Node& point, const Path::Node& neighborPoint) {
    const Vector3 p0 = point.Position;
    const Vector3 p1 = p0 + point.TangentA;
    const Vector3 p2 = neighborPoint.Position - neighborPoint.TangentB;
    const Vector3 p3 = neighborPoint.Position;
    const Vector3 c = (p1 - p0) * 3.0f;
    const Vector3 b = (p2 - p1) * 3.0f - c;
    const Vector3 a = p3 - p0 - c - b;
    return {a, b, c, p0};
  }

  // At t = 1 the four terms add up to the neighbour's position only up to rounding, so an end
  // sample may differ from the node in its last bits.
  Vector3 At(float t) const {
    const float t2 = t * t, t3 = t2 * t;
    return a * t3 + b * t2 + c * t + p0;
  }
};

// The order matters: scaling acts along the path's own axes, before the rotation, and the position
// is added unscaled.
Vector3 Place(Vector3 local, Vector3 position, Quaternion rotation, Vector3 scale) {
  return position + rotation * Vector3::Scale(local, scale);
}

struct To3D {
  Vector3 operator()(Vector3 p) const { return p; }
};
// Applied after placement, so a rotation out of the plane still affects the x and y that are kept.
struct To2D {
  Vector2 operator()(Vector3 p) const { return {p.x, p.y}; }
};

// One sampler for both point kinds, so the 2D form takes exactly the same decisions.
template <class Point, class Convert>
void Sample(const Path& path, Vector3 position, Quaternion rotation, Vector3 scale,
            bool overstepVectorDensity, bool display, std::vector<Point>& out, Convert convert) {
  // Clearing leaves the vector's capacity alone, so a list reused every frame soon stops
  // allocating.
  out.clear();
  const std::vector<Path::Node>& nodes = path.Nodes;
  const int count = static_cast<int>(nodes.size());
  const int resolution = path.Resolution;
  auto curve = [&](const Cubic& cubic, int k) {
    // k = 0 is t = 0 even for a resolution of 0, where k / resolution would be NaN.
    float t = k == 0 ? 0.0f : static_cast<float>(k) / static_cast<float>(resolution);
    return convert(position + rotation * Vector3::Scale(cubic.At(t), scale));
  };

  // Written as i + 1 < count so that a list of no nodes or one node has no inner segment.
  for (int i = 0; i + 1 < count; ++i) {
    const Path::Node& a = nodes[i];
    const Path::Node& b = nodes[i + 1];
    // One Vector end is not enough: a segment with a single such node is still sampled as a curve,
    // handles included.
    if (overstepVectorDensity && IsVector(a) && IsVector(b)) {
      for (const Path::Node* n : {&a, &b}) {
        Point p = convert(Place(n->Position, position, rotation, scale));
        // For Vector nodes A, B, C the first run adds A and B, and the second finds B present and
        // adds only C. The search covers the whole list, so a node placed on any point already
        // emitted adds nothing.
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
      }
    } else {
      const Cubic cubic = Cubic::Of(a, b);
      // Only the first segment emits t = 0; later ones start at k = 1 because their start is the
      // previous segment's end. At a resolution of 30 the first gives 31 points and each later one
      // 30.
      for (int k = i == 0 ? 0 : 1; k <= resolution; ++k) out.push_back(curve(cubic, k));
    }
  }

  // The closing segment runs from the last node back to the first, and its final point repeats the
  // outline's start.
  if (path.Closed && count > 0) {
    const Path::Node& a = nodes[count - 1];
    const Path::Node& b = nodes[0];
    if (overstepVectorDensity && IsVector(a) && IsVector(b)) {
      out.push_back(convert(Place(b.Position, position, rotation, scale)));
    } else {
      const Cubic cubic = Cubic::Of(a, b);
      for (int k = 1; k <= resolution; ++k) out.push_back(curve(cubic, k));
    }
  }

  // Drops that repeated start. The four default nodes at a resolution of 30 give 31 + 3 * 30 = 121
  // points for display and 120 otherwise.
  if (!display && path.Closed && !out.empty()) out.pop_back();
}

}  // namespace

void Path::Node::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(Position);
  QT_FIELD(TangentType);
  QT_FIELD(TangentA);
  QT_FIELD(TangentB);
}

Path::Path() {
  // TangentA and TangentB are equal at each node, so the curve arrives and leaves in the same
  // direction and the outline has no corners.
  Nodes = {
      Node({0, 1, 0}, {0.56f, 0, 0}, {0.56f, 0, 0}),
      Node({1, 0, 0}, {0, -0.56f, 0}, {0, -0.56f, 0}),
      Node({0, -1, 0}, {-0.56f, 0, 0}, {-0.56f, 0, 0}),
      Node({-1, 0, 0}, {0, 0.56f, 0}, {0, 0.56f, 0}),
  };
}

void Path::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(Nodes);
  QT_FIELD(Closed);
  QT_FIELD(Flat);
  // Points per segment: a file asking for millions would stall the first frame that samples.
  QT_FIELD_RANGE(Resolution, 0, MAX_RESOLUTION);
  QT_FIELD(NodesBackup);
  QT_FIELD(PositionBackup);
  QT_FIELD(RotationBackup);
  QT_FIELD(ScaleBackup);
}

Vector3 Path::CurvePoint(const Node& point, const Node& neighborPoint, float fraction,
                         Vector3 scale) {
  // The fraction is not clamped: values outside 0..1 follow the same polynomial beyond the
  // segment's ends.
  return Vector3::Scale(Cubic::Of(point, neighborPoint).At(fraction), scale);
}

void Path::CurvePoints(const Path& path, Vector3 position, Quaternion rotation, Vector3 scale,
                       bool overstepVectorDensity, bool display, std::vector<Vector3>& out) {
  Sample(path, position, rotation, scale, overstepVectorDensity, display, out, To3D{});
}

void Path::CurvePoints2D(const Path& path, Vector3 position, Quaternion rotation, Vector3 scale,
                         bool overstepVectorDensity, bool display, std::vector<Vector2>& out) {
  Sample(path, position, rotation, scale, overstepVectorDensity, display, out, To2D{});
}

std::vector<Vector3> Path::CurvePoints(const Path& path, Vector3 position, Quaternion rotation,
                                       Vector3 scale, bool overstepVectorDensity, bool display) {
  std::vector<Vector3> out;
  CurvePoints(path, position, rotation, scale, overstepVectorDensity, display, out);
  return out;
}

std::vector<Vector2> Path::CurvePoints2D(const Path& path, Vector3 position, Quaternion rotation,
                                         Vector3 scale, bool overstepVectorDensity, bool display) {
  std::vector<Vector2> out;
  CurvePoints2D(path, position, rotation, scale, overstepVectorDensity, display, out);
  return out;
}

void Path::Placement(bool worldRelative, Vector3& position, Quaternion& rotation,
                     Vector3& scale) const {
  // Written before either early return, so a local request and an object without a transform both
  // leave the points unchanged.
  position = {0, 0, 0};
  rotation = Quaternion::identity();
  scale = {1, 1, 1};
  if (!worldRelative) return;
  const engine::Transform* t = transform();
  if (!t) return;
  position = t->position();
  rotation = t->rotation();
  scale = t->localScale();
}

void Path::CurvePoints(bool worldRelative, bool overstepVectorLineDensity, bool display,
                       std::vector<Vector3>& out) const {
  Vector3 position, scale;
  Quaternion rotation;
  Placement(worldRelative, position, rotation, scale);
  CurvePoints(*this, position, rotation, scale, overstepVectorLineDensity, display, out);
}

void Path::CurvePoints2D(bool worldRelative, bool overstepVectorLineDensity, bool display,
                         std::vector<Vector2>& out) const {
  Vector3 position, scale;
  Quaternion rotation;
  Placement(worldRelative, position, rotation, scale);
  CurvePoints2D(*this, position, rotation, scale, overstepVectorLineDensity, display, out);
}

std::vector<Vector3> Path::CurvePoints(bool worldRelative, bool overstepVectorLineDensity,
                                       bool display) const {
  std::vector<Vector3> out;
  CurvePoints(worldRelative, overstepVectorLineDensity, display, out);
  return out;
}

std::vector<Vector2> Path::CurvePoints2D(bool worldRelative, bool overstepVectorLineDensity,
                                         bool display) const {
  std::vector<Vector2> out;
  CurvePoints2D(worldRelative, overstepVectorLineDensity, display, out);
  return out;
}

std::vector<Vector3> Path::NodePoints(bool worldRelative) const {
  Vector3 position, scale;
  Quaternion rotation;
  Placement(worldRelative, position, rotation, scale);
  std::vector<Vector3> out;
  out.reserve(Nodes.size());
  // Sampling settings play no part here: there is one point per node, and a closed path does not
  // repeat its first.
  for (const Node& n : Nodes) out.push_back(Place(n.Position, position, rotation, scale));
  return out;
}

Vector3 Path::NodePoint(int index, bool worldRelative) const {
  // Callers cannot tell this result from a node that really lies at the origin.
  if (index < 0 || index >= static_cast<int>(Nodes.size())) return {0, 0, 0};
  Vector3 position, scale;
  Quaternion rotation;
  Placement(worldRelative, position, rotation, scale);
  return Place(Nodes[index].Position, position, rotation, scale);
}

void Path::Add(int index, float curveTime) {
  const int count = static_cast<int>(Nodes.size());
  if (index < 0 || index >= count) return;
  if (index < count - 1) {
    Vector3 p = CurvePoint(Nodes[index], Nodes[index + 1], curveTime, {1, 1, 1});
    // With index 1 the new node becomes element 2, between the two ends of its segment. Its
    // handles are zero and the neighbours keep theirs, so the curve on both sides can change
    // shape.
    Nodes.insert(Nodes.begin() + index + 1, Node(p, {0, 0, 0}, {0, 0, 0}));
  } else {
    Vector3 p = CurvePoint(Nodes[index], Nodes[0], curveTime, {1, 1, 1});
    // In ring order the front lies between the last node and the former first one, so the new node
    // splits the closing segment. Every existing node's index grows by one.
    Nodes.insert(Nodes.begin(), Node(p, -p, {0, 0, 0}));
  }
}

void Path::Remove(const Node& nodePoint) {
  if (Nodes.size() <= 2) return;
  // The address is tried before equality, so when several nodes are equal, a reference into Nodes
  // removes exactly the one it names.
  const Node* first = Nodes.data();
  const Node* last = first + Nodes.size();
  // std::less gives a total order even for pointers outside the list.
  std::less<const Node*> before;
  if (!before(&nodePoint, first) && before(&nodePoint, last)) {
    Nodes.erase(Nodes.begin() + (&nodePoint - first));
    // After the erase nodePoint refers to a shifted or ended element, so it must not be read
    // again.
    return;
  }
  // A node from outside the list is matched on position, tangent type and both handles; without a
  // match nothing is removed.
  auto it = std::find(Nodes.begin(), Nodes.end(), nodePoint);
  if (it != Nodes.end()) Nodes.erase(it);
}

}  // namespace game
