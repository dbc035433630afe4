// The main of every unit-test program: the registration lists first (as the game starts), then
// the tests.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/GameRegistration.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string error;
  if (!game::RegisterEngineAndGame(error)) {
    std::fprintf(stderr, "registration failed:\n%s\n", error.c_str());
    return 1;
  }
  return RUN_ALL_TESTS();
}
