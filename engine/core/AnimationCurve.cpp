/*
 * Finds the pair of keys around a time and blends their values and slopes with the cubic Hermite
 * basis. The constructor, AddKey and loading through Reflect each leave the keys sorted by time,
 * which the binary searches in AddKey and Evaluate rely on.
 */
#include "engine/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) {
  return a.time < b.time;
}

}  // namespace

void Keyframe::Reflect(FieldVisitor& v) {
  QT_FIELD(time);
  QT_FIELD(value);
  QT_FIELD(inTangent);
  QT_FIELD(outTangent);
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
  // Stable, so keys that share a time keep the order they were given in.
  std::stable_sort(_keys.begin(), _keys.end(), EarlierKey);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times get slope 0 instead of a division by zero.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
  return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

void AnimationCurve::AddKey(Keyframe k) {
  // After any key at the same time, so keys added later win from that time on.
  _keys.insert(std::upper_bound(_keys.begin(), _keys.end(), k, EarlierKey), k);
}

float AnimationCurve::Evaluate(float t) const {
  if (_keys.empty()) return 0.0f;
  if (t <= _keys.front().time) return _keys.front().value;
  auto next = std::upper_bound(_keys.begin(), _keys.end(), t,
                               [](float time, const Keyframe& k) { return time < k.time; });
  if (next == _keys.end()) return _keys.back().value;
  // Here k0.time <= t < k1.time, so dt > 0 even where keys share a time.
  const Keyframe& k0 = *(next - 1);
  const Keyframe& k1 = *next;
  // Must come before the blend, where an infinite tangent would give infinity or NaN.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  float dt = k1.time - k0.time;
  float s = (t - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  // Tangents are per unit of time, so dt scales them to the 0..1 segment. Linear(0, 0, 2, 1) at t
  // = 1 has s = 0.5 and gives 0.125 + 0.5 - 0.125 = 0.5.
  return h00 * k0.value + h10 * k0.outTangent * dt + h01 * k1.value + h11 * k1.inTangent * dt;
}

void AnimationCurve::Reflect(FieldVisitor& v) {
  QT_FIELD_AS("keys", _keys);
  if (v.IsLoading()) std::stable_sort(_keys.begin(), _keys.end(), EarlierKey);
}

}  // namespace engine
