#pragma once

#include "engine/core/Math.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class Biped;

/// What a biped asks of the flock that owns it. The Player implements it; a biped finds it as
/// its player aspect or, failing that, as the one in the scene. Declared here so the bipeds need
/// nothing from the folders above them.
class BipedOwner {
 public:
  virtual ~BipedOwner() = default;

  /// The centre of the flock, which the grouping pull draws a falling biped toward.
  virtual engine::Vector2 BipedsCentroid() const = 0;
  /// Plays the flock's jump sound.
  virtual void PlayJumpSound() = 0;
  /// A biped died for good.
  virtual void BipedDied(Biped* biped) = 0;
  /// The game's first death: the flock stops the game and offers the continue menu.
  virtual void FirstDeath(Biped* biped) = 0;
  /// Pauses the game (time scale 0).
  virtual void stopGame() = 0;
  /// The continue menu and its parts (each may be null).
  virtual engine::GameObject* MenuUi() const = 0;
  virtual engine::Button* ResumeBtn() const = 0;
  virtual engine::Image* ResumeImage() const = 0;
  virtual engine::Text* ResumeCount() const = 0;
};

}  // namespace game
