#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "game/Enums.h"

namespace engine {
class GameObject;
}

namespace game {

/// Calls from the world and its chambers into parts of the game that live elsewhere (the
/// player and its flock, the camera, the weapons, the ad manager). Each provider installs its
/// call when it is created and clears it when it goes; a call nobody installed does nothing
/// (or answers as stated).
struct GameplayLinks {
  /// Awards a point to the player of the given biped (chamber entries).
  static inline std::function<void(engine::GameObject& biped, PointType type)> addPoints;
  /// Hands a pick-up to the player of the given biped; true when it was taken. Unset: refused.
  static inline std::function<bool(PickupType type, engine::GameObject& biped)> tryPickupAllBipeds;
  /// The player's total bipeds minus its active ones. Unset: 0.
  static inline std::function<int()> inactiveBipedCount;
  /// Allows or stops firing for every weapon on the object and its active descendants.
  static inline std::function<void(engine::GameObject& root, bool allowFire)> setWeaponsAllowFire;
  /// Puts the game camera at a world point (the start of a level).
  static inline std::function<void(engine::Vector3 worldPosition)> placeCamera;
  /// Plays a rewarded video whose reward revives the flock; false when no ad manager exists.
  static inline std::function<bool()> resumeWithAd;

  /// Forgets every installed call (scene teardown, tests).
  static void Clear() {
    addPoints = nullptr;
    tryPickupAllBipeds = nullptr;
    inactiveBipedCount = nullptr;
    setWeaponsAllowFire = nullptr;
    placeCamera = nullptr;
    resumeWithAd = nullptr;
  }
};

}  // namespace game
