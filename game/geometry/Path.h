#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

/// An outline of cubic Bezier segments between nodes, in the object's local coordinates,
/// sampled into points on demand. Water bodies move its handles and sample it every frame; the
/// editing operations serve the scene editor.
class Path : public engine::Component {
  QT_COMPONENT(Path, engine::Component)

 public:
  struct Node {
    /// How the handles behave; only Vector changes sampling (straight runs).
    enum class Type { Auto = 0, Aligned = 1, Free = 2, Vector = 3 };

    engine::Vector3 Position;
    Type TangentType = Type::Auto;
    /// Outgoing handle, as an offset from Position.
    engine::Vector3 TangentA;
    /// Incoming handle, as an offset pointing from the handle toward Position.
    engine::Vector3 TangentB;

    Node() = default;
    Node(engine::Vector3 position, engine::Vector3 tangentA, engine::Vector3 tangentB)
        : Position(position), TangentA(tangentA), TangentB(tangentB) {}

    void Reflect(engine::FieldVisitor& v);
    bool operator==(const Node&) const = default;
  };

  /// Starts as four nodes running clockwise around a unit circle.
  Path();

  void Reflect(engine::FieldVisitor& v) override;

  /// The point at parameter fraction (0..1) of the segment from point to neighborPoint, scaled
  /// component-wise by scale.
  static engine::Vector3 CurvePoint(const Node& point, const Node& neighborPoint, float fraction,
                                    engine::Vector3 scale);

  /// The sampled outline, each point placed as position + rotation * (local point scaled by
  /// scale). With overstepVectorDensity a run between two Vector nodes costs only its ends.
  /// With display false a closed outline does not repeat its first point at the end.
  static std::vector<engine::Vector3> CurvePoints(const Path& path, engine::Vector3 position,
                                                  engine::Quaternion rotation,
                                                  engine::Vector3 scale, bool overstepVectorDensity,
                                                  bool display);
  static std::vector<engine::Vector2> CurvePoints2D(const Path& path, engine::Vector3 position,
                                                    engine::Quaternion rotation,
                                                    engine::Vector3 scale,
                                                    bool overstepVectorDensity, bool display);
  /// The same into caller-owned lists (cleared first), for callers that sample every frame.
  static void CurvePoints(const Path& path, engine::Vector3 position, engine::Quaternion rotation,
                          engine::Vector3 scale, bool overstepVectorDensity, bool display,
                          std::vector<engine::Vector3>& out);
  static void CurvePoints2D(const Path& path, engine::Vector3 position, engine::Quaternion rotation,
                            engine::Vector3 scale, bool overstepVectorDensity, bool display,
                            std::vector<engine::Vector2>& out);

  /// This path sampled; worldRelative places it by the object's world position, world rotation
  /// and its own local scale, otherwise the points stay local.
  std::vector<engine::Vector3> CurvePoints(bool worldRelative, bool overstepVectorLineDensity,
                                           bool display) const;
  std::vector<engine::Vector2> CurvePoints2D(bool worldRelative, bool overstepVectorLineDensity,
                                             bool display) const;
  void CurvePoints(bool worldRelative, bool overstepVectorLineDensity, bool display,
                   std::vector<engine::Vector3>& out) const;
  void CurvePoints2D(bool worldRelative, bool overstepVectorLineDensity, bool display,
                     std::vector<engine::Vector2>& out) const;

  /// Every node's position in list order, placed as above when worldRelative is set.
  std::vector<engine::Vector3> NodePoints(bool worldRelative) const;
  /// One node's position, placed likewise; (0, 0, 0) for an index outside the list.
  engine::Vector3 NodePoint(int index, bool worldRelative) const;

  /// Inserts a node on the curve at parameter curveTime of the segment starting at node index:
  /// after that node for an inner segment, at the front for the closing one (index = last).
  /// Nothing happens for an index outside the list.
  void Add(int index, float curveTime);
  /// Removes the given node (an element of Nodes, or the first equal to it) while more than two
  /// nodes remain.
  void Remove(const Node& nodePoint);

  std::vector<Node> Nodes;
  bool Closed = true;
  /// Kept for the editing tool; sampling ignores it.
  bool Flat = false;
  /// Samples per curved segment (the editor keeps it within 2..120).
  int Resolution = 30;
  /// The most points per segment a file may ask for.
  static constexpr int MAX_RESOLUTION = 4096;
  std::vector<Node> NodesBackup;
  engine::Vector3 PositionBackup{0, 0, 0};
  engine::Quaternion RotationBackup{0, 0, 0, 0};
  engine::Vector3 ScaleBackup{0, 0, 0};

 private:
  void Placement(bool worldRelative, engine::Vector3& position, engine::Quaternion& rotation,
                 engine::Vector3& scale) const;
};

}  // namespace game

QT_ENUM_NAMES(game::Path::Node::Type, "Auto", "Aligned", "Free", "Vector")
