#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class Space { World = 0, Self = 1 };

/// 2D affine map from a transform's local space to the world (exact for any parent chain of
/// translations, rotations and scales).
struct LocalToWorld2D {
  Vector2 origin, axisX, axisY;
  float z = 0;
  /// The images of the local points (1, 0) and (0, 1) themselves: origin + axisX may differ
  /// from them in the last bit.
  Vector2 pointX, pointY;
  Vector2 Apply(float x, float y) const { return origin + axisX * x + axisY * y; }
  /// The transform's cached map (Transform::localToWorld2D).
  static const LocalToWorld2D& Of(const Transform& t);
};

/// Position, rotation and scale of a game object relative to its parent, with ordered children.
class Transform : public Component {
  QT_COMPONENT(Transform, Component)

 public:
  Transform() = default;
  /// A copied transform keeps its local values but has no parent and no children.
  Transform(const Transform& o);
  ~Transform() override;

  void Reflect(FieldVisitor& v) override;

  Vector3 localPosition() const { return _localPosition; }
  void SetLocalPosition(Vector3 p);
  Quaternion localRotation() const { return _localRotation; }
  void SetLocalRotation(Quaternion q);
  Vector3 localScale() const { return _localScale; }
  void SetLocalScale(Vector3 s);
  Vector3 localEulerAngles() const { return _localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  void SetPositionAndRotation(Vector3 p, Quaternion q);
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  /// Product of the local scales up the hierarchy (rotation ignored, as 2D engines do).
  Vector3 lossyScale() const;
  /// The images of the local origin and unit axes in the world, as TransformPoint gives them.
  /// Like position, rotation and lossyScale it is computed once and kept until this transform
  /// or one above it changes.
  const LocalToWorld2D& localToWorld2D() const;

  Vector3 right() const { return rotation() * Vector3{1, 0, 0}; }
  Vector3 up() const { return rotation() * Vector3{0, 1, 0}; }
  Vector3 forward() const { return rotation() * Vector3{0, 0, 1}; }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return rotation().Inverse() * world; }

  /// Turns by Euler angles (degrees) in the given space.
  void Rotate(Vector3 eulerDeg, Space space = Space::Self);
  void Rotate(Vector3 axis, float angleDeg, Space space = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float angleDeg);
  void Translate(Vector3 d, Space space = Space::Self);

  Transform* parent() const { return _parent; }
  /// Re-parents; with worldPositionStays the world pose is kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root() const;
  size_t childCount() const { return _children.size(); }
  Transform* GetChild(size_t i) const { return _children[i]; }
  const std::vector<Transform*>& children() const { return _children; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  /// Child by name path ("A/B"), or nullptr.
  Transform* Find(const std::string& path) const;
  bool IsChildOf(const Transform* t) const;

  /// Bumped whenever this transform or an ancestor moves; lets systems skip unchanged work.
  uint64_t version() const;

 protected:
  /// Called after any change of the local values or the parent (RectTransform overrides).
  virtual void OnTransformChanged() {}

 private:
  friend class Lifecycle;
  friend class GameObject;
  void MarkChanged();
  /// Drops the world values kept here and below. A subtree that is already invalid stops the
  /// walk, so a moving parent with many children costs one walk per frame, not per change.
  void InvalidateWorld();
  /// Marks `bit` valid and this transform and its parents as holding kept values again.
  void Kept(uint8_t bit) const;

  Vector3 _localPosition{0, 0, 0};
  Quaternion _localRotation{};
  Vector3 _localScale{1, 1, 1};
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  uint64_t _version = 1;

  enum : uint8_t {
    KEPT_POSITION = 1,
    KEPT_ROTATION = 2,
    KEPT_SCALE = 4,
    KEPT_AFFINE = 8,
    KEPT_VERSION = 16
  };
  mutable uint8_t _kept = 0;
  /// True while nothing here or below keeps a world value: invalid(t) implies invalid(child).
  mutable bool _invalid = true;
  mutable Vector3 _worldPosition{0, 0, 0};
  mutable Quaternion _worldRotation{};
  mutable Vector3 _lossyScale{1, 1, 1};
  mutable LocalToWorld2D _localToWorld;
  mutable uint64_t _chainVersion = 0;
};

}  // namespace engine

#include "engine/core/GameObjectTemplates.h"
