/*
 * Finds an animation by its state name and turns a running frame count into one of its sprites.
 */
#include "engine/render/SpriteFrames.h"

#include <cmath>

namespace engine {

const SpriteFrames::Animation* SpriteFrames::Find(const std::string& state) const {
  auto it = _states.find(state);
  return it == _states.end() ? nullptr : &it->second;
}

const std::shared_ptr<Sprite>& SpriteFrames::FrameAt(const Animation& a, float phase) {
  static const std::shared_ptr<Sprite> none;
  if (a.frames.empty()) return none;
  auto n = static_cast<long long>(a.frames.size());
  long long i = std::isfinite(phase) ? static_cast<long long>(std::floor(phase)) : 0;
  // The remainder keeps the sign of `i`: with 4 frames, phase -0.5 floors to -1 and ends as frame
  // 3.
  i %= n;
  if (i < 0) i += n;
  return a.frames[static_cast<size_t>(i)];
}

}  // namespace engine
