/*
 * Keeps one entry per source and turns its events into touches with phases. Down, Move and Up only
 * change the entry; Frame reports it, advances its phase and erases it once the end has been
 * reported. Events of a frame must therefore come before its Frame call.
 */
#include "engine/input/TouchTracker.h"

#include <algorithm>

namespace engine {

// Takes the lowest id not in use: with 0 and 2 taken it gives 1. A released touch keeps its id
// until Frame has reported its end.
int TouchTracker::FreeId() const {
  for (int id = 0;; ++id) {
    bool used = false;
    for (auto& [s, f] : _fingers) used = used || f.fingerId == id;
    if (!used) return id;
  }
}

void TouchTracker::Down(int64_t source, Vector2 position) {
  auto it = _fingers.find(source);
  if (it != _fingers.end() && !it->second.up) {
    it->second.position = position;
    return;
  }
  if (it != _fingers.end()) {
    // Down again before the last release was reported: the release still shows first.
    it->second.position = position;
    return;
  }
  Finger f;
  f.fingerId = FreeId();
  f.position = f.reported = position;
  _fingers[source] = f;
}

void TouchTracker::Move(int64_t source, Vector2 position) {
  auto it = _fingers.find(source);
  if (it != _fingers.end() && !it->second.up) it->second.position = position;
}

void TouchTracker::Up(int64_t source, Vector2 position) {
  auto it = _fingers.find(source);
  if (it == _fingers.end()) return;
  it->second.position = position;
  it->second.up = true;
}

void TouchTracker::CancelAll() {
  for (auto& [s, f] : _fingers) f.up = true;
}

bool TouchTracker::IsDown(int64_t source) const {
  auto it = _fingers.find(source);
  return it != _fingers.end() && !it->second.up;
}

int TouchTracker::CountOthers(int64_t except) const {
  int n = 0;
  for (auto& [s, f] : _fingers)
    if (s != except && !f.up) ++n;
  return n;
}

std::vector<Touch> TouchTracker::Frame() {
  std::vector<Touch> out;
  for (auto it = _fingers.begin(); it != _fingers.end();) {
    Finger& f = it->second;
    Touch t;
    t.fingerId = f.fingerId;
    t.position = f.position;
    t.deltaPosition = f.reportedOnce ? f.position - f.reported : Vector2{};
    // Began is tested before the release, so a tap within one frame gives Began now; its entry
    // stays, and the next call gives Ended and erases it.
    if (!f.reportedOnce)
      t.phase = TouchPhase::Began;
    else if (f.up)
      t.phase = TouchPhase::Ended;
    else
      t.phase = t.deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
    out.push_back(t);
    f.reported = f.position;
    bool remove = f.reportedOnce && f.up;
    f.reportedOnce = true;
    it = remove ? _fingers.erase(it) : std::next(it);
  }
  std::sort(out.begin(), out.end(),
            [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
  return out;
}

}  // namespace engine
