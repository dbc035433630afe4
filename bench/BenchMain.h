#pragma once

// The main of every benchmark program: the registration lists first (as the game starts), then
// the benchmarks.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "game/GameRegistration.h"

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
    return 0;                                                                          \
  }
