#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace game {

class MyLevelManager;

/// A level button of the title menu. Its object is named with the level number in
/// parentheses and one blank beside it ("(12) "). Levels below the highest level reached show
/// as completed (the first child's image turns opaque white); levels beyond it are locked and
/// ignore clicks.
class ChooseMyLevel : public engine::Component {
  QT_COMPONENT(ChooseMyLevel, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;

  /// Starts the button's level unless it is locked; a locked one tells OnLockedClicked.
  void levelClicked();

  /// A locked level's button was clicked, with its level number (the menu says why).
  static inline engine::Event<int> OnLockedClicked;

  /// The number read from the object's name as the menu reads it; false when there is none.
  static bool ReadLevelNumber(const std::string& objectName, int& number);

  engine::Handle<MyLevelManager> myLevelManagerScript;
  bool isLevelLocked = false;
  /// Shown while the level is locked and hidden otherwise (a padlock); may be unset.
  engine::Handle<engine::GameObject> lockedLook;
};

}  // namespace game
