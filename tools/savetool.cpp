// Looks inside save files and makes them.
//
//   savetool [--data-dir DIR] dump FILE
//       Prints the file's entries as JSON and whether its checksum is valid on this machine.
//       Exit 0 when valid (or an empty file), 1 when damaged, unreadable or not this device's.
//   savetool [--data-dir DIR] write JSON_FILE OUT_FILE
//       Writes a save file valid on this machine from JSON shaped like dump's output.
//
// --data-dir is the game's data folder (where a generated device id lives when the machine has
// no machine id). A checksum can only be recomputed here, so a file that parses but fails the
// check is either changed or from another device (or salt); the two cannot be told apart.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/JsonUtility.h"
#include "engine/core/Log.h"
#include "engine/platform/FileService.h"
#include "game/persistence/GameSaveManager.h"
#include "game/persistence/Profile.h"
#include "tools/ToolFiles.h"

namespace {

using game::GameSaveManager;
using game::Profile;
using json = nlohmann::ordered_json;
using State = GameSaveManager::FileCheck::State;

constexpr int EXIT_BAD_FILE = 1;
constexpr int EXIT_USAGE = 2;

int Usage(const std::string& problem) {
  std::cerr << "savetool: " << problem << "\n"
            << "usage: savetool [--data-dir DIR] dump FILE\n"
            << "       savetool [--data-dir DIR] write JSON_FILE OUT_FILE\n";
  return EXIT_USAGE;
}

/// The whole file within `maxBytes`; false with the reason in `error`.
bool ReadAll(const std::string& path, size_t maxBytes, std::string& out, std::string& error) {
  return tools::ReadWholeFile(path, out, &error, maxBytes);
}

const char* TypeName(engine::NrbfType t) {
  switch (t) {
    case engine::NrbfType::Boolean:
      return "Boolean";
    case engine::NrbfType::Int32:
      return "Int32";
    case engine::NrbfType::Single:
      return "Single";
    case engine::NrbfType::String:
      return "String";
    case engine::NrbfType::Object:
      return "Object";
    case engine::NrbfType::SystemClass:
      return "SystemClass";
    case engine::NrbfType::Class:
      return "Class";
    case engine::NrbfType::BooleanArray:
      return "BooleanArray";
    case engine::NrbfType::ClassArray:
      return "ClassArray";
  }
  return "?";
}

/// Any record as JSON. A record met again prints as {"sameAs": n}, so that a file whose
/// records share each other cannot blow up the output.
class RecordDumper {
 public:
  json Record(const engine::NrbfRecordPtr& r) {
    if (!r) return nullptr;
    auto seen = _ids.find(r.get());
    if (seen != _ids.end()) return json{{"sameAs", seen->second}};
    int id = static_cast<int>(_ids.size()) + 1;
    _ids.emplace(r.get(), id);
    json members = json::array();
    for (const engine::NrbfMember& m : r->members) {
      json j{{"name", m.name}, {"type", TypeName(m.type)}};
      if (!m.className.empty()) j["class"] = m.className;
      if (!m.libraryName.empty()) j["library"] = m.libraryName;
      j["value"] = Value(m.value);
      members.push_back(std::move(j));
    }
    return json{
        {"id", id}, {"class", r->className}, {"library", r->libraryName}, {"members", members}};
  }

  json Value(const engine::NrbfValue& v) {
    if (const bool* b = std::get_if<bool>(&v)) return *b;
    if (const int32_t* i = std::get_if<int32_t>(&v)) return *i;
    if (const float* f = std::get_if<float>(&v)) return *f;
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* r = std::get_if<engine::NrbfRecordPtr>(&v)) return Record(*r);
    if (const auto* flags = std::get_if<std::vector<bool>>(&v)) {
      json a = json::array();
      for (bool f : *flags) a.push_back(f);
      return a;
    }
    if (const auto* items = std::get_if<std::vector<engine::NrbfRecordPtr>>(&v)) {
      json a = json::array();
      for (const auto& item : *items) a.push_back(Record(item));
      return a;
    }
    return nullptr;
  }

 private:
  std::map<const engine::NrbfRecord*, int> _ids;
};

/// The profile under its field names, which `write` reads back through the profile's own
/// field list. Built here rather than parsed from JsonUtility's text, so that names holding
/// bytes that are not UTF-8 (a tampered file) print with replacement characters instead of
/// failing.
json ProfileJson(const Profile& p) {
  json designs = json::array();
  for (const game::BipedDesign& d : p.bipedDesigns)
    designs.push_back(json{
        {"_name", d.Name()}, {"_spriteIndex", d.SpriteIndex()}, {"_effectIndex", d.EffectIndex()}});
  json costumes = json::array();
  for (bool b : p.UnlockedCostumes()) costumes.push_back(b);
  json effects = json::array();
  for (bool b : p.UnlockedEffects()) effects.push_back(b);
  return json{{"_coins", p.Coins()},         {"Score", p.Score()},
              {"HighScore", p.HighScore()},  {"_unlockedCostumes", costumes},
              {"_unlockedEffects", effects}, {"bipedDesigns", designs}};
}

json Entry(const GameSaveManager::SaveData::SaveValue& v, RecordDumper& records) {
  json e{{"key", v.Key}};
  const GameSaveManager::SaveObject& o = v.Value;
  if (const int32_t* i = std::get_if<int32_t>(&o)) {
    e["type"] = "int";
    e["value"] = *i;
  } else if (const float* f = std::get_if<float>(&o)) {
    e["type"] = "float";
    e["value"] = *f;
  } else if (const std::string* s = std::get_if<std::string>(&o)) {
    e["type"] = "string";
    e["value"] = *s;
  } else if (const auto* p = std::get_if<std::shared_ptr<Profile>>(&o)) {
    e["type"] = "Profile";
    e["value"] = ProfileJson(**p);
  } else if (const auto* r = std::get_if<engine::NrbfRecordPtr>(&o)) {
    e["type"] = "record";
    e["value"] = records.Record(*r);
  } else {
    e["type"] = "null";
    e["value"] = nullptr;
  }
  return e;
}

int Dump(const std::string& path) {
  std::string text, error;
  if (!ReadAll(path, GameSaveManager::MAX_FILE_BYTES, text, error)) {
    std::cerr << "savetool: " << error << " (no save file the game would read)\n";
    return EXIT_BAD_FILE;
  }
  std::vector<uint8_t> bytes(text.begin(), text.end());
  GameSaveManager::FileCheck check = GameSaveManager::Check(bytes);

  json out{{"file", path}, {"bytes", bytes.size()}};
  switch (check.state) {
    case State::Valid:
      out["state"] = "valid";
      out["message"] = "checksum valid on this device";
      break;
    case State::Empty:
      out["state"] = "empty";
      out["message"] = "empty file: the game opens it as an empty store";
      break;
    case State::Damaged:
      out["state"] = "damaged";
      out["message"] = "damaged: not a save record (" + check.error + ")";
      break;
    case State::ChecksumMismatch:
      out["state"] = "checksum_mismatch";
      out["message"] =
          "checksum does not match this device: the file was changed, or written on another "
          "device or with another salt (these cannot be told apart); the game opens it as an "
          "empty store";
      break;
  }
  if (check.record) {
    out["checksum"] = check.checksum;
    RecordDumper records;
    json values = json::array();
    for (const auto& v : check.record->Values) values.push_back(Entry(v, records));
    out["values"] = std::move(values);
  }
  std::cout << out.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  return check.state == State::Valid || check.state == State::Empty ? 0 : EXIT_BAD_FILE;
}

/// One entry from its JSON form; false with `error` set when it does not fit.
bool ParseEntry(const json& e, GameSaveManager::SaveData& data, std::string& error) {
  if (!e.is_object() || !e.contains("key") || !e["key"].is_string())
    return error = "needs a string \"key\"", false;
  if (!e.contains("type") || !e["type"].is_string())
    return error = "needs a string \"type\"", false;
  const std::string key = e["key"].get<std::string>();
  const std::string type = e["type"].get<std::string>();
  const json value = e.contains("value") ? e["value"] : json();
  if (type == "int") {
    if (!value.is_number_integer() || value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        value.get<int64_t>() > std::numeric_limits<int32_t>::max())
      return error = "\"value\" is not a 32-bit integer", false;
    data.Values.emplace_back(key, static_cast<int32_t>(value.get<int64_t>()));
  } else if (type == "float") {
    if (!value.is_number()) return error = "\"value\" is not a number", false;
    // Rounding it would store infinity, which the game then reads back as a number.
    if (!(std::fabs(value.get<double>()) <= std::numeric_limits<float>::max()))
      return error = "\"value\" does not fit a 32-bit float", false;
    data.Values.emplace_back(key, static_cast<float>(value.get<double>()));
  } else if (type == "string") {
    if (!value.is_string()) return error = "\"value\" is not a string", false;
    data.Values.emplace_back(key, value.get<std::string>());
  } else if (type == "Profile") {
    auto profile = std::make_shared<Profile>();
    std::string why;
    if (!value.is_object()) return error = "\"value\" is not a profile object", false;
    // A field of the wrong type must not leave a default profile behind it, written as valid.
    if (!engine::JsonUtility::FromJsonStrict(value.dump(), *profile, why))
      return error = "\"value\": " + why, false;
    data.Values.emplace_back(key, profile);
  } else if (type == "null") {
    data.Values.emplace_back(key, std::monostate{});
  } else if (type == "record") {
    return error = "records of other classes can be dumped but not written", false;
  } else {
    return error = "unknown type \"" + type + "\" (int, float, string, Profile, null)", false;
  }
  return true;
}

int Write(const std::string& jsonPath, const std::string& outPath) {
  std::string text, error;
  if (!ReadAll(jsonPath, engine::FileService::MAX_DOCUMENT_BYTES, text, error)) {
    std::cerr << "savetool: " << error << "\n";
    return EXIT_BAD_FILE;
  }
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("values") ||
      !doc["values"].is_array()) {
    std::cerr << "savetool: " << jsonPath << ": needs a JSON object with a \"values\" array\n";
    return EXIT_BAD_FILE;
  }
  GameSaveManager::SaveData data;
  const json& values = doc["values"];
  for (size_t i = 0; i < values.size(); ++i) {
    std::string error;
    if (!ParseEntry(values[i], data, error)) {
      std::cerr << "savetool: " << jsonPath << ": values[" << i << "]: " << error << "\n";
      return EXIT_BAD_FILE;
    }
  }
  engine::NrbfResult<std::vector<uint8_t>> bytes = GameSaveManager::Encode(data);
  if (!bytes) {
    std::cerr << "savetool: cannot serialize: " << bytes.error << "\n";
    return EXIT_BAD_FILE;
  }
  engine::FileWriteResult written = engine::FileService::ReplaceWhole(outPath, *bytes.value);
  if (!written) {
    std::cerr << "savetool: " << written.error << "\n";
    return EXIT_BAD_FILE;
  }
  std::cout << "wrote " << outPath << ": " << data.Values.size()
            << " entries, valid on this device\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--data-dir") {
      if (i + 1 >= argc || !*argv[i + 1]) return Usage("--data-dir needs a folder");
      engine::Application::SetPersistentDataPath(argv[++i]);
    } else if (a == "-h" || a == "--help") {
      std::cout << "usage: savetool [--data-dir DIR] dump FILE\n"
                << "       savetool [--data-dir DIR] write JSON_FILE OUT_FILE\n";
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage("unknown option " + a);
    } else {
      args.push_back(std::move(a));
    }
  }
  if (args.empty()) return Usage("no command");
  if (args[0] == "dump") {
    if (args.size() != 2) return Usage("dump takes one FILE");
    return Dump(args[1]);
  }
  if (args[0] == "write") {
    if (args.size() != 3) return Usage("write takes JSON_FILE and OUT_FILE");
    return Write(args[1], args[2]);
  }
  return Usage("unknown command " + args[0]);
}
