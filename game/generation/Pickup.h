#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/Enums.h"
#include "game/generation/DifficultyRatable.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

namespace game {

/// A pick-up placed in an entered chamber: a speed, size, reset or extra-biped power-up, or a
/// coin. Its object also carries a sprite and a trigger collider.
class Pickup : public DifficultyRatable {
  QT_COMPONENT(Pickup, DifficultyRatable)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;

  game::PickupType PickupType() const { return _pickupType; }

  /// Finds the sprite of this object.
  void Initialize();
  /// A biped touched the pick-up: taken only when the object is a biped, the sprite is visible
  /// to a camera and the player accepts it; a taken pick-up is removed.
  void ProcessEntry(engine::GameObject& other);
  /// Hands the pick-up to the biped's player; true when it was taken.
  bool TryApply(engine::GameObject& biped);

  /// A biped reached a pick-up of the kind: the player sets `taken` when the flock takes it.
  static inline engine::Event<game::PickupType, engine::GameObject&, bool&> OnTryPickup;

 private:
  game::PickupType _pickupType = game::PickupType::Normal;
  engine::Handle<engine::SpriteRenderer> _sprite;
};

}  // namespace game
