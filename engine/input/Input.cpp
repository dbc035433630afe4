/*
 * Holds one frame of input beside the one before it and answers polls about keys, mouse, touches,
 * pads and named bindings from that single shared state. A source hands over raw readings through
 * SetFrameState, and ReplaceFrameState turns them into held-key sets and up/down edges that the
 * getters only look up. Named buttons and axes are lists of lower-case key names read from JSON,
 * the shipped file first and the player's on top, loaded at the first query that needs them. Two
 * counters, one for held keys and one for settings, tell when a value worked out earlier is out of
 * date.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/input/GamePadMapping.h"
#include "engine/input/KeyNames.h"
#include "engine/platform/FileService.h"

namespace engine {

namespace {

struct AxisKeys {
  std::vector<std::string> negative, positive;
};

/// The last axis asked for, by name, with the keys and settings it was read under.
struct AxisMemo {
  // The one-entry cache used by Input::GetAxis. Both counters start at 0 here while
  // State::keysVersion starts at 1, so an unfilled memo cannot match.
  std::string name;
  uint64_t keys = 0, revision = 0;
  float value = 0;
};

struct State {
  // Everything the static Input methods share; reloading the settings replaces only the bindings,
  // and Input::Reset leaves the bindings alone.
  AxisMemo axisMemo;
  Input::FrameState current, previous;
  Input::FrameState given;  // as the frame's source gave it, before any screen took from it
  // Both sets hold names passed through Lower, so a lookup must be lowered first or it misses.
  std::set<std::string> held, wasHeld;  // lower-case key names
  /// The same keys are held as in the previous frame: no key or button went down or up. Most
  /// frames are like that, and menus and controls ask for edges every frame.
  bool keysSteady = true;
  // Moves together with the held set: it must be bumped wherever that set changes, or GetAxis
  // would return a value for keys no longer held.
  uint64_t keysVersion = 1;
  bool mouseDown[3] = {}, mouseUp[3] = {};
  float vibration[4][2] = {};
  bool settingsLoaded = false;
  std::map<std::string, std::vector<std::string>> buttons;
  std::map<std::string, AxisKeys> axes;
  std::map<std::string, std::string> padButtons;
  uint64_t revision = 0;
};

// Built on the first call, so use during another file's static initialisation still finds a
// constructed state.
State& S() {
  static State s;
  return s;
}

std::string Lower(std::string s) {
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // of a UTF-8 name can be where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool Held(const std::string& lowerName) {
  return S().held.count(lowerName) > 0;
}

using nlohmann::json;

// Checks a JSON list of key names and returns it in lower case, ready to compare with the held
// set. One bad entry throws, which rejects the whole file being read; an empty list is accepted
// and gives a binding without keys.
std::vector<std::string> KeyList(const json& j, const std::string& where) {
  if (!j.is_array()) throw std::runtime_error(where + ": expected a list of key names");
  std::vector<std::string> out;
  for (auto& k : j) {
    if (!k.is_string()) throw std::runtime_error(where + ": expected a key name");
    std::string name = k.get<std::string>();
    if (!KeyNames::IsKey(name))
      throw std::runtime_error(where + ": unknown key name \"" + name + "\" (key names are " +
                               "SDL's; docs/replays.md lists them all)");
    out.push_back(Lower(name));
  }
  return out;
}

/// Merges one settings file into `s`; false when there is none; throws with the field on a
/// malformed file (or why it cannot be read).
bool ReadSettings(const std::string& path, State& s) {
  FileReadResult file = FileService::ReadWhole(path, FileService::MAX_SETTINGS_BYTES);
  if (file.status == FileReadResult::Status::Missing) return false;
  if (!file) throw std::runtime_error(file.error);
  json j = json::parse(file.data);
  if (!j.is_object()) throw std::runtime_error("expected an object");
  // Entries are written into the maps as they are met, so a throw further down leaves those before
  // it in place. The caller has to clear or discard the target after an exception.
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "buttons") {
      if (!it->is_object()) throw std::runtime_error("buttons: expected an object");
      for (auto b = it->begin(); b != it->end(); ++b)
        s.buttons[b.key()] = KeyList(*b, "buttons." + b.key());
    } else if (it.key() == "axes") {
      if (!it->is_object()) throw std::runtime_error("axes: expected an object");
      for (auto a = it->begin(); a != it->end(); ++a) {
        std::string where = "axes." + a.key();
        if (!a->is_object()) throw std::runtime_error(where + ": expected an object");
        AxisKeys keys;
        for (auto f = a->begin(); f != a->end(); ++f) {
          if (f.key() == "negative")
            keys.negative = KeyList(*f, where + ".negative");
          else if (f.key() == "positive")
            keys.positive = KeyList(*f, where + ".positive");
          else
            throw std::runtime_error(where + "." + f.key() + ": unknown field");
        }
        // Replaces the axis whole instead of merging its sides: a player's entry with only
        // "positive" leaves "negative" empty, even if the shipped entry had keys there.
        s.axes[a.key()] = keys;
      }
    } else if (it.key() == "padButtons") {
      if (!it->is_object()) throw std::runtime_error("padButtons: expected an object");
      for (auto b = it->begin(); b != it->end(); ++b) {
        std::string where = "padButtons." + b.key();
        if (!b->is_string()) throw std::runtime_error(where + ": expected a gamepad button name");
        std::string name = b->get<std::string>();
        if (!GamePadMapping::IsButtonName(name))
          throw std::runtime_error(where + ": unknown gamepad button \"" + name + "\"");
        s.padButtons[b.key()] = name;
      }
    } else if (it.key() != "comment") {
      // A misspelt section is an error, not silently skipped; "comment" is let through because
      // InputBindings writes one into the player's file.
      throw std::runtime_error(it.key() + ": unknown field");
    }
  }
  return true;
}

// Loads the settings on first need. Whether that load works or not, later calls return at once, so
// a broken file is logged here a single time.
void EnsureSettings() {
  if (S().settingsLoaded) return;
  std::string error;
  if (!Input::LoadSettings(error)) Log::Error("input", error);
}

}  // namespace

bool Input::LoadSettings(std::string& error) {
  State& s = S();
  // Set before reading, so a failed load is not tried again at each query. The revision grows on
  // failure too, since the bindings are emptied either way.
  s.settingsLoaded = true;
  ++s.revision;
  s.buttons.clear();
  s.axes.clear();
  s.padButtons.clear();
  const std::string rel = "settings/input.json";
  std::string path = AssetDatabase::FullPath(rel);
  try {
    // The result is ignored on purpose: a missing shipped file just means no shipped bindings and
    // is not an error.
    ReadSettings(path, s);
  } catch (const std::exception& e) {
    error = rel + ": " + e.what();
    // Drops whatever was merged before the throw, so a malformed shipped file gives no bindings,
    // not half of them.
    s.buttons.clear();
    s.axes.clear();
    s.padButtons.clear();
    return false;
  }
  // The player's own bindings replace the shipped ones name by name; a broken file of theirs
  // is reported and skipped rather than stopping the game.
  std::string user = UserSettingsPath();
  // The player's file is merged into a copy that already holds the shipped entries, and the maps
  // are taken over only after the whole file has passed. An error in its last entry therefore
  // leaves the shipped bindings untouched.
  State copy = s;
  try {
    if (ReadSettings(user, copy)) {
      s.buttons = std::move(copy.buttons);
      s.axes = std::move(copy.axes);
      s.padButtons = std::move(copy.padButtons);
    }
  } catch (const std::exception& e) {
    Log::Warning("input", user + ": " + e.what() + " (ignored)");
  }
  return true;
}

std::string Input::UserSettingsPath() {
  return Application::persistentDataPath() + "/input.json";
}

uint64_t Input::keysVersion() {
  return S().keysVersion;
}

// Loads first, so the number a reader stores already counts the initial load and does not change
// under it at the next query.
uint64_t Input::settingsRevision() {
  EnsureSettings();
  return S().revision;
}

std::vector<std::string> Input::ButtonKeys(const std::string& name) {
  EnsureSettings();
  auto it = S().buttons.find(name);
  return it == S().buttons.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> Input::AxisKeys(const std::string& name, bool positive) {
  EnsureSettings();
  auto it = S().axes.find(name);
  if (it == S().axes.end()) return {};
  return positive ? it->second.positive : it->second.negative;
}

std::string Input::PadButton(const std::string& name) {
  EnsureSettings();
  auto it = S().padButtons.find(name);
  return it == S().padButtons.end() ? std::string() : it->second;
}

void Input::Reset() {
  State& s = S();
  s.current = {};
  s.previous = {};
  s.given = {};
  s.held.clear();
  s.wasHeld.clear();
  s.keysSteady = true;
  // The held set has just been emptied, so an axis value remembered under the old version must not
  // match again.
  ++s.keysVersion;
  for (int i = 0; i < 3; ++i) s.mouseDown[i] = s.mouseUp[i] = false;
  for (auto& v : s.vibration) v[0] = v[1] = 0;
}

void Input::SetFrameState(const FrameState& fs) {
  S().given = fs;
  ReplaceFrameState(fs);
}

const Input::FrameState& Input::givenFrameState() {
  return S().given;
}

void Input::ReplaceFrameState(const FrameState& fs) {
  State& s = S();
  // Has to be compared before the swap below, while current is still the last installed state.
  // This compares the raw lists, order and spelling included.
  const bool sameKeys = fs.keysHeld == s.current.keysHeld;
  // The frame before keeps the storage of the one before it: no allocation per frame.
  std::swap(s.previous, s.current);
  s.current = fs;
  if (sameKeys) {
    // The same keys as a frame ago (most frames): the held set stands as it is.
    if (!s.keysSteady) s.wasHeld = s.held;
    s.keysSteady = true;
  } else {
    // Lists that differ may still name the same keys: "A", "B" followed by "B", "A" ends with
    // equal sets, so keysSteady is true and the version stays. The clear is needed because a
    // moved-from set has unspecified contents.
    s.wasHeld = std::move(s.held);
    s.held.clear();
    for (const std::string& k : fs.keysHeld) s.held.insert(Lower(k));
    s.keysSteady = s.held == s.wasHeld;
    if (!s.keysSteady) ++s.keysVersion;
  }
  for (int i = 0; i < 3; ++i) {
    // After the swap, previous is the state installed before this one, so a button counts as down
    // only where it was up there and is pressed now.
    s.mouseDown[i] = fs.mouseButtons[i] && !s.previous.mouseButtons[i];
    s.mouseUp[i] = !fs.mouseButtons[i] && s.previous.mouseButtons[i];
  }
}

const Input::FrameState& Input::frameState() {
  return S().current;
}

int Input::touchCount() {
  return static_cast<int>(S().current.touches.size());
}

Touch Input::GetTouch(int index) {
  const auto& t = S().current.touches;
  // Outside the list a default Touch comes back, whose phase is Began and finger 0; check
  // touchCount() first, as the result alone does not show that there was no touch.
  if (index < 0 || static_cast<size_t>(index) >= t.size()) return Touch{};
  return t[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() {
  return S().current.touches;
}

Vector2 Input::mousePosition() {
  return S().current.mouse;
}

bool Input::GetMouseButton(int b) {
  return b >= 0 && b < 3 && S().current.mouseButtons[b];
}
bool Input::GetMouseButtonDown(int b) {
  return b >= 0 && b < 3 && S().mouseDown[b];
}
bool Input::GetMouseButtonUp(int b) {
  return b >= 0 && b < 3 && S().mouseUp[b];
}
Vector2 Input::mouseScrollDelta() {
  return S().current.scroll;
}
bool Input::mousePresent() {
  return S().current.mousePresent;
}
bool Input::windowFocused() {
  return S().current.focused;
}
bool Input::windowFocusLost() {
  // FrameState starts out focused, so a first frame without focus counts as a loss.
  return S().previous.focused && !S().current.focused;
}

bool Input::GetKey(const std::string& keyName) {
  return !S().held.empty() && Held(Lower(keyName));
}

bool Input::GetKeyDown(const std::string& keyName) {
  // With the same keys held in both frames there can be no edge, so the name need not be lowered
  // or looked up.
  if (S().keysSteady) return false;
  std::string k = Lower(keyName);
  return S().held.count(k) > 0 && S().wasHeld.count(k) == 0;
}

bool Input::GetKeyUp(const std::string& keyName) {
  if (S().keysSteady) return false;
  std::string k = Lower(keyName);
  return S().held.count(k) == 0 && S().wasHeld.count(k) > 0;
}

const std::string& Input::inputString() {
  return S().current.text;
}

bool Input::HasButton(const std::string& name) {
  EnsureSettings();
  return S().buttons.count(name) > 0;
}

bool Input::GetButton(const std::string& name) {
  EnsureSettings();
  if (S().held.empty()) return false;
  auto it = S().buttons.find(name);
  if (it == S().buttons.end()) return false;
  for (const std::string& k : it->second)
    if (Held(k)) return true;
  return false;
}

namespace {
// Whether any key of the named button is held now, and was in the previous frame; false when
// there is no such button. A button's edges are the button's as a whole, not one key's.
bool ReadButtonKeys(const std::string& name, bool& now, bool& before) {
  auto it = S().buttons.find(name);
  if (it == S().buttons.end()) return false;
  now = before = false;
  for (const std::string& k : it->second) {
    now = now || S().held.count(k) > 0;
    before = before || S().wasHeld.count(k) > 0;
  }
  return true;
}
}  // namespace

bool Input::GetButtonDown(const std::string& name) {
  EnsureSettings();
  if (S().keysSteady) return false;
  bool now = false, before = false;
  // The edge belongs to the whole binding: for a button on Space and W, pressing W while Space is
  // held gives no second down, and releasing Space while W stays held gives no up.
  return ReadButtonKeys(name, now, before) && now && !before;
}

bool Input::GetButtonUp(const std::string& name) {
  EnsureSettings();
  if (S().keysSteady) return false;
  bool now = false, before = false;
  return ReadButtonKeys(name, now, before) && !now && before;
}

bool Input::HasAxis(const std::string& name) {
  EnsureSettings();
  return S().axes.count(name) > 0;
}

namespace {

// Each side counts once however many of its keys are held, and opposite sides cancel: two negative
// keys give -1, and one more on the positive side gives -1 + 1 = 0.
float Axis(const std::string& name) {
  auto it = S().axes.find(name);
  if (it == S().axes.end()) return 0.0f;
  float v = 0;
  for (const std::string& k : it->second.negative)
    if (Held(k)) {
      v -= 1.0f;
      break;
    }
  for (const std::string& k : it->second.positive)
    if (Held(k)) {
      v += 1.0f;
      break;
    }
  return v;
}

}  // namespace

float Input::GetAxis(const std::string& name) {
  EnsureSettings();
  State& s = S();
  if (s.held.empty()) return 0.0f;
  // The walking axis is asked for at every frame; its value changes only with the keys held
  // or the settings.
  AxisMemo& memo = s.axisMemo;
  // The integer comparisons come first, so the names are compared only when keys and settings are
  // unchanged. There is a single entry, so asking for two axes in turn works each out anew.
  if (memo.keys == s.keysVersion && memo.revision == s.revision && memo.name == name)
    return memo.value;
  float v = Axis(name);
  memo.name = name;
  memo.keys = s.keysVersion;
  memo.revision = s.revision;
  memo.value = v;
  return v;
}

GamePadState Input::GetGamePad(int index) {
  if (index < 0 || index > 3) return GamePadState{};
  return S().current.pads[index];
}

void Input::SetVibration(int index, float leftMotor, float rightMotor) {
  if (index < 0 || index > 3) return;
  // Out-of-range strengths are clamped, not refused: 1.5 is stored as 1 and -0.2 as 0.
  S().vibration[index][0] = std::clamp(leftMotor, 0.0f, 1.0f);
  S().vibration[index][1] = std::clamp(rightMotor, 0.0f, 1.0f);
}

float Input::vibrationLeft(int index) {
  return index >= 0 && index < 4 ? S().vibration[index][0] : 0;
}
float Input::vibrationRight(int index) {
  return index >= 0 && index < 4 ? S().vibration[index][1] : 0;
}

}  // namespace engine
