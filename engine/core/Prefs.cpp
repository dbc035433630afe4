#include "engine/core/Prefs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/FileService.h"

namespace engine {

namespace {

constexpr const char* FILE_NAME = "prefs.json";

using Value = std::variant<int32_t, float, std::string>;

struct PrefsState {
  std::map<std::string, Value> values;
  bool loaded = false;
  uint64_t version = 0;  ///< bumped by every change
  uint64_t queued = 0;   ///< the newest version handed to the file
  uint64_t written = 0;  ///< the version the file holds
  /// Bumped when the values are dropped or read anew: a write queued before must not report.
  uint64_t generation = 0;
  std::string lastSaveError;
};

// Never goes back, unlike the version (a load starts it again): readers keep values by it.
uint64_t g_changes = 1;

PrefsState& S() {
  static PrefsState s;
  return s;
}

std::string FilePath() {
  return Application::persistentDataPath() + "/" + FILE_NAME;
}

// Reading before the first Load would let the next save replace the stored values with an
// almost empty map.
PrefsState& Loaded() {
  PrefsState& s = S();
  if (!s.loaded) Prefs::Load();
  return s;
}

template <class T>
const T* Find(const std::string& key) {
  PrefsState& s = Loaded();
  auto it = s.values.find(key);
  return it == s.values.end() ? nullptr : std::get_if<T>(&it->second);
}

void Store(const std::string& key, Value v) {
  PrefsState& s = Loaded();
  auto it = s.values.find(key);
  if (it != s.values.end() && it->second == v) return;
  s.values[key] = std::move(v);
  ++s.version;
  ++g_changes;
}

// The shortest decimal that reads back as the same float, as a double: 0.9f is written 0.9,
// not 0.8999999761581421. Read back with any precision, it gives the same float again.
double ShortestDecimal(float f) {
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(f));
    if (std::strtof(text, nullptr) == f) break;
  }
  double d = std::strtod(text, nullptr);
  // Near the largest float the short text lies past it, where a reader takes it for damage.
  return std::fabs(d) <= std::numeric_limits<float>::max() ? d : static_cast<double>(f);
}

void Failed(PrefsState& s, const std::string& error) {
  // The frame loop tries again every frame while the file is behind: report a lasting
  // failure once.
  if (error != s.lastSaveError) Log::Error("prefs", error);
  s.lastSaveError = error;
}

// Returns false (and leaves `out` empty) when the document is not a map of our value types.
bool Decode(const nlohmann::json& doc, std::map<std::string, Value>& out) {
  if (!doc.is_object()) return false;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const nlohmann::json& j = it.value();
    if (j.is_number_unsigned()) {
      auto u = j.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
      out[it.key()] = static_cast<int32_t>(u);
    } else if (j.is_number_integer()) {
      auto i = j.get<int64_t>();
      if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
        return false;
      out[it.key()] = static_cast<int32_t>(i);
    } else if (j.is_number_float()) {
      double d = j.get<double>();
      if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return false;
      out[it.key()] = static_cast<float>(d);
    } else if (j.is_string()) {
      out[it.key()] = j.get<std::string>();
    } else {
      return false;
    }
  }
  return true;
}

std::string Encode(const std::map<std::string, Value>& values) {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, v] : values) {
    if (const int32_t* i = std::get_if<int32_t>(&v))
      doc[key] = *i;
    else if (const float* f = std::get_if<float>(&v))
      doc[key] = ShortestDecimal(*f);
    else
      doc[key] = std::get<std::string>(v);
  }
  // Keys and strings come from the player (user names): never fail on bad UTF-8.
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

int32_t Prefs::GetInt(const std::string& key, int32_t defaultValue) {
  const int32_t* v = Find<int32_t>(key);
  return v ? *v : defaultValue;
}

void Prefs::SetInt(const std::string& key, int32_t value) {
  Store(key, value);
}

float Prefs::GetFloat(const std::string& key, float defaultValue) {
  const float* v = Find<float>(key);
  return v ? *v : defaultValue;
}

void Prefs::SetFloat(const std::string& key, float value) {
  // JSON has no infinities or NaN; storing one would make the whole file unreadable.
  if (!std::isfinite(value)) {
    Log::Warning("prefs", "ignored non-finite value for \"" + key + "\"");
    return;
  }
  Store(key, value);
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
  const std::string* v = Find<std::string>(key);
  return v ? *v : defaultValue;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  Store(key, value);
}

uint64_t Prefs::changeCount() {
  return g_changes;
}

bool Prefs::HasKey(const std::string& key) {
  return Loaded().values.count(key) != 0;
}

void Prefs::DeleteKey(const std::string& key) {
  PrefsState& s = Loaded();
  if (s.values.erase(key) != 0) {
    ++s.version;
    ++g_changes;
  }
}

void Prefs::DeleteAll() {
  PrefsState& s = S();
  bool hadValues = !Loaded().values.empty();
  s.values.clear();
  ++g_changes;
  // An unread file still holds values: clearing must replace it too.
  std::error_code ec;
  if (hadValues || std::filesystem::exists(FilePath(), ec)) ++s.version;
}

bool Prefs::Save() {
  PrefsState& s = S();
  if (s.version == s.written) return true;
  // What the writer still holds lands first (and may already be all there is to write).
  FileService::FlushWrites();
  if (s.version == s.written) return true;
  FileWriteResult written = FileService::ReplaceWhole(FilePath(), Encode(s.values));
  if (!written) {
    s.queued = s.written;
    Failed(s, written.error);
    return false;
  }
  s.lastSaveError.clear();
  s.queued = s.written = s.version;
  return true;
}

void Prefs::SaveInBackground() {
  PrefsState& s = S();
  if (s.version == s.queued) return;
  const uint64_t version = s.version, generation = s.generation;
  s.queued = version;
  FileService::ReplaceInBackground(FilePath(), Encode(s.values),
                                   [version, generation](const FileWriteResult& result) {
                                     PrefsState& s = S();
                                     if (s.generation != generation) return;
                                     if (result) {
                                       s.written = std::max(s.written, version);
                                       s.lastSaveError.clear();
                                       return;
                                     }
                                     // Nothing newer is on its way: the next frame tries again.
                                     if (s.queued == version) s.queued = s.written;
                                     Failed(s, result.error);
                                   });
}

void Prefs::Load() {
  // A write still on its way would otherwise land after the read.
  FileService::FlushWrites();
  PrefsState& s = S();
  s.values.clear();
  s.version = s.queued = s.written = 0;
  ++s.generation;
  s.loaded = true;
  ++g_changes;
  std::string path = FilePath();
  // Older builds named their temporaries "prefs.json.XXXXXX".
  FileService::RemoveStaleTemporaries(path, {std::string(FILE_NAME) + ".XXXXXX"});
  FileReadResult text = FileService::ReadWhole(path, Prefs::MAX_FILE_BYTES);
  if (text.status == FileReadResult::Status::Missing) return;  // first run
  if (!text) {
    Log::Error("prefs", text.error + "; starting with empty preferences");
    return;
  }
  nlohmann::json doc = nlohmann::json::parse(text.data, nullptr, false);
  std::map<std::string, Value> values;
  if (doc.is_discarded() || !Decode(doc, values)) {
    Log::Error("prefs", "damaged " + path + "; starting with empty preferences");
    return;
  }
  s.values = std::move(values);
  ++g_changes;
}

void Prefs::ResetForTests() {
  FileService::FlushWrites();
  PrefsState& s = S();
  s.values.clear();
  s.loaded = false;
  ++g_changes;
  s.version = s.queued = s.written = 0;
  ++s.generation;
  s.lastSaveError.clear();
}

bool Prefs::dirty() {
  const PrefsState& s = S();
  return s.version != s.written;
}

const std::string& Prefs::lastSaveError() {
  return S().lastSaveError;
}

}  // namespace engine
