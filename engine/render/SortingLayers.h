#pragma once

#include <string>
#include <vector>

namespace engine {

/// The sorting layers, back to front, from assets/settings/sorting_layers.json (a JSON list of
/// names); a renderer's layer is its index here. Without the file: Background, Default,
/// Foreground, UI.
class SortingLayers {
 public:
  static const std::vector<std::string>& names();
  /// Null-terminated-free array of the names for enumeration fields.
  static const char* const* cnames();
  static int count();
  /// Index of "Default" (where renderers start), 0 when the list has none.
  static int DefaultIndex();
  /// Index of a name, or -1.
  static int IndexOf(const std::string& name);
  /// Reads the settings file again (after the assets folder changed); false with `error` set
  /// when the file exists but is malformed (the defaults stay).
  static bool Reload(std::string& error);
};

}  // namespace engine
