/*
 * Refuses to start any program: Start fails with a message, and the other calls return at once
 * with nothing, or -1 from Wait.
 */
#include "engine/platform/ChildProgram.h"

// A page cannot start programs.

namespace engine {

ChildProgram::~ChildProgram() = default;

bool ChildProgram::Start(const std::vector<std::string>&, std::string& error) {
  error = "a browser cannot start another program";
  return false;
}

std::vector<std::string> ChildProgram::ReadLines(int) {
  return {};
}

int ChildProgram::Wait() {
  return -1;
}

void ChildProgram::Stop() {}

std::string ChildProgram::SelfPath() {
  return {};
}

}  // namespace engine
