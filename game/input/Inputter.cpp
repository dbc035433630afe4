/*
 * Polls keys, gamepad, on-screen controls and touch once a frame and turns them into calls on the
 * shared controller. Update first refreshes the pad bindings and rolls the touch position over,
 * then runs the button and axis cascades unless a menu holds the keys, and handles touch last in
 * either case. A cascade joins three sources for one action; its edge type decides when it fires,
 * and a hold is counted in the cascade itself from frame to frame. Without a controller Update
 * does nothing.
 */
#include "game/input/Inputter.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/FocusScope.h"
#include "game/input/Controllable.h"
#include "game/input/Controller.h"

namespace game {

QT_DEFINE_COMPONENT(Inputter)

void Inputter::Cascade::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(pcName);
}

void Inputter::ButtonCascade::Reflect(engine::FieldVisitor& v) {
  // The derived Reflect hides the base one, so it must be called by name or pcName would be left
  // out.
  Cascade::Reflect(v);
  QT_FIELD(uIButton);
  QT_FIELD(xboxButton);
  QT_FIELD(downType);
  QT_FIELD(gameButton);
  QT_FIELD(holdDuration);
}

void Inputter::ButtonSet::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(name);
  QT_FIELD(cascades);
}

void Inputter::AxisCascade::Reflect(engine::FieldVisitor& v) {
  Cascade::Reflect(v);
  QT_FIELD(uIAxis);
  QT_FIELD(xboxAxis);
  QT_FIELD(gameAxis);
}

void Inputter::AxisSet::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(name);
  QT_FIELD(cascades);
}

void Inputter::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_buttonSets);
  QT_FIELD(_axisSets);
}

void Inputter::SetAspects(const Controllable* player) {
  // A null player keeps the controller set before.
  if (player) _controller = player->Controller();
}

void Inputter::ApplyPadBindings() {
  uint64_t revision = engine::Input::settingsRevision();
  // The second test lets the first call through even if the settings revision equals the initial
  // 0.
  if (revision == _bindingsRevision && !_authoredPadButtons.empty()) return;
  _bindingsRevision = revision;
  // The scene's choices are copied once, before the loop below overwrites xboxButton; a later copy
  // could pick up a rebinding instead.
  if (_authoredPadButtons.empty())
    for (const ButtonSet& set : _buttonSets) {
      std::vector<XboxInput::Button> authored;
      for (const ButtonCascade& c : set.cascades) authored.push_back(c.xboxButton);
      _authoredPadButtons.push_back(std::move(authored));
    }
  using Names = engine::EnumNames<XboxInput::Button>;
  for (size_t s = 0; s < _buttonSets.size() && s < _authoredPadButtons.size(); ++s)
    for (size_t i = 0; i < _buttonSets[s].cascades.size(); ++i) {
      ButtonCascade& c = _buttonSets[s].cascades[i];
      // Starting from the scene's choice undoes an earlier rebinding; it stays when the bound name
      // is empty or matches no button.
      c.xboxButton = _authoredPadButtons[s][i];
      std::string bound = engine::Input::PadButton(c.pcName);
      // The index serves as the enum value because the button names are listed in value order from
      // 0: "Start" is at index 1 and Button::Start is 1.
      for (int n = 0; n < Names::count; ++n)
        if (!bound.empty() && bound == Names::names[n])
          c.xboxButton = static_cast<XboxInput::Button>(n);
    }
}

void Inputter::Update() {
  if (!_controller) return;
  ApplyPadBindings();
  // Has to come before UpdateTouch, which writes this frame's position over the cleared one.
  _controller->ClearValues();
  // A shown menu (pause, settings, controls, the continue panel) owns the keys and the pad:
  // Enter and B are also the turn, A and Space the jump, and the d-pad walks. The press that
  // closes a menu is still this frame's when the game reads it, hence one frame more.
  bool menuOwnsKeys = engine::FocusScope::Top() != nullptr;
  if (menuOwnsKeys || _menuOwnedKeys) {
    // Skipping the call instead would leave the flock walking in its last direction behind the
    // menu.
    _controller->Move(0.0f);
  } else {
    UpdateButtons();
    UpdateAxes();
  }
  _menuOwnedKeys = menuOwnsKeys;
  UpdateTouch();
}

void Inputter::UpdateButtons() {
  if (_activeButtonSet < 0 || _activeButtonSet >= static_cast<int>(_buttonSets.size())) return;
  for (ButtonCascade& c : _buttonSets[_activeButtonSet].cascades) {
    // Each cascade is evaluated once, so two cascades for one action may both fire.
    if (c.gameButton == GameButton::Jump && GetButtonState(c)) _controller->Jump();
    if (c.gameButton == GameButton::Rotate && GetButtonState(c)) _controller->Rotate();
  }
}

void Inputter::UpdateAxes() {
  if (_activeAxisSet < 0 || _activeAxisSet >= static_cast<int>(_axisSets.size())) return;
  // Zero is sent as well, so letting go of the stick reaches the handlers.
  for (const AxisCascade& c : _axisSets[_activeAxisSet].cascades)
    if (c.gameAxis == GameAxis::MovementX) _controller->Move(GetAxis(c));
}

void Inputter::UpdateTouch() {
  if (engine::Input::touchCount() > 0) {
    engine::Vector2 p = engine::Input::GetTouch(0).position;
    _controller->Touch({p.x, p.y, 0.0f});
    // Touch goes first because TouchDown copies the position it stored; listeners therefore get
    // OnTouch before OnTouchDown.
    if (!_touchedLastFrame) _controller->TouchDown();
    _touchedLastFrame = true;
  } else if (_touchedLastFrame) {
    _controller->TouchUp();
    _touchedLastFrame = false;
  }
}

bool Inputter::GetButton(const ButtonCascade& c) const {
  return engine::Input::GetButton(c.pcName) || XboxInput::GetButton(_inputId, c.xboxButton) ||
         UIInput::GetButton(c.uIButton);
}

bool Inputter::GetButtonDown(const ButtonCascade& c) const {
  // Edges are taken per source: pressing the pad button while the key is already held counts as a
  // new press.
  return engine::Input::GetButtonDown(c.pcName) ||
         XboxInput::GetButtonDown(_inputId, c.xboxButton) || UIInput::GetButtonDown(c.uIButton);
}

bool Inputter::GetButtonUp(const ButtonCascade& c) const {
  return engine::Input::GetButtonUp(c.pcName) || XboxInput::GetButtonUp(_inputId, c.xboxButton) ||
         UIInput::GetButtonUp(c.uIButton);
}

bool Inputter::GetButtonState(ButtonCascade& c) const {
  using DownType = ButtonCascade::DownType;
  switch (c.downType) {
    case DownType::ButtonUp:
      return GetButtonUp(c);
    case DownType::ButtonDown:
      return GetButtonDown(c);
    case DownType::Button:
      if (GetButton(c)) {
        // A button already held when counting began waits for its release.
        if (c.upSinceLastHold) c.heldDuration += engine::Time::deltaTime();
        // With holdDuration 0.5 and frames of 0.25 s, the second held frame reaches 0.5 and fires.
        // The count then restarts at 0 and stays there until a frame sees the button up.
        if (c.heldDuration >= c.holdDuration) {
          c.heldDuration = 0.0f;
          c.upSinceLastHold = false;
          return true;
        }
        return false;
      }
      c.upSinceLastHold = true;
      c.heldDuration = 0.0f;
      return false;
  }
  return false;
}

float Inputter::GetAxis(const AxisCascade& c) const {
  float v = 0.0f;
  // A name that is no axis can still be a plain button, which then counts as full positive
  // movement.
  if (engine::Input::HasAxis(c.pcName))
    v = engine::Input::GetAxis(c.pcName);
  else if (engine::Input::GetButton(c.pcName))
    v = 1.0f;
  v += XboxInput::GetAxis(_inputId, c.xboxAxis) + UIInput::GetAxis(c.uIAxis);
  // A key at -1 with the stick at 0.3 gives -0.7; key and stick both at 1 give 1, not 2.
  return engine::Mathf::Clamp(v, -1.0f, 1.0f);
}

bool Inputter::GetTouching() {
  return engine::Input::touchCount() > 0;
}

engine::Vector2 Inputter::GetTouchPosition() {
  if (engine::Input::touchCount() > 0) return engine::Input::GetTouch(0).position;
  return engine::Input::mousePosition();
}

}  // namespace game
