#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/Enums.h"

namespace engine {
class GameObject;
}

namespace game {

class Chamber;

/// A chamber's entry trigger: switches the chamber's weapons on while a biped is inside, and
/// on the first entry awards the chamber's point and drives the streaming of the chain.
class Trigger : public engine::Component {
  QT_COMPONENT(Trigger, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnTriggerExit2D(engine::Collider2D& other) override;

  /// The chamber's number in the chain.
  int ChamberNumber() const { return _chamberNumber; }
  void SetChamberNumber(int n) { _chamberNumber = n; }
  game::Chamber* Chamber() const;
  void SetChamber(game::Chamber* chamber);
  bool HasBeenEntered() const { return _hasBeenEntered; }
  void SetHasBeenEntered(bool entered) { _hasBeenEntered = entered; }

  /// An object entered (enter true) or left the trigger; only bipeds count.
  void ProcessEntry(engine::GameObject& other, bool enter);

  /// A biped entered a chamber for the first time and the flock scores (the player listens).
  static inline engine::Event<engine::GameObject&, PointType> OnAddPoints;
  void AdvanceGeneration();

 private:
  int _chamberNumber = 0;
  engine::Handle<game::Chamber> _chamber;
  bool _allowOneEntry = true;
  bool _hasBeenEntered = false;
};

}  // namespace game
