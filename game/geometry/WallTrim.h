#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Rect.h"

namespace game {

/// The dressing that gives a flat chamber wall depth: a light rim along every face that borders
/// open space, a darker band inside it (so the face reads as a bevel), and a sparse pattern of
/// small diamonds in the wall's body, on the chamber's cell grid. Faces that lie on the
/// chamber's own box are cut faces, where the wall runs on into the next chamber: they get no
/// rim, so two chambers meet without a line between them.
class WallTrim {
 public:
  struct Style {
    engine::Color rim;
    engine::Color shade;
    engine::Color pattern;
    float rimWidth = 0.09f;     ///< world units
    float shadeWidth = 0.16f;   ///< world units, inside the rim
    float dotRadius = 0.11f;    ///< half diagonal of a pattern diamond
    float dotClearance = 0.5f;  ///< nearest a diamond's centre comes to a rimmed face
  };

  /// Vertices (z 0), their colours and triangles, appended to.
  struct MeshData {
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Color> colors;
    std::vector<int> triangles;
  };

  /// The contrast a rim keeps against the open space it faces (a WCAG-style ratio).
  static constexpr double MIN_EDGE_CONTRAST = 3.2;

  /// Colours for walls of `fill` in a level whose background is `background`: the rim takes
  /// the background's hue, lightened until it stands out from the chamber's inside.
  static Style ForTheme(engine::Color background, engine::Color fill);
  /// The colour behind a chamber's open space: a step away from the background (darker on a
  /// light theme, lighter on a dark one), so the inside of the chain reads apart from the sky.
  static engine::Color InteriorFor(engine::Color background);

  /// Appends the trim of one solid. `paths` are its outlines (either winding) shifted by
  /// `offset`; `box` is the chamber's box in the same space, `grid` a point of its cell grid.
  static void Build(const std::vector<std::vector<engine::Vector2>>& paths, engine::Vector2 offset,
                    const engine::Rect& box, engine::Vector2 grid, const Style& style,
                    MeshData& out);

  /// WCAG-style contrast ratio of two colours (1 = the same, 21 = black on white).
  static double Contrast(engine::Color a, engine::Color b);

  /// Whether the edge from a to b lies on the box's border (a cut face).
  static bool OnBoxEdge(engine::Vector2 a, engine::Vector2 b, const engine::Rect& box);
};

}  // namespace game
