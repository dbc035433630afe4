#pragma once

#include <memory>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace game {

class Controller;
class Player;

/// Base of every object driven by the controller (Player, Biped, GameCamera): it holds the
/// player the object belongs to, the controller it listens to, and the connections of its input
/// handlers, so that switching input on or off twice is harmless and a destroyed object is
/// never called. A derived class subscribes its handlers in ConnectInput.
///
/// The player aspect is held as a Controllable (the Player is one), so this header needs no
/// Player definition; `Player()` is a template that resolves where Player.h is included. Inside
/// a derived class the members `Player()` and `Controller()` hide the type names: write
/// `game::Player` / `game::Controller` for the types.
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

  /// Subscribes the input handlers (true) or drops them (false); false (and nothing changes)
  /// when `state` equals the current state.
  bool SetInputEvents(bool state);

 protected:
  /// Subscribes this object's handlers to `controller`, keeping the connections in `input`.
  virtual void ConnectInput(game::Controller& controller, engine::Connections& input) {
    (void)controller;
    (void)input;
  }

 private:
  engine::Handle<Controllable> _player;
  std::shared_ptr<game::Controller> _controller;
  bool _eventsState = false;
  engine::Connections _input;
};

}  // namespace game
