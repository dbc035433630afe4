#pragma once

// The main of every benchmark program: the registration lists first (as the game starts), then
// the benchmarks, then the engine's end: a benchmark that ended its run by dropping the scenes
// still has the window, the audio device and the services running. What a benchmark left in
// memory is dropped first, so nothing of it is saved on the way out.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/runtime/Engine.h"
#include "game/GameRegistration.h"
#include "game/GameState.h"

#define QT_BENCHMARK_MAIN()                                                            \
  int main(int argc, char** argv) {                                                    \
    std::string qtRegistrationError;                                                   \
    if (!game::RegisterEngineAndGame(qtRegistrationError)) {                           \
      std::fprintf(stderr, "registration failed:\n%s\n", qtRegistrationError.c_str()); \
      return 1;                                                                        \
    }                                                                                  \
    ::benchmark::Initialize(&argc, argv);                                              \
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;                \
    ::benchmark::RunSpecifiedBenchmarks();                                             \
    ::benchmark::Shutdown();                                                           \
    game::GameState::Reset();                                                          \
    engine::Engine::instance().Shutdown();                                             \
    return 0;                                                                          \
  }
