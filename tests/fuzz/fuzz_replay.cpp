// The replay reader: any bytes as a --replay file. A replay is either refused with an AssetError
// or read and then stepped through its frames like a run would.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/AssetDatabase.h"
#include "engine/input/Replay.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

/// The replays of the scenario tests, each as a file of its own.
void WriteSeeds(const std::string& dir) {
  fuzz::ForEachFile(std::string(QT_ASSETS_DIR) + "/../tests/scenarios", ".json",
                    [&](const std::string& name, const std::string& path) {
                      std::ifstream in(path);
                      nlohmann::json sc = nlohmann::json::parse(in, nullptr, false);
                      if (!sc.is_object()) return;
                      int n = 0;
                      auto write = [&](const nlohmann::json& run) {
                        if (run.is_object() && run.contains("replay"))
                          std::ofstream(dir + "/" + name.substr(0, name.size() - 5) + "_" +
                                        std::to_string(n++) + ".json")
                              << run["replay"].dump();
                      };
                      write(sc);
                      if (sc.contains("runs") && sc["runs"].is_array())
                        for (const auto& run : sc["runs"]) write(run);
                    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  fuzz::WriteSeedsIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Replay replay;
  try {
    replay = engine::Replay::Parse(fuzz::Text(data, size), "fuzz.json");
  } catch (const engine::AssetError&) {
    return 0;
  }
  // Step at every frame an event falls on (a few hundred at most), in order, as a run would.
  std::vector<int64_t> frames;
  for (const auto& e : replay.events()) frames.push_back(e.frame);
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  if (frames.size() > 300) frames.resize(300);
  for (int64_t f : frames) {
    engine::Input::FrameState s = replay.Step(static_cast<uint64_t>(f), 800, 480);
    for (const auto& t : s.touches)
      if (!(t.position.x >= 0 && t.position.x <= 800 && t.position.y >= 0 && t.position.y <= 480))
        std::abort();
  }
  return 0;
}
