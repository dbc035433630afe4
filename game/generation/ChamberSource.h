#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/Enums.h"

namespace game {

/// A chamber template as written by hand: a few header lines and a text grid of one-unit cells
/// (assets/chambers/README.md describes the format). Parsing traces the solid cells into
/// simple polygon outlines; the result compiles into the engine template that the game loads.
/// One job a file: ChamberSource.cpp reads the text, ChamberSourceGrid.cpp traces the map,
/// ChamberSourceChecks.cpp checks it, ChamberSourceTemplate.cpp writes the template and
/// ChamberSourceParts.cpp the parts embedded in it (placed templates, beams, water).
class ChamberSource {
 public:
  enum class Kind { Starting = 0, Progressive = 1, Continuous = 2 };

  /// Every opening of every chamber is this many cells wide, so any exit meets any entrance.
  static constexpr int OPENING_WIDTH = 3;
  static constexpr int MIN_SIZE = 5;
  static constexpr int MAX_SIZE = 200;

  struct Opening {
    Direction direction = Direction::Left;
    /// Cells along the side, in grid order (top to bottom, left to right).
    std::vector<int> cells;
    /// Middle of the opening on the chamber's border, in template coordinates.
    engine::Vector2 point;
  };

  /// A template embedded at every cell marked with an anchor letter (`place:` lines).
  struct Placement {
    char anchor = 0;
    std::string templatePath;
    float rotationDeg = 0;
    int line = 0;
    std::vector<engine::Vector2> points;
    /// "Component.field" and the JSON value it gets in every copy.
    std::vector<std::pair<std::string, std::string>> overrides;
  };

  /// A beam between the two cells marked with its letter (`beam:` lines): the first in
  /// reading order holds anchor A. An anchor beside a wall on the far side from the other
  /// sits on the wall's face.
  struct BeamLine {
    char anchor = 0;
    game::AxisDirection direction = game::AxisDirection::Vertical;
    std::string templatePath = "templates/hazards/beam.json";
    int line = 0;
    engine::Vector2 a, b;
  };

  /// One connected body of water cells ('~'): its outline runs counter-clockwise; edges open
  /// to the air carry the waving nodes, edges along solid stay straight.
  struct WaterOutline {
    struct Node {
      engine::Vector2 position;
      bool wave = false;
      /// Outward offset of the light rim drawn around the water's open edges.
      engine::Vector2 rim;
    };
    std::vector<Node> nodes;
  };

  /// Reads a source text. On failure returns false with "line N: what" in `error`.
  bool Parse(const std::string& text, const std::string& name, std::string& error);

  /// Problems of the chamber's content that the format allows but the game does not: an
  /// unsealed border, an opening of the wrong width or place, space that cannot be reached
  /// from opening A. Each message names the field or cell it is about.
  std::vector<std::string> Check() const;

  /// The engine template JSON (one root object). Templates named by `place:` lines are read
  /// from `assetsDir` and embedded; on a missing or malformed one returns false with `error`.
  bool ToTemplateJson(const std::string& assetsDir, std::string& json, std::string& error) const;

  const std::string& name() const { return _name; }
  Kind kind() const { return _kind; }
  game::Difficulty difficulty() const { return _difficulty; }
  int width() const { return _width; }
  int height() const { return _height; }
  const std::vector<std::string>& rows() const { return _rows; }
  const Opening& openingA() const { return _a; }
  /// For caps, the same as A (a cap has one opening).
  const Opening& openingB() const { return _kind == Kind::Continuous ? _b : _a; }
  const std::vector<engine::Vector2>& pickupPoints() const { return _pickupPoints; }
  const std::optional<engine::Vector2>& cameraStart() const { return _cameraStart; }
  /// Solid outlines, counter-clockwise, collinear corners removed, first point not repeated.
  const std::vector<std::vector<engine::Vector2>>& outlines() const { return _outlines; }
  const std::vector<Placement>& placements() const { return _placements; }
  const std::vector<BeamLine>& beams() const { return _beams; }
  const std::vector<WaterOutline>& waters() const { return _waters; }
  /// Centre of a cell in template coordinates (column, row from the top).
  engine::Vector2 CellCentre(int col, int row) const;
  /// Whether a template point lies in solid space (inside an outline, borders included).
  bool IsSolidAt(engine::Vector2 p) const;

 private:
  bool ParseHeader(const std::string& key, const std::string& value, int line, std::string& error);
  bool ReadGrid(std::string& error);
  bool FindOpening(char letter, Opening& out, std::string& error);
  bool ResolveSlopes(std::string& error);
  bool TraceOutlines(std::string& error);
  bool TraceWater(std::string& error);
  bool ParsePlace(const std::string& value, int line, std::string& error);
  bool ParseBeam(const std::string& value, int line, std::string& error);
  /// The embedded parts of the compiled template, each appended to `children` as one child
  /// object's JSON text; on a missing or malformed template, false with `error`.
  bool WritePlacements(const std::string& assetsDir, std::vector<std::string>& children,
                       std::string& error) const;
  bool WriteBeams(const std::string& assetsDir, std::vector<std::string>& children,
                  std::string& error) const;
  bool WriteWaters(const std::string& assetsDir, std::vector<std::string>& children,
                   std::string& error) const;
  /// Solid quarter-triangles of a cell: bit 0 top, 1 right, 2 bottom, 3 left.
  int SolidMask(int col, int row) const;
  char At(int col, int row) const;

  std::string _name;
  Kind _kind = Kind::Continuous;
  bool _kindSet = false;
  game::Difficulty _difficulty = game::Difficulty::Medium;
  engine::Color _color{0.106f, 0.118f, 0.169f, 1.0f};
  std::string _material = "materials/geometry.json";
  int _order = 0;
  int _mapLine = 0;
  int _width = 0, _height = 0;
  std::vector<std::string> _rows;
  std::vector<int> _masks;
  Opening _a, _b;
  std::vector<engine::Vector2> _pickupPoints;
  std::optional<engine::Vector2> _cameraStart;
  std::vector<std::vector<engine::Vector2>> _outlines;
  std::vector<Placement> _placements;
  std::vector<BeamLine> _beams;
  std::vector<WaterOutline> _waters;
  std::string _waterTemplate = "templates/hazards/water.json";
  std::string _waterRimTemplate = "templates/hazards/water_rim.json";
};

}  // namespace game
