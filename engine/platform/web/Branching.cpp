/*
 * Answers each branching call with a fixed refusal: opening the hub and forking fail with a
 * message, and the queries report no messages, no branches and a branch id of -1.
 */
#include "engine/platform/Branching.h"

#include <cstdlib>

// A browser runs one program in one page: nothing branches there.

namespace engine {

bool Branching::Supported() {
  return false;
}

void Branching::EndWithParent() {}

bool Branching::OpenHub(std::string& error) {
  error = "a browser cannot branch the program";
  return false;
}

void Branching::CloseHub() {}

// Returns at once with an empty list, whatever the argument.
std::vector<Branching::Message> Branching::Receive(int) {
  return {};
}

bool Branching::Send(int, const std::string&) {
  return false;
}

int Branching::connectedBranches() {
  return 0;
}

Branching::ForkResult Branching::Fork(int, std::string& error) {
  error = "a browser cannot branch the program";
  return ForkResult::Failed;
}

bool Branching::InBranch() {
  return false;
}

int Branching::branchId() {
  return -1;
}

bool Branching::Report(const std::string&) {
  return false;
}

bool Branching::Listen(std::string&) {
  return false;
}

// Does not return: abort ends the whole program without running static destructors.
void Branching::End() {
  std::abort();
}

}  // namespace engine
