#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace game {

class Chamber;
class ChamberManager;

/// Checks that chamber templates can be joined into a chain: openings on the border of the
/// box with the common width and flanked by walls, directions that match the side, pick-up
/// points in free space, closed and simple outlines, and template lists long enough. Every
/// message names the template (or setup) and the field.
class ChamberTemplateCheck {
 public:
  /// Free space needed around a pick-up point, world units.
  static constexpr float PICKUP_CLEARANCE = 0.4f;

  enum class Role { Starting, Progressive, Continuous, LevelEnd };

  /// Problems of one loaded template; `label` names it in the messages.
  static std::vector<std::string> CheckTemplate(const Chamber& chamber, Role role,
                                                const std::string& label);
  /// Problems of the manager's template lists, then of every template in them.
  static std::vector<std::string> CheckSetup(const ChamberManager& manager,
                                             const std::string& label);

  /// Why an outline is not a closed simple polygon, or empty when it is.
  static std::string OutlineProblem(const std::vector<engine::Vector2>& outline);
  /// Whether p lies inside or on one of the outlines.
  static bool InSolid(const std::vector<std::vector<engine::Vector2>>& outlines, engine::Vector2 p);
};

}  // namespace game
