/*
 * Turns the parsed start-up options into either a seed for free mode or a text dump of the chain.
 * The seed is parsed first, so a malformed one stops the program even when no dump was asked for.
 * A dump prints one JSON line to stdout as each entry is spawned, and errors go to stderr so that
 * they never mix with the JSON.
 */
#include "game/generation/ChainDump.h"

#include <cstdio>
#include <string>

#include "engine/runtime/Options.h"
#include "game/generation/ChainLayout.h"
#include "game/generation/LevelContext.h"
#include "game/generation/RandomGen.h"

namespace game {

namespace {

int DumpChain(const engine::Options& o) {
  ChainLayout::Settings s;
  s.level = o.level;
  s.seedJson = o.seedJson;
  s.chambers = o.chambers;
  std::string error;
  bool ok = ChainLayout::Run(
      s,
      [](const ChainLayout::Entry& e) {
        std::fputs(ChainLayout::ToJsonLine(e).c_str(), stdout);
        std::fputc('\n', stdout);
      },
      error);
  std::fflush(stdout);
  if (!ok) {
    std::fprintf(stderr, "quarterturn: --dump-chain: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int ChainDump::StartUp(const engine::Options& o) {
  if (!o.seedJson.empty()) {
    RandomGen::State state;
    std::string error;
    if (!RandomGen::ParseState(o.seedJson, state, error)) {
      std::fprintf(stderr,
                   "quarterturn: bad value for --seed: %s (a generator state "
                   "{\"s0\":..,\"s1\":..,\"s2\":..,\"s3\":..} of 32-bit integers)\n",
                   error.c_str());
      return 2;
    }
  }
  if (o.dumpChain) {
    // Level 0 is free mode. A seed given with level 5, say, is refused here, because the layout
    // clears the seed for a level.
    if (o.level != 0 && !o.seedJson.empty()) {
      std::fprintf(stderr, "quarterturn: --seed applies to free mode only\n");
      return 2;
    }
    return DumpChain(o);
  }
  // The JSON text itself is handed on, not the parsed state; an empty seed overwrites the stored
  // one too.
  LevelContext::freeModeState = o.seedJson;
  return -1;
}

}  // namespace game
