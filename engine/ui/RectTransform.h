#pragma once

#include "engine/core/Transform.h"
#include "engine/render/Rect.h"

namespace engine {

/// The transform of a UI element: a rectangle placed by anchors in its parent's rectangle.
/// Units are canvas units (the canvas's reference resolution); under a Canvas, world space is
/// screen pixels with the origin at the bottom-left and y up, like engine::Input positions.
///
/// Along each axis the anchors give a range of the parent's rectangle. Where anchorMin and
/// anchorMax coincide the element has the fixed size sizeDelta; otherwise it stretches with the
/// parent and sizeDelta is added to the anchored range. anchoredPosition places the pivot
/// relative to the point between the anchors that the pivot selects. In a file these fields
/// sit on the object with "transform": "RectTransform"; x and y of "position" are derived from
/// them (z is kept).
class RectTransform : public Transform {
  QT_COMPONENT(RectTransform, Transform)

 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  /// Placement of a local space in its world: the images of the unit axes and of the origin.
  struct Affine {
    Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1}, t{0, 0, 0};
    Vector3 Apply(Vector3 p) const { return t + x * p.x + y * p.y + z * p.z; }
    Vector2 Apply(Vector2 p) const {
      return {t.x + x.x * p.x + y.x * p.y, t.y + x.y * p.x + y.y * p.y};
    }
    /// This placement applied after `inner`.
    Affine operator*(const Affine& inner) const;
    /// The point of the local xy plane that lands on `world` (z ignored); false when the plane
    /// is seen edge-on.
    bool InverseApply(Vector2 world, Vector2& local) const;
    /// Pixels per local unit along x (used to size text crisply).
    float ScaleX() const { return Vector2{x.x, x.y}.Magnitude(); }
    static Affine FromTRS(Vector3 t, Quaternion r, Vector3 s);
  };

  RectTransform() = default;
  RectTransform(const RectTransform& o);

  void Reflect(FieldVisitor& v) override;

  Vector2 anchorMin() const { return _anchorMin; }
  void SetAnchorMin(Vector2 v);
  Vector2 anchorMax() const { return _anchorMax; }
  void SetAnchorMax(Vector2 v);
  Vector2 pivot() const { return _pivot; }
  void SetPivot(Vector2 v);
  Vector2 anchoredPosition() const { return _anchoredPosition; }
  void SetAnchoredPosition(Vector2 v);
  Vector2 sizeDelta() const { return _sizeDelta; }
  void SetSizeDelta(Vector2 v);
  /// Lower-left corner relative to the lower-left anchor.
  Vector2 offsetMin() const;
  void SetOffsetMin(Vector2 v);
  /// Upper-right corner relative to the upper-right anchor.
  Vector2 offsetMax() const;
  void SetOffsetMax(Vector2 v);
  /// Makes the rectangle `size` canvas units long along `axis`, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  /// The rectangle in its own space (around the pivot), in canvas units; always current.
  Rect rect() const;
  RectTransform* parentRectTransform() const { return Of(parent()); }
  /// `t` as a RectTransform, or null (cheaper than a dynamic cast on the layout's hot path).
  static RectTransform* Of(Transform* t) {
    return t && t->GetType().IsA(StaticType()) ? static_cast<RectTransform*>(t) : nullptr;
  }

  /// Local space to world space (screen pixels under a Canvas), computed from the current
  /// fields whether or not the canvases were updated.
  Affine worldMatrix() const;
  /// Bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(Vector3 corners[4]) const;
  void GetWorldCorners(Vector3 corners[4]) const;
  /// Axis-aligned screen rectangle around the world corners (pixels).
  Rect screenRect() const;
  /// The point of this rectangle's plane under a screen point, in local units.
  bool ScreenPointToLocalPoint(Vector2 screen, Vector2& local) const;
  bool ContainsScreenPoint(Vector2 screen) const;

  /// What the last canvas update computed (valid for drawing and raycasts of that frame).
  const Rect& cachedRect() const { return _cachedRect; }
  const Affine& cachedWorld() const { return _cachedWorld; }
  /// Recomputes the stored position and the caches of this element alone (the canvas update
  /// walks its tree with it); `parentRect` is the parent's freshly cached rectangle, or null
  /// when the parent is not a RectTransform.
  void UpdateCache(const Rect* parentRect, const Affine& parentWorld);
  /// Changes whenever the fields or pose of an element change that is not in play below a
  /// canvas (those count on their root canvas, Canvas::elementsVersion); with
  /// Lifecycle::hierarchyVersion it tells a canvas its last layout still holds.
  static uint64_t layoutVersion();

 protected:
  void OnTransformChanged() override;

 private:
  friend class Canvas;

  /// Where the layout puts the pivot in the parent's space.
  Vector2 LayoutPosition(const Rect& parentRect) const;
  static Rect RectIn(const Rect& parentRect, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                     Vector2 sizeDelta);
  /// Writes the layout's position into the stored local position (no-op when unchanged).
  void WriteLayoutPosition(Vector2 p);
  void Relayout();
  /// Tells the one layout this element is part of that it must run again.
  void NoteLayoutChange();

  /// The root canvas found last, and Lifecycle::hierarchyVersion() then.
  ObjectId _layoutRoot;
  uint64_t _layoutRootAt = 0;
  /// Where the last layout of its canvas (`_walkedBy`, its layout `_walkSerial`) left this
  /// element: its branch's graphics in the canvas's list and the clip the branch came in
  /// under, so that when only elements moved the canvas lays out their branches alone.
  ObjectId _walkedBy;
  uint64_t _walkSerial = 0;
  size_t _itemsBegin = 0, _itemsEnd = 0;
  bool _inClipped = false;
  Rect _inClip;

  Vector2 _anchorMin{0.5f, 0.5f};
  Vector2 _anchorMax{0.5f, 0.5f};
  Vector2 _pivot{0.5f, 0.5f};
  Vector2 _anchoredPosition{0, 0};
  Vector2 _sizeDelta{100, 100};
  Vector2 _writtenPosition{0, 0};  ///< local x, y the layout last wrote
  bool _writing = false;
  Rect _cachedRect;
  Affine _cachedWorld;
};

}  // namespace engine
