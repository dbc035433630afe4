#pragma once

#include <memory>

namespace game {

class Chamber;

/// Puts the level's look on a chamber as it enters the world: a backdrop over its box, so
/// the inside of the chain reads apart from the sky outside it, and a trim on every solid
/// shape (WallTrim), in colours taken from the level's theme. Without a level manager (tools,
/// tests of bare chambers) the chamber keeps its plain authored look.
class ChamberDressing {
 public:
  static constexpr const char* BACKDROP_NAME = "Backdrop";
  static constexpr const char* TRIM_NAME = "Trim";
  /// Sorting order of the backdrop in the "Background" layer: over the sky layers.
  static constexpr int BACKDROP_ORDER = 10;
  /// Opaque: a see-through backdrop over the whole view costs the software renderer a blend
  /// of every pixel (about 2 ms a frame at 720p), an opaque one a plain fill.
  static constexpr float BACKDROP_ALPHA = 1.0f;
  /// World units the backdrop reaches past the chamber's box on every side.
  static constexpr float BACKDROP_OVERLAP = 0.03f;

  static void Dress(Chamber& chamber);

  /// The trims last built for a template's walls, with what each was built from. Every copy
  /// of a template shares its template's (a Chamber carries one from construction), so only
  /// the first copy of each template pays for the trims; a copy whose walls, box or theme
  /// differ from the kept inputs builds afresh.
  class Kept;
  static std::shared_ptr<Kept> MakeKept();
};

}  // namespace game
