#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// The program's command line. Every test and tool relies on these names.
struct Options {
  bool headless = false;
  bool noRender = false;
  int frames = -1;          ///< run this many frames, then exit 0; -1 runs until quit
  float fixedDtSec = 0.0f;  ///< fixed frame time; 0 means real time (1/60 when headless)
  std::string dataDir;
  std::string scene;  ///< empty: the first scene of the build list
  int level = 0;      ///< 1..100 starts that level; 0 none
  bool freeMode = false;
  std::string replayFile;
  std::vector<std::pair<int, std::string>> screenshots;  ///< frame, path
  bool dumpChain = false;
  int chambers = -1;     ///< with --dump-chain in free mode: stream until this many
  std::string seedJson;  ///< generator state JSON for free mode
  std::string logFile;   ///< empty: the data folder's quarterturn.log
  bool verbose = false;  ///< echo every log line to standard error, not only warnings
  std::string reportFile;
  bool rngSeedSet = false;
  int32_t rngSeed = 0;  ///< seed of the shared generator (--rng-seed)
  bool fullscreen = false;
  /// Where the leaderboard lives: "" (the preference "backend", else embedded), "embedded" or
  /// a server's http:// or https:// address.
  std::string backendUrl;
  std::string backendCaFile;  ///< certificates to trust for an https back-end
  /// Every back-end answer arrives on the frame after its request, however long the network
  /// takes (the frame waits): replays then play the same on every machine.
  bool backendLockstep = false;
  int width = 1280, height = 720;
  /// The bot plays: it searches for a run by simulation and plays it through the replay input.
  bool autoplay = false;
  /// The bot's search process, started by --autoplay (not for people): "whole" searches the
  /// whole run before handing it over, "stream" hands over each part once it is certain.
  std::string autoplayPlanner;
  int autoplayJobs = 0;      ///< simulations at once; 0: as many cores as there are, up to 6
  int autoplayMinutes = 30;  ///< the search gives up after this long
  std::string recordFile;    ///< write the run's input as a replay here at exit

  /// Parses argv; on a bad option returns false with a one-line message in `error`.
  /// `--help` / `--version` set the flags below.
  bool Parse(int argc, char** argv, std::string& error);
  bool help = false;
  bool version = false;
  static std::string Usage();

  /// The options of the running program (set by main).
  static Options& current();
};

}  // namespace engine
