/*
 * Collects SDL events into held keys, mouse buttons, touches, scroll and text, and turns them into
 * one input state per frame. A frame runs BeginPoll, then HandleEvent for each event, then
 * BuildFrame. A release that arrives in the same poll as its press is put off to the next
 * BeginPoll, so that BuildFrame still sees the press. Controllers are tracked by device events but
 * their buttons and axes are read directly in BuildFrame, and ApplyRumble sends strengths the
 * other way.
 */
#include "engine/input/sdl/SdlInputSource.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/GamePadMapping.h"

namespace engine {

namespace {
// The tracker's source for the left mouse button. HandleEvent moves a finger that would get the
// same number to -2.
constexpr int64_t MOUSE_SOURCE = -1;
constexpr uint32_t RUMBLE_RENEW_MS = 500;
constexpr uint32_t RUMBLE_LENGTH_MS = 1000;
}  // namespace

SdlInputSource::SdlInputSource() = default;

void SdlInputSource::OpenControllers() {
  if (_controllers) return;
  _controllers.emplace(SDL_INIT_GAMECONTROLLER);
  if (!_controllers->ok())
    Log::Warning("input", "no game controller support (" + _controllers->error() +
                              "): keyboard, mouse and touch only");
}

// Pads are closed in the body because members, _controllers among them, are destroyed only after
// it has run.
SdlInputSource::~SdlInputSource() {
  for (Pad& p : _pads)
    if (p.controller) SDL_GameControllerClose(p.controller);
}

// Scales window coordinates to pixels and flips y to count from the bottom: with a scale of 2 and
// a height of 1200, 100, 50 becomes 200, 1100.
Vector2 SdlInputSource::MousePixels(int x, int y) const {
  float s = Screen::dpiScale();
  return {x * s, Screen::height() - y * s};
}

// Applies the put-off releases before clearing the sets that describe the last poll. Scroll and
// text start empty because they hold one frame's input, while held keys and buttons carry over.
void SdlInputSource::BeginPoll() {
  for (const std::string& k : _releaseNextPoll) _held.erase(k);
  _releaseNextPoll.clear();
  _pressedThisPoll.clear();
  for (int i = 0; i < 3; ++i) {
    if (_mouseReleaseNext[i]) _mouse[i] = false;
    _mouseReleaseNext[i] = _mousePressedThisPoll[i] = false;
  }
  _scroll = {};
  _text.clear();
}

// Keys and buttons are let go at once, pending releases included, while touches are only marked as
// up so that the next BuildFrame can still report their end.
void SdlInputSource::ReleaseAll() {
  _held.clear();
  _pressedThisPoll.clear();
  _releaseNextPoll.clear();
  for (int i = 0; i < 3; ++i) _mouse[i] = _mousePressedThisPoll[i] = _mouseReleaseNext[i] = false;
  _touches.CancelAll();
}

void SdlInputSource::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN: {
      if (e.key.repeat) break;
      const char* n = SDL_GetKeyName(e.key.keysym.sym);
      // SDL gives an empty name for a key it cannot name; such a key is left out of the held set.
      if (!n || !*n) break;
      _held.insert(n);
      _pressedThisPoll.insert(n);
      _releaseNextPoll.erase(n);
      break;
    }
    case SDL_KEYUP: {
      const char* n = SDL_GetKeyName(e.key.keysym.sym);
      if (!n || !*n) break;
      // A key pressed and released in one poll stays in _held until the next BeginPoll. If it is
      // pressed again before then, the key-down case takes it off the release list and it stays
      // held.
      if (_pressedThisPoll.count(n))
        _releaseNextPoll.insert(n);
      else
        _held.erase(n);
      break;
    }
    case SDL_TEXTINPUT:
      _text += e.text.text;
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      _mouseSeen = true;
      _mousePos = MousePixels(e.motion.x, e.motion.y);
      _touches.Move(MOUSE_SOURCE, _mousePos);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      int b = e.button.button == SDL_BUTTON_LEFT     ? 0
              : e.button.button == SDL_BUTTON_RIGHT  ? 1
              : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                     : -1;
      _mouseSeen = true;
      _mousePos = MousePixels(e.button.x, e.button.y);
      if (b < 0) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (down) {
        _mouse[b] = true;
        _mousePressedThisPoll[b] = true;
        _mouseReleaseNext[b] = false;
      } else if (_mousePressedThisPoll[b]) {
        _mouseReleaseNext[b] = true;
      } else {
        _mouse[b] = false;
      }
      if (b == 0) {
        // The mouse starts a touch only while no finger is held, but its release is passed on
        // regardless: the tracker ignores an Up from a source it does not know.
        if (down && _touches.CountOthers(MOUSE_SOURCE) == 0)
          _touches.Down(MOUSE_SOURCE, _mousePos);
        else if (!down)
          _touches.Up(MOUSE_SOURCE, _mousePos);
      }
      break;
    }
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      _scroll += Vector2{e.wheel.preciseX, e.wheel.preciseY};
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      // SDL gives finger positions as fractions of the window from the top left, so y is flipped
      // as for the mouse.
      Vector2 p{e.tfinger.x * Screen::width(), (1.0f - e.tfinger.y) * Screen::height()};
      int64_t src = static_cast<int64_t>(e.tfinger.fingerId) ^
                    (static_cast<int64_t>(e.tfinger.touchId) << 20);
      if (src == MOUSE_SOURCE) src = -2;
      if (e.type == SDL_FINGERDOWN) {
        // A real finger takes over from the mouse's touch.
        if (_touches.IsDown(MOUSE_SOURCE)) _touches.Up(MOUSE_SOURCE, _mousePos);
        _touches.Down(src, p);
      } else if (e.type == SDL_FINGERMOTION) {
        _touches.Move(src, p);
      } else {
        _touches.Up(src, p);
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device `which` is a device index, but for a removed one it is the instance
      // id, so the two must not be swapped.
      OpenPad(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      ClosePad(e.cdevice.which);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        ReleaseAll();
        _focused = false;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) _focused = true;
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) _mouseSeen = false;
      if (e.window.event == SDL_WINDOWEVENT_ENTER) _mouseSeen = true;
      break;
    default:
      break;
  }
}

// Puts the controller in the first free of four slots, which is its pad number. A pad that is
// already open is skipped, so a repeated event does not take a second slot, and with four pads
// open a fifth is left unopened.
void SdlInputSource::OpenPad(int deviceIndex) {
  if (!_controllers || !_controllers->ok() || !SDL_IsGameController(deviceIndex)) return;
  int32_t id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (Pad& p : _pads)
    if (p.controller && p.instanceId == id) return;
  for (int i = 0; i < 4; ++i) {
    if (_pads[i].controller) continue;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
      Log::Warning("input", std::string("cannot open a game controller: ") + SDL_GetError());
      return;
    }
    _pads[i] = Pad{};
    _pads[i].controller = c;
    _pads[i].instanceId = id;
    const char* name = SDL_GameControllerName(c);
    Log::Info("input", "pad " + std::to_string(i) + " connected: " + (name ? name : "controller"));
    return;
  }
}

void SdlInputSource::ClosePad(int32_t instanceId) {
  for (int i = 0; i < 4; ++i) {
    if (_pads[i].controller && _pads[i].instanceId == instanceId) {
      SDL_GameControllerClose(_pads[i].controller);
      _pads[i] = Pad{};
      Log::Info("input", "pad " + std::to_string(i) + " disconnected");
    }
  }
}

int SdlInputSource::connectedPads() const {
  int n = 0;
  for (const Pad& p : _pads) n += p.controller ? 1 : 0;
  return n;
}

// Call once per frame: _touches.Frame() advances the phases, so a second call would turn a new
// touch from Began to Stationary.
Input::FrameState SdlInputSource::BuildFrame() {
  Input::FrameState s;
  s.touches = _touches.Frame();
  s.mouse = _mousePos;
  for (int i = 0; i < 3; ++i) s.mouseButtons[i] = _mouse[i];
  s.mousePresent = _mouseSeen;
  s.focused = _focused;
  s.scroll = _scroll;
  s.keysHeld.assign(_held.begin(), _held.end());
  s.text = _text;
  for (int i = 0; i < 4; ++i) {
    SDL_GameController* c = _pads[i].controller;
    if (!c) continue;
    RawGamePad raw;
    raw.connected = SDL_GameControllerGetAttached(c) == SDL_TRUE;
    for (int b = 0; b < RawGamePad::BUTTONS; ++b)
      raw.buttons[b] =
          SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b)) != 0;
    for (int a = 0; a < RawGamePad::AXES; ++a)
      raw.axes[a] = SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(a));
    s.pads[i] = GamePadMapping::FromRaw(raw);
  }
  // Only once the pads present at the start have had their poll to arrive in.
  if (!_reportedNoPad && _controllers) {
    _reportedNoPad = true;
    if (connectedPads() == 0) Log::Info("input", "no gamepad connected: keyboard, mouse and touch");
  }
  return s;
}

void SdlInputSource::ApplyRumble() {
  uint32_t now = SDL_GetTicks();
  for (int i = 0; i < 4; ++i) {
    Pad& p = _pads[i];
    if (!p.controller) continue;
    float l = Input::vibrationLeft(i), r = Input::vibrationRight(i);
    bool changed = l != p.sentLeft || r != p.sentRight;
    // A held strength is sent again once more than 500 ms have passed, well inside the 1000 ms it
    // runs for. The unsigned subtraction stays right when the tick counter wraps. A change to zero
    // counts as changed, so a stop is sent once and then not renewed.
    bool renew = (l > 0 || r > 0) && now - p.sentAtMs > RUMBLE_RENEW_MS;
    if (!changed && !renew) continue;
    // Rumble runs for a fixed time on the pad, so a held strength is renewed before it ends.
    SDL_GameControllerRumble(p.controller, static_cast<uint16_t>(l * 65535.0f),
                             static_cast<uint16_t>(r * 65535.0f), RUMBLE_LENGTH_MS);
    p.sentLeft = l;
    p.sentRight = r;
    p.sentAtMs = now;
  }
}

}  // namespace engine
