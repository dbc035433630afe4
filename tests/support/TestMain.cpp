// The main of every unit-test program: the registration lists first (as the game starts), then
// the tests, then the engine's end, so that a test which started the window, the audio device
// or a service and ended its run another way still stops them before the program ends.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/runtime/Engine.h"
#include "game/GameRegistration.h"
#include "tests/support/WorldReset.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string error;
  if (!game::RegisterEngineAndGame(error)) {
    std::fprintf(stderr, "registration failed:\n%s\n", error.c_str());
    return 1;
  }
  int rc = RUN_ALL_TESTS();
  // Dropped first, so that nothing a test left in memory is saved on the way out.
  testsupport::DropWorld();
  engine::Engine::instance().Shutdown();
  return rc;
}
