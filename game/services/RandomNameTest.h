#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace game {

/// Makes the player's user name from two word lists (the player never types one): a first-list
/// entry followed directly by a second-list entry. The scene may replace the default lists.
class RandomNameTest : public engine::Component {
  QT_COMPONENT(RandomNameTest, engine::Component)

 public:
  static constexpr const char* PREF_NAME = "name";

  RandomNameTest();

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override {}

  /// A uniformly chosen entry of `names_1` (the engine's shared generator).
  std::string GetRandomName_1();
  std::string GetRandomName_2();
  /// GetRandomName_1 then GetRandomName_2 without a separator; stored under "name", logged as
  /// "username " plus the name.
  std::string GetRandomUsername();

  std::vector<std::string> names_1;
  std::vector<std::string> names_2;
};

}  // namespace game
