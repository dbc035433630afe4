/*
 * Holds one shared list of layer names, filled from the settings file on first use. The lookups go
 * through the same accessor, which triggers that first load, and Reload replaces the list later.
 * Since a layer is stored elsewhere as an index, the order of names carries the meaning.
 */
#include "engine/render/SortingLayers.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/AssetDatabase.h"
#include "engine/platform/FileService.h"

namespace engine {

namespace {
struct Layers {
  bool loaded = false;
  std::vector<std::string> names;
  std::vector<const char*> cnames;
  void SetDefaults() { Set({"Background", "Default", "Foreground", "UI"}); }
  // The C strings point into the stored names, so they are rebuilt after each change, and pointers
  // handed out earlier must not be used after a Reload.
  void Set(std::vector<std::string> n) {
    names = std::move(n);
    cnames.clear();
    for (auto& s : names) cnames.push_back(s.c_str());
  }
};
Layers& L() {
  static Layers l;
  if (!l.loaded) {
    // A malformed file is reported by the start-up check (Reload); here the defaults stay.
    std::string error;
    // Set before the call because Reload comes back through this function and would otherwise
    // recurse without end.
    l.loaded = true;
    SortingLayers::Reload(error);
  }
  return l;
}
}  // namespace

bool SortingLayers::Reload(std::string& error) {
  Layers& layers = L();
  layers.loaded = true;
  layers.SetDefaults();
  const std::string rel = "settings/sorting_layers.json";
  std::string text;
  try {
    if (!AssetDatabase::ReadFileIfPresent(rel, FileService::MAX_SETTINGS_BYTES, text)) return true;
    nlohmann::json j = nlohmann::json::parse(text);
    if (!j.is_array() || j.empty()) throw std::runtime_error("expected a list of layer names");
    std::vector<std::string> n;
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_string())
        throw std::runtime_error("[" + std::to_string(i) + "]: expected a layer name");
      n.push_back(j[i].get<std::string>());
    }
    // Reached only when every entry has passed: ["Sky", 3] fails at [1] and leaves the defaults,
    // without "Sky".
    layers.Set(std::move(n));
  } catch (const AssetError& e) {
    error = e.what();
    return false;
  } catch (const std::exception& e) {
    error = rel + ": " + e.what();
    return false;
  }
  return true;
}

const std::vector<std::string>& SortingLayers::names() {
  return L().names;
}
const char* const* SortingLayers::cnames() {
  return L().cnames.data();
}
int SortingLayers::count() {
  return static_cast<int>(L().names.size());
}

int SortingLayers::DefaultIndex() {
  int i = IndexOf("Default");
  return i < 0 ? 0 : i;
}

int SortingLayers::IndexOf(const std::string& name) {
  const auto& n = L().names;
  // With duplicate names the first one wins.
  for (size_t i = 0; i < n.size(); ++i)
    if (n[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace engine
