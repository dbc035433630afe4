/*
 * Switches an object's input handlers on and off as one group, and passes on the player and
 * controller they depend on.
 */
#include "game/input/Controllable.h"

#include "game/input/Controller.h"

namespace game {

QT_DEFINE_COMPONENT(Controllable)

Controllable::Controllable(const Controllable& other)
    : engine::Component(other), _player(other._player), _controller(other._controller) {}

void Controllable::SetAspects(Controllable* player, std::shared_ptr<game::Controller> controller) {
  _player = player;
  _controller = std::move(controller);
}

void Controllable::SetAspects(const Controllable* controllable) {
  // Null leaves the current aspects in place.
  if (!controllable) return;
  SetAspects(controllable->_player.Get(), controllable->_controller);
}

bool Controllable::SetInputEvents(bool state) {
  if (state == _eventsState) return false;
  // The state turns true even without a controller, when nothing gets subscribed, so set the
  // aspects first.
  _eventsState = state;
  if (!state)
    _input.Clear();
  else if (_controller)
    ConnectInput(*_controller, _input);
  return true;
}

}  // namespace game
