/*
 * Edits the player's input settings as a JSON document and puts the result into effect at once.
 * Each public method checks its arguments, then hands Change a small edit; Change reads the file,
 * applies the edit, writes the file whole and has Input reload it. Checking comes first because
 * Input ignores the player's entire file if it holds one unknown key or button name.
 */
#include "engine/input/InputBindings.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/input/GamePadMapping.h"
#include "engine/input/Input.h"
#include "engine/input/KeyNames.h"
#include "engine/platform/FileService.h"

namespace engine {

namespace {

using nlohmann::ordered_json;

/// The player's file as JSON ({} when there is none); a file that cannot be used is moved
/// aside so that the change does not destroy what the player wrote.
bool ReadUserFile(ordered_json& out, std::string& error) {
  const std::string path = Input::UserSettingsPath();
  FileReadResult file = FileService::ReadWhole(path, FileService::MAX_SETTINGS_BYTES);
  // Set before the status is looked at, so a true return leaves an object to edit in every case.
  out = ordered_json::object();
  if (file.status == FileReadResult::Status::Missing) return true;
  if (file) {
    try {
      ordered_json j = ordered_json::parse(file.data);
      // Valid JSON that is not an object, such as a bare list, falls through to the rename below
      // just like a parse error.
      if (j.is_object()) {
        out = std::move(j);
        return true;
      }
    } catch (const std::exception&) {
    }
  }
  std::error_code ec;
  // The error_code form reports failure without throwing. If the file cannot be moved, Change
  // stops before writing, so the player's text is still there.
  std::filesystem::rename(path, path + ".broken", ec);
  if (ec) {
    error = path + ": cannot be read and cannot be moved aside: " + ec.message();
    return false;
  }
  Log::Warning("input", path + " could not be read; kept as input.json.broken");
  return true;
}

// Runs one edit from reading to reloading, and stops at the first step that fails with the reason
// in `error`. The bindings in use change only through the reload at the end, not by the edit
// itself.
bool Change(const std::function<void(ordered_json&)>& edit, std::string& error) {
  ordered_json j;
  if (!ReadUserFile(j, error)) return false;
  if (!j.contains("comment"))
    j["comment"] =
        "Your own keys and buttons (written by the game's Controls screen); entries "
        "here replace the shipped ones by name.";
  edit(j);
  FileWriteResult written = FileService::ReplaceWhole(Input::UserSettingsPath(), j.dump(2) + "\n");
  if (!written) {
    error = written.error;
    return false;
  }
  return Input::LoadSettings(error);
}

bool CheckKeys(const std::vector<std::string>& keys, std::string& error) {
  // An empty list would load without complaint and leave the binding with no key at all, so it is
  // refused here.
  if (keys.empty()) {
    error = "a binding needs at least one key";
    return false;
  }
  for (const std::string& k : keys)
    if (!KeyNames::IsKey(k)) {
      error = "unknown key name \"" + k + "\"";
      return false;
    }
  return true;
}

ordered_json Shown(const std::vector<std::string>& keys) {
  ordered_json list = ordered_json::array();
  for (const std::string& k : keys) list.push_back(KeyNames::DisplayName(k));
  return list;
}

}  // namespace

bool InputBindings::SetButtonKeys(const std::string& name, const std::vector<std::string>& keys,
                                  std::string& error) {
  if (!CheckKeys(keys, error)) return false;
  return Change([&](ordered_json& j) { j["buttons"][name] = Shown(keys); }, error);
}

bool InputBindings::SetAxisKeys(const std::string& name, bool positive,
                                const std::vector<std::string>& keys, std::string& error) {
  if (!CheckKeys(keys, error)) return false;
  // For an axis with "left" and "right", setting the positive side to "D" writes "left" back as
  // negative and "D" as positive. An axis unknown so far gets an empty list for its other side.
  std::vector<std::string> other = Input::AxisKeys(name, !positive);
  return Change(
      [&](ordered_json& j) {
        ordered_json& axis = j["axes"][name];
        axis = ordered_json::object();
        axis["negative"] = Shown(positive ? other : keys);
        axis["positive"] = Shown(positive ? keys : other);
      },
      error);
}

bool InputBindings::SetPadButton(const std::string& name, const std::string& button,
                                 std::string& error) {
  if (!GamePadMapping::IsButtonName(button)) {
    error = "unknown gamepad button \"" + button + "\"";
    return false;
  }
  return Change([&](ordered_json& j) { j["padButtons"][name] = button; }, error);
}

bool InputBindings::Reset(const std::vector<std::string>& buttons,
                          const std::vector<std::string>& axes, std::string& error) {
  return Change(
      [&](ordered_json& j) {
        // The section is tested first because indexing a missing one would create it, and erasing
        // by name throws on a value that is not an object. Erasing an absent name does nothing.
        for (const char* section : {"buttons", "padButtons"})
          if (j.contains(section) && j[section].is_object())
            for (const std::string& b : buttons) j[section].erase(b);
        if (j.contains("axes") && j["axes"].is_object())
          for (const std::string& a : axes) j["axes"].erase(a);
      },
      error);
}

}  // namespace engine
