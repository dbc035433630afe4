// The chamber source compiler: any bytes as a chamber source. A source is either refused with a
// line-numbered error or parsed, checked and compiled; what it compiles to must be JSON.

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/generation/ChamberSource.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

/// The shipped chamber sources.
void WriteSeeds(const std::string& dir) {
  fuzz::ForEachFile(std::string(QT_ASSETS_DIR) + "/chambers/src", ".txt",
                    [&](const std::string& name, const std::string& path) {
                      std::ofstream(dir + "/" + name) << std::ifstream(path).rdbuf();
                    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  fuzz::WriteSeedsIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  game::ChamberSource chamber;
  std::string error;
  if (!chamber.Parse(fuzz::Text(data, size), "fuzz", error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  chamber.Check();
  std::string json;
  // Templates named by "place:" lines come from the real assets folder.
  if (!chamber.ToTemplateJson(QT_ASSETS_DIR, json, error)) return 0;
  if (nlohmann::json::parse(json, nullptr, false).is_discarded()) std::abort();
  return 0;
}
