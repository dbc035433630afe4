/*
 * Runs a rebinding over several frames. StartCapture notes the action, frame, time and pad state
 * and blocks UI navigation; Update then polls for a new press, a cancel or the timeout, and passes
 * a press to BindKey or BindPad. EndCapture drops the capture, but navigation stays blocked until
 * Update finds the keys and pad buttons released. The bind methods look actions up in one table
 * and write through InputBindings, and the labels are read back from Input.
 */
#include "game/ui/UIControlsScreen.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Time.h"
#include "engine/input/InputBindings.h"
#include "engine/input/KeyNames.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace game {

QT_DEFINE_COMPONENT(UIControlsScreen)

namespace {

// Ties an action's id, which the rows and the public methods use, to its entry in the input
// settings. Both walking actions share the "Horizontal" axis and differ only in `axisSide`.
struct Action {
  const char* id;
  const char* label;
  const char* virtualName;  ///< the input settings' button or axis
  int axisSide;             ///< -1: a button; 0: the axis's negative side; 1: its positive side
  bool pad;                 ///< has a gamepad button of its own (walking is the stick's)
};

constexpr Action ACTIONS[] = {
    {"MoveLeft", "Walk left", "Horizontal", 0, false},
    {"MoveRight", "Walk right", "Horizontal", 1, false},
    {"Jump", "Jump", "Jump", -1, true},
    {"Rotate", "Turn the world", "Rotate", -1, true},
};

/// Keys that belong to the game as a whole, whatever the actions.
constexpr const char* RESERVED_KEYS[] = {"escape", "f11", "f3"};

const Action* Find(const std::string& id) {
  for (const Action& a : ACTIONS)
    if (id == a.id) return &a;
  // An id outside the table gives null, which the callers answer by doing nothing or returning an
  // empty text.
  return nullptr;
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative char values
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> KeysOf(const Action& a) {
  return a.axisSide < 0 ? engine::Input::ButtonKeys(a.virtualName)
                        : engine::Input::AxisKeys(a.virtualName, a.axisSide == 1);
}

bool SetKeys(const Action& a, const std::vector<std::string>& keys, std::string& error) {
  return a.axisSide < 0
             ? engine::InputBindings::SetButtonKeys(a.virtualName, keys, error)
             : engine::InputBindings::SetAxisKeys(a.virtualName, a.axisSide == 1, keys, error);
}

std::string Shown(const std::string& key) {
  return engine::KeyNames::DisplayName(key);
}

struct PadButtonField {
  const char* name;
  bool engine::GamePadState::*held;
};

// These names are what gets stored as the binding and compared with Input::PadButton, so they must
// match the settings' spelling. Back and Start are left out because they cancel a capture. When
// two buttons go down together, the earlier entry wins.
constexpr PadButtonField PAD_BUTTONS[] = {
    {"A", &engine::GamePadState::a},
    {"B", &engine::GamePadState::b},
    {"X", &engine::GamePadState::x},
    {"Y", &engine::GamePadState::y},
    {"LB", &engine::GamePadState::leftShoulder},
    {"RB", &engine::GamePadState::rightShoulder},
    {"LeftStick", &engine::GamePadState::leftStick},
    {"RightStick", &engine::GamePadState::rightStick},
};

bool TriggerHeld(float v) {
  // Turns the analogue trigger into a button: 0.6 is held, exactly 0.5 is not.
  return v > 0.5f;
}

bool AnyPadButtonHeld(const engine::GamePadState& p) {
  for (const PadButtonField& f : PAD_BUTTONS)
    if (p.*(f.held)) return true;
  // Back and Start count here although they cannot be bound: a press of either that cancelled a
  // capture must also be let go before navigation returns.
  return p.back || p.start || TriggerHeld(p.leftTrigger) || TriggerHeld(p.rightTrigger);
}

}  // namespace

void UIControlsScreen::Binding::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(action);
  QT_FIELD(keys);
  QT_FIELD(pad);
}

void UIControlsScreen::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_status);
  QT_FIELD(_bindings);
}

void UIControlsScreen::OnEnable() {
  ShowAll();
  SetStatus("Choose an action to change its key or button.");
}

void UIControlsScreen::OnDisable() {
  if (!_capturing.empty()) EndCapture("");
  // Must follow EndCapture, which sets this flag. Navigation is freed here at once instead of
  // waiting for Update to see the release.
  _waitForRelease = false;
  if (engine::EventSystem* es = engine::EventSystem::current()) es->SetNavigationBlocked(false);
}

std::string UIControlsScreen::KeysText(const std::string& id) {
  const Action* a = Find(id);
  if (!a) return "";
  std::string out;
  for (const std::string& k : KeysOf(*a)) out += (out.empty() ? "" : ", ") + Shown(k);
  // A known action with no keys shows "-", while an unknown id gives an empty text.
  return out.empty() ? "-" : out;
}

std::string UIControlsScreen::PadText(const std::string& id) {
  const Action* a = Find(id);
  // The walking actions have no pad button of their own, so their pad label stays blank instead of
  // showing "-".
  if (!a || !a->pad) return "";
  std::string b = engine::Input::PadButton(a->virtualName);
  return b.empty() ? "-" : b;
}

bool UIControlsScreen::BindKey(const std::string& id, const std::string& key,
                               std::string& message) {
  const Action* a = Find(id);
  if (!a) return false;
  // Compared in lower case, so "F11" matches the reserved "f11".
  const std::string lower = Lower(key);
  for (const char* reserved : RESERVED_KEYS)
    if (lower == reserved) {
      message = Shown(key) + " is kept for the game itself; choose another key.";
      return false;
    }
  // Read before anything is written, because the old keys pay back an action that loses its last
  // one. If Jump has "space" and "w" and Rotate only "r", binding Jump to "r" empties Rotate,
  // which takes "space"; Jump then holds "r" alone. Had Rotate another key, it would just lose
  // "r".
  std::vector<std::string> old = KeysOf(*a);
  std::string error, handedOver;
  for (const Action& other : ACTIONS) {
    if (&other == a) continue;
    std::vector<std::string> keys = KeysOf(other);
    if (std::find(keys.begin(), keys.end(), lower) == keys.end()) continue;
    std::erase(keys, lower);
    // An action never goes without a key: the one it lost is paid back with the old key.
    if (keys.empty() && !old.empty() && old[0] != lower) {
      keys.push_back(old[0]);
      handedOver = std::string(" ") + other.label + " takes " + Shown(old[0]) + ".";
    }
    if (keys.empty()) continue;
    if (!SetKeys(other, keys, error)) {
      message = "Could not save the keys: " + error;
      return false;
    }
  }
  // The new key replaces the action's whole list, so further keys it had are dropped.
  if (!SetKeys(*a, {key}, error)) {
    message = "Could not save the keys: " + error;
    return false;
  }
  message = std::string(a->label) + ": " + Shown(key) + "." + handedOver;
  return true;
}

bool UIControlsScreen::BindPad(const std::string& id, const std::string& button,
                               std::string& message) {
  const Action* a = Find(id);
  if (!a || !a->pad) return false;
  std::string old = engine::Input::PadButton(a->virtualName), error, handedOver;
  for (const Action& other : ACTIONS) {
    if (&other == a || !other.pad) continue;
    // The other action changes only when it holds the wanted button and there is a different old
    // one to give it. With Jump on A and Rotate on B, binding Jump to B moves Rotate to A.
    if (engine::Input::PadButton(other.virtualName) != button || old.empty() || old == button)
      continue;
    if (!engine::InputBindings::SetPadButton(other.virtualName, old, error)) {
      message = "Could not save the button: " + error;
      return false;
    }
    handedOver = std::string(" ") + other.label + " takes " + old + ".";
  }
  if (!engine::InputBindings::SetPadButton(a->virtualName, button, error)) {
    message = "Could not save the button: " + error;
    return false;
  }
  message = std::string(a->label) + ": the pad's " + button + "." + handedOver;
  return true;
}

void UIControlsScreen::RebindKey(const std::string& action) {
  StartCapture(action, false);
}

void UIControlsScreen::RebindPad(const std::string& action) {
  StartCapture(action, true);
}

void UIControlsScreen::StartCapture(const std::string& id, bool pad) {
  const Action* a = Find(id);
  if (!a || (pad && !a->pad)) return;
  _capturing = id;
  _capturingPad = pad;
  _captureFrame = engine::Time::frameCount();
  _captureStartSec = engine::Time::unscaledTime();
  // Buttons already held now are recorded as held, so they count only after being released and
  // pressed again.
  for (int i = 0; i < 4; ++i) _previousPads[i] = engine::Input::GetGamePad(i);
  if (engine::EventSystem* es = engine::EventSystem::current()) es->SetNavigationBlocked(true);
  for (Binding& b : _bindings)
    if (b.action == id)
      if (engine::Text* t = (pad ? b.pad : b.keys).Get()) t->SetText("...");
  SetStatus(pad ? std::string("Press the new gamepad button for ") + a->label +
                      ". Back keeps the old one."
                : std::string("Press the new key for ") + a->label + ". Escape keeps the old one.");
}

void UIControlsScreen::EndCapture(const std::string& message) {
  _capturing.clear();
  // Navigation waits until the pressed key is let go, so it does not also move the focus.
  _waitForRelease = true;
  ShowAll();
  if (!message.empty()) SetStatus(message);
}

void UIControlsScreen::ResetToDefaults() {
  std::string error;
  // The virtual names are listed by hand and have to cover those in ACTIONS; a new action with
  // another button or axis needs its name added here.
  if (engine::InputBindings::Reset({"Jump", "Rotate"}, {"Horizontal"}, error))
    SetStatus("Back to the game's own keys and buttons.");
  else
    SetStatus("Could not save the keys: " + error);
  ShowAll();
}

void UIControlsScreen::ShowAll() {
  for (Binding& b : _bindings) {
    if (engine::Text* t = b.keys.Get()) t->SetText(KeysText(b.action));
    if (engine::Text* t = b.pad.Get()) t->SetText(PadText(b.action));
  }
}

void UIControlsScreen::SetStatus(const std::string& message) {
  if (engine::Text* t = _status.Get()) t->SetText(message);
}

std::string UIControlsScreen::PressedKey(bool& cancel) const {
  for (const std::string& k : engine::Input::frameState().keysHeld) {
    // Held keys are narrowed to those that went down this frame, so a key kept down from before
    // the capture is not taken.
    if (!engine::Input::GetKeyDown(k)) continue;
    if (Lower(k) == "escape") {
      cancel = true;
      return "";
    }
    return k;
  }
  return "";
}

std::string UIControlsScreen::PressedPadButton(bool& cancel) {
  std::string pressed;
  for (int i = 0; i < 4; ++i) {
    engine::GamePadState now = engine::Input::GetGamePad(i);
    const engine::GamePadState& was = _previousPads[i];
    // Only a fresh press cancels, compared with the pad's state at the previous poll.
    if ((now.back && !was.back) || (now.start && !was.start)) cancel = true;
    for (const PadButtonField& f : PAD_BUTTONS)
      if (pressed.empty() && now.*(f.held) && !(was.*(f.held))) pressed = f.name;
    if (pressed.empty() && TriggerHeld(now.leftTrigger) && !TriggerHeld(was.leftTrigger))
      pressed = "LeftTrigger";
    if (pressed.empty() && TriggerHeld(now.rightTrigger) && !TriggerHeld(was.rightTrigger))
      pressed = "RightTrigger";
    // Stored for all four pads even after a press is found, so the next poll compares with this
    // one.
    _previousPads[i] = now;
  }
  return cancel ? "" : pressed;
}

void UIControlsScreen::Update() {
  engine::EventSystem* es = engine::EventSystem::current();
  // A capture begun before the release keeps navigation blocked, since this check waits until no
  // capture is running.
  if (_waitForRelease && _capturing.empty()) {
    bool held = !engine::Input::frameState().keysHeld.empty();
    for (int i = 0; i < 4; ++i) held = held || AnyPadButtonHeld(engine::Input::GetGamePad(i));
    if (!held) {
      _waitForRelease = false;
      if (es) es->SetNavigationBlocked(false);
    }
  }
  if (_capturing.empty()) return;
  // The press that chose the binding is not the new key.
  if (engine::Time::frameCount() == _captureFrame) return;
  // A click cancels too, which is why the starting frame is skipped above: the click that chose
  // the row would end its own capture.
  bool cancel = engine::Input::GetMouseButtonDown(0) ||
                engine::Time::unscaledTime() - _captureStartSec > CAPTURE_TIMEOUT_SEC;
  std::string message;
  if (_capturingPad) {
    std::string button = PressedPadButton(cancel);
    // PressedPadButton looks only at the pads, so the keyboard's Escape is checked separately.
    if (!cancel && engine::Input::GetKeyDown("Escape")) cancel = true;
    if (cancel) return EndCapture("Nothing changed.");
    if (button.empty()) return;
    BindPad(_capturing, button, message);
    return EndCapture(message);
  }
  std::string key = PressedKey(cancel);
  if (cancel) return EndCapture("Nothing changed.");
  if (key.empty()) return;
  // The timeout is not restarted by a refused key; further tries share the time counted from
  // StartCapture.
  if (!BindKey(_capturing, key, message)) {
    // A refused key leaves the screen waiting for another.
    SetStatus(message);
    return;
  }
  EndCapture(message);
}

}  // namespace game
