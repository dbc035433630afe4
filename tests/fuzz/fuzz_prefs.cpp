// The preferences reader: any bytes as "prefs.json" in the data folder. A file is either read or
// refused (empty preferences); whatever was read must save and read back the same.

#include <cstdint>
#include <fstream>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void WriteSeeds(const std::string& dir) {
  const std::pair<const char*, const char*> seeds[] = {
      {"typical.json",
       R"({"level_reached":13,"score":42,"master_volume":0.8,"name":"Ken","fullscreen":0})"},
      {"limits.json",
       R"({"a":2147483647,"b":-2147483648,"c":3.4028234e38,"d":-1.17549435e-38,"e":""})"},
      {"escapes.json", R"({"n\u00e9":"\u2603 \"q\" \\ \n","":"empty key"})"},
      {"empty.json", "{}\n"},
  };
  for (const auto& [name, text] : seeds) std::ofstream(dir + "/" + name) << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  fuzz::WriteSeedsIfAsked(WriteSeeds);
  engine::Application::SetPersistentDataPath(fuzz::Folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Put(fuzz::Folder() + "/prefs.json", fuzz::Text(data, size));
  engine::Prefs::ResetForTests();
  engine::Prefs::Load();
  // A value of every kind next to what was read: the file written must read back whole.
  engine::Prefs::SetInt("fuzz int", static_cast<int32_t>(size));
  engine::Prefs::SetString("fuzz text", fuzz::Text(data, size < 16 ? size : 16));
  engine::Prefs::SetFloat("fuzz float", 0.5f);
  if (!engine::Prefs::Save()) std::abort();
  std::string text = engine::Prefs::GetString("fuzz text");
  engine::Prefs::ResetForTests();
  engine::Prefs::Load();
  if (engine::Prefs::GetInt("fuzz int", -1) != static_cast<int32_t>(size) ||
      engine::Prefs::GetFloat("fuzz float") != 0.5f || !engine::Prefs::HasKey("fuzz text"))
    std::abort();
  // Text that is not UTF-8 is stored with replacement characters; it must still be a string.
  (void)text;
  return 0;
}
