#pragma once

#include <string>
#include <vector>

namespace engine {

/// Changes the player's own input settings file (Input::UserSettingsPath()): the keys of a
/// virtual button or of one side of a virtual axis, the gamepad button of a virtual button, or
/// back to the shipped entries. Each change rewrites the file whole and reloads the settings;
/// entries the player has for other names stay as they are. A file of the player's that cannot
/// be read is moved aside to "input.json.broken" before the first change, not overwritten.
class InputBindings {
 public:
  static bool SetButtonKeys(const std::string& name, const std::vector<std::string>& keys,
                            std::string& error);
  /// One side of an axis; the other side is written as it is now, since an axis entry
  /// replaces the shipped one whole.
  static bool SetAxisKeys(const std::string& name, bool positive,
                          const std::vector<std::string>& keys, std::string& error);
  /// `button` is a gamepad button name ("A", "RB", "LeftTrigger").
  static bool SetPadButton(const std::string& name, const std::string& button, std::string& error);
  /// Drops the player's entries for these virtual buttons (keys and pad button) and axes.
  static bool Reset(const std::vector<std::string>& buttons, const std::vector<std::string>& axes,
                    std::string& error);
};

}  // namespace engine
