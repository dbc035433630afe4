#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

class RenderBatch;

/// Base of everything drawn in the world. Draws back to front by (sorting layer, sorting
/// order, creation order). Visibility to the cameras is computed every frame after the late
/// frame step (without a drawing backend, for the renderers whose visibility is read).
class Renderer : public Component {
  QT_COMPONENT(Renderer, Component)

 public:
  Renderer();
  Renderer(const Renderer& o);
  ~Renderer() override;

  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  /// Index into SortingLayers (back to front).
  int sortingLayer() const { return static_cast<int>(_sortingLayer); }
  void SetSortingLayer(int index) { _sortingLayer = index; }
  std::string sortingLayerName() const;
  /// Unknown names are ignored (returns false).
  bool SetSortingLayerName(const std::string& name);
  int sortingOrder() const { return static_cast<int>(_sortingOrder); }
  void SetSortingOrder(int order) { _sortingOrder = order; }

  /// Seen by at least one enabled camera in the last visibility pass. A run that draws nothing
  /// judges only the renderers whose visibility is read: those given to WatchVisibility, and
  /// any asked here before.
  bool isVisible() const {
    _visibilityWatched = true;
    return _visible;
  }
  /// Game rules that read isVisible() call this when they take the renderer, so that a run
  /// without drawing judges it from its first pass on.
  void WatchVisibility() { _visibilityWatched = true; }
  /// World-space box around everything it draws.
  virtual Bounds bounds() const = 0;
  /// The box this frame's visibility pass computed (nothing moves between it and the
  /// drawing), or bounds() afresh when no pass ran this frame.
  Bounds passBounds() const;
  /// Appends world-space triangles, back to front.
  virtual void Draw(RenderBatch& batch) const = 0;
  /// Adds to `hash` everything besides its pose that decides what Draw gives (sprite or mesh,
  /// their revisions, tint), for a picture kept from frame to frame; false when the renderer
  /// cannot tell (its drawing may change on its own), which keeps it out of such pictures.
  virtual bool DescribeLook(uint64_t& hash) const { return false; }

  /// FNV-1a over `bytes`, the hash DescribeLook feeds.
  static void HashBytes(uint64_t& hash, const void* bytes, size_t size);
  template <class T>
  static void Hash(uint64_t& hash, const T& value) {
    HashBytes(hash, &value, sizeof(T));
  }

  /// Live (enabled, active) renderers of every scene, in no particular order.
  static const std::vector<Renderer*>& all();
  uint64_t creationSerial() const { return _serial; }
  /// Sort key: back-to-front comparison used by the pipeline and tests.
  static bool DrawsBefore(const Renderer* a, const Renderer* b);

 private:
  friend class VisibilitySystem;
  int64_t _sortingLayer;
  int64_t _sortingOrder = 0;
  bool _visible = false;
  mutable bool _visibilityWatched = false;
  uint64_t _serial;
  Bounds _passBounds;
  uint64_t _passFrame = ~0ull;
  int _registryIndex = -1;
};

}  // namespace engine
