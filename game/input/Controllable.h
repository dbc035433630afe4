#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Component.h"

namespace game {

class Controller;
class Player;

/// Base of every object driven by the controller (Player, Biped, GameCamera): it holds the
/// player the object belongs to, the controller it listens to, and whether its input handlers
/// are registered, so that registering or unregistering twice is harmless.
///
/// Notes for derived classes:
/// - The player aspect is held as a Controllable (the Player is one), so this header needs no
///   Player definition; `Player()` is a template that resolves where Player.h is included.
/// - Inside a derived class the member functions `Player()` and `Controller()` hide the type
///   names: write `game::Player` / `game::Controller` for the types.
/// - An override of SetAspects hides the other overloads: add `using Controllable::SetAspects;`.
/// - SetInputEvents overrides apply the base rule first (`if (!Controllable::SetInputEvents(s))
///   return true;`) and only then add or remove their handlers.
/// - OnDestroy unregisters the handlers (so the shared controller never calls a destroyed
///   object); an override of OnDestroy must call Controllable::OnDestroy().
class Controllable : public engine::Component {
  QT_COMPONENT(Controllable, engine::Component)

 public:
  Controllable() = default;
  /// A copy keeps the aspects but starts with its handlers unregistered.
  Controllable(const Controllable& other);

  /// The player object this belongs to, or nullptr (never set, or destroyed).
  template <class P = game::Player>
  P* Player() const {
    return static_cast<P*>(_player.Get());
  }
  /// The controller this listens to (shared with the player object that made it).
  const std::shared_ptr<game::Controller>& Controller() const { return _controller; }
  bool EventsState() const { return _eventsState; }

  /// Stores both aspects. `player` is the Player object (as its Controllable base).
  virtual void SetAspects(Controllable* player, std::shared_ptr<game::Controller> controller);
  /// Joins the player's own controller: SetAspects(player, player->Controller()).
  template <class P>
  requires std::is_same_v<P, game::Player>
  void SetAspects(P* player) { SetAspects(player, player ? player->Controller() : nullptr); }
  /// Takes over another object's aspects.
  void SetAspects(const Controllable* controllable);

  /// The base rule: false (and nothing changes) when `state` equals the current state;
  /// otherwise stores it and returns true.
  virtual bool SetInputEvents(bool state);

  void OnDestroy() override;

 private:
  engine::Handle<Controllable> _player;
  std::shared_ptr<game::Controller> _controller;
  bool _eventsState = false;
};

}  // namespace game
