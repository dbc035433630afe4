#pragma once

#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
  void Reflect(FieldVisitor& v);
};

/// Keyframed float curve evaluated with cubic Hermite segments between keys; constant
/// (clamped) before the first and after the last key; an infinite tangent makes a step.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float v);

  float Evaluate(float t) const;
  const std::vector<Keyframe>& keys() const { return _keys; }
  void AddKey(Keyframe k);
  size_t length() const { return _keys.size(); }

  /// File form: {"keys": [{"time": 0, "value": 1, "inTangent": 0, "outTangent": 0}, ...]}
  void Reflect(FieldVisitor& v);

 private:
  std::vector<Keyframe> _keys;  // kept sorted by time
};

}  // namespace engine
