#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Sprite;

/// Named animations of one figure, read from a JSON file (asset kind "frames"):
///   {"sprite": "art/ninja/ninja_classic.png",
///    "states": {"idle": {"frames": ["art/ninja/classic/idle_0.png", ...], "fps": 1.6},
///               "walk": {"frames": [...], "framesPerUnit": 4.2, "fps": 10}}}
/// `sprite` is the still picture the set stands for (what a renderer shows before it is
/// animated); `fps` is frames per second, `framesPerUnit` frames per world unit moved (for
/// steps that should not slide). Every frame is loaded with the set.
class SpriteFrames {
 public:
  static constexpr const char* AssetKind = "frames";

  struct Animation {
    std::vector<std::shared_ptr<Sprite>> frames;
    float fps = 0;
    float framesPerUnit = 0;
  };

  const std::shared_ptr<Sprite>& sprite() const { return _sprite; }
  /// Null when the set has no such state.
  const Animation* Find(const std::string& state) const;
  const std::map<std::string, Animation>& states() const { return _states; }

  /// The frame shown `phase` frames into an animation (wraps; negative phases count back).
  static const std::shared_ptr<Sprite>& FrameAt(const Animation& a, float phase);

  void SetSprite(std::shared_ptr<Sprite> s) { _sprite = std::move(s); }
  void AddState(const std::string& name, Animation a) { _states[name] = std::move(a); }

 private:
  std::shared_ptr<Sprite> _sprite;
  std::map<std::string, Animation> _states;
};

}  // namespace engine
