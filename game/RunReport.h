#pragma once

namespace engine {
class Report;
}

namespace game {

/// The game's fields of the --report summary, all written here. Fields that do not apply to
/// the running scene stay null.
class RunReport {
 public:
  static void Fill(engine::Report& r);
};

}  // namespace game
