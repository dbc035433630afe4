#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Rect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Graphic;
class RectTransform;

/// The root of a UI drawn over the world. Its element always covers the screen; its units are
/// those of a reference resolution (1280x720 by default) scaled to the drawable size with
/// `matchWidthOrHeight` (0 follows the width, 1 the height, 0.5 halfway in log space), so a
/// layout holds at any window size and aspect while text and edges are placed in real pixels.
/// Canvases draw in their OnGUI step, lower sortingOrder first. A Canvas below another one is
/// drawn as part of the upper canvas. A root canvas belongs at a scene root (or under an
/// unmoved parent), since its own placement is the screen. Needs "transform": "RectTransform". A
/// root canvas adds an EventSystem to its own object when the loaded scenes hold none.
class Canvas : public Component {
  QT_COMPONENT(Canvas, Component)

 public:
  struct DrawItem {
    Graphic* graphic = nullptr;
    Rect bounds;  ///< screen pixels
    bool clipped = false;
    Rect clip;  ///< screen pixels, when clipped
  };

  /// The scene check: a canvas, graphic, mask, scroll view or selectable has a RectTransform,
  /// or AssetError names the file and the object.
  static void CheckRectTransforms(const std::string& file, const std::string& objectPath,
                                  Component& component);

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void Awake() override;
  void OnGUI() override;

  int sortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order);
  Vector2 referenceResolution() const { return _referenceResolution; }
  void SetReferenceResolution(Vector2 r) { _referenceResolution = r; }
  float matchWidthOrHeight() const { return _matchWidthOrHeight; }
  void SetMatchWidthOrHeight(float m) { _matchWidthOrHeight = m; }
  /// How the reference resolution meets the screen: matched between width and height (by
  /// matchWidthOrHeight), or expanded, so the whole reference rectangle always fits the screen
  /// (menus laid out for 1280 x 720 then fit any aspect, with more room on one side).
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1 };
  ScreenMatchMode screenMatchMode() const { return _screenMatchMode; }
  void SetScreenMatchMode(ScreenMatchMode m) {
    _screenMatchMode = m;
    _layoutHolds = false;
  }
  /// Screen pixels per canvas unit (from the last update).
  float scaleFactor() const { return _scaleFactor; }

  RectTransform* rectTransform() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;

  /// Pixels per canvas unit for a drawable of `screen` pixels.
  static float ScaleFactorFor(Vector2 screen, Vector2 reference, float match);
  /// The same for either way of meeting the screen (Expand fits the whole reference).
  static float ScaleFactorFor(Vector2 screen, Vector2 reference, float match, ScreenMatchMode mode);
  /// Pixels per canvas unit this root canvas uses for the present screen size (computed now,
  /// so it holds before the canvas's first layout too).
  float CurrentScaleFactor() const;

  /// Brings every enabled canvas up to date at once: sizes from engine::Screen, element
  /// positions, clip rectangles and the draw order.
  static void ForceUpdateCanvases();
  /// Enabled root canvases of the loaded scenes, back-most first (sortingOrder, then the
  /// order in which they were enabled). The list is kept: it holds until the next call.
  static const std::vector<Canvas*>& ActiveRootCanvases();
  /// Moves on whenever a layout rewrote a canvas's graphics or their rectangles, or the set of
  /// canvases or their order may have changed (never goes back).
  static uint64_t itemsVersion();

  /// An element below moved or changed its rectangle: the next layout runs again (over that
  /// element's branch alone when nothing else changed).
  void NoteElementChanged(RectTransform& element);

  /// Lays out this root canvas now.
  void UpdateLayout() {
    // Nothing the layout reads changed since it last ran (the HUD most frames): it still holds.
    if (_layoutHolds && LayoutKeyHolds()) return;
    Relayout();
  }
  /// Graphics in draw order with their clips (from the last update).
  const std::vector<DrawItem>& drawItems() const { return _items; }
  /// The topmost raycast target under a screen point (from the last update), or null.
  Graphic* Raycast(Vector2 screen) const;
  /// Adds this canvas's graphics to the frame's draw list.
  void Draw() const;

 private:
  int _sortingOrder = 0;
  Vector2 _referenceResolution{1280, 720};
  float _matchWidthOrHeight = 0.5f;
  ScreenMatchMode _screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float _scaleFactor = 1.0f;
  std::vector<DrawItem> _items;
  bool _warnedNoRect = false;
  /// What the last layout depended on besides its own elements' transforms.
  struct LayoutKey {
    int width = 0, height = 0;
    Vector2 reference;
    float match = 0;
    uint64_t hierarchy = 0, elements = 0, own = 0, above = 0;
    bool operator==(const LayoutKey&) const = default;
  };
  LayoutKey CurrentLayoutKey() const;
  /// The same as CurrentLayoutKey() == _layoutKey, cheaper.
  bool LayoutKeyHolds() const;
  void TakeLayoutKey();
  void Relayout();
  LayoutKey _layoutKey;
  /// The parent the key was taken under (read only while the hierarchy is unchanged).
  Transform* _keyAbove = nullptr;
  bool _layoutHolds = false;
  uint64_t _elementsVersion = 0;
  /// Elements changed since the last layout (up to a few; more lay out the whole canvas).
  static constexpr size_t MAX_CHANGED_BRANCHES = 8;
  std::vector<ObjectId> _changedElements;
  bool _manyChanged = false;
  /// Counts this canvas's whole layouts; elements remember the one that placed them.
  uint64_t _walkSerial = 0;
  /// Where the walk writes what it finds about each element (see RectTransform::_walkedBy).
  struct WalkNotes {
    ObjectId canvas;
    uint64_t serial = 0;
    size_t base = 0;
  };
  static void Walk(Transform* t, const Rect* parentRect, const RectTransform::Affine& parentWorld,
                   bool clipped, Rect clip, std::vector<DrawItem>& out, bool& plain,
                   const WalkNotes& notes);
  /// Lays out the changed elements' branches again in place; false when that cannot stand for
  /// a whole layout (an element gone or not placed by the last one, a branch that now holds
  /// other graphics), and the whole canvas must be laid out.
  bool UpdateChangedBranches();
};

}  // namespace engine

QT_ENUM_NAMES(engine::Canvas::ScreenMatchMode, "MatchWidthOrHeight", "Expand")
