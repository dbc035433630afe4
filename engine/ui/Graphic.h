#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/DrawList.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class Texture;

/// Something a canvas draws in its element's rectangle, with a colour. Graphics are drawn in
/// hierarchy order (parents before children, earlier siblings first), so later ones cover
/// earlier ones, and the pointer picks the topmost graphic whose raycastTarget is on.
class Graphic : public Component {
  QT_COMPONENT(Graphic, Component)

 public:
  void Reflect(FieldVisitor& v) override;

  Color color() const { return _color; }
  virtual void SetColor(Color c) { _color = c; }
  bool raycastTarget() const { return _raycastTarget; }
  void SetRaycastTarget(bool on);
  /// Moves on whenever any graphic's raycastTarget may have changed (never goes back).
  static uint64_t raycastTargetsVersion();

  RectTransform* rectTransform() const;
  /// The root canvas drawing this graphic, or null.
  Canvas* canvas() const;

  /// Fades a tint multiplied onto the colour (selectable states use it) over `durationSec` of
  /// unscaled time; 0 sets it at once.
  void CrossFadeColor(Color target, float durationSec);
  Color currentTint() const;
  /// The colour drawn now: colour times tint.
  Color drawColor() const { return _color * currentTint(); }

  /// Whether the screen point (pixels) hits this graphic; uses the last canvas update.
  virtual bool Raycast(Vector2 screen) const;
  /// Adds this graphic to the frame's draw list; uses the last canvas update.
  virtual void Draw(int order) const;

 protected:
  /// The mesh in local canvas units (positions) for Draw's default form.
  virtual void OnPopulateMesh(std::vector<Vertex2D>& vertices, std::vector<int>& indices) const;
  virtual const Texture* mainTexture() const { return nullptr; }
  /// Appends a quad over `r` (local units) with `uvMin` at the top-left and `uvMax` at the
  /// bottom-right, in the texture convention of Vertex2D.
  static void AddQuad(std::vector<Vertex2D>& vertices, std::vector<int>& indices, const Rect& r,
                      Vector2 uvMin, Vector2 uvMax, Color color);
  /// Maps local vertices to pixels with the cached placement and hands them to the draw list.
  void Submit(std::vector<Vertex2D>& vertices, const std::vector<int>& indices,
              const Texture* texture, int order) const;
  /// Tells the default Draw that OnPopulateMesh would now give another mesh for the same
  /// rectangle, colour and texture (a new sprite, slicing or aspect rule).
  void SetVerticesDirty() { ++_meshRevision; }

 private:
  Color _color{1, 1, 1, 1};
  bool _raycastTarget = true;
  Color _tintFrom{1, 1, 1, 1};
  Color _tintTo{1, 1, 1, 1};
  float _tintStart = 0.0f;
  float _tintDuration = 0.0f;

  // The mesh the default Draw built last, in pixels, kept while what it was built from stays.
  struct MeshKey {
    RectTransform::Affine world;
    Rect rect;
    Color color;
    const Texture* texture = nullptr;
    uint64_t revision = 0;
    bool operator==(const MeshKey& o) const;
  };
  uint64_t _meshRevision = 0;
  mutable MeshKey _meshKey;
  mutable bool _meshBuilt = false;
  mutable std::vector<Vertex2D> _meshVertices;
  mutable std::vector<int> _meshIndices;
};

}  // namespace engine
