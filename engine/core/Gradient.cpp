/*
 * Evaluates a colour gradient from two independent key lists, one for colour and one for alpha.
 * Construction and loading both pass the lists through Normalise, which gives Sample the sorted
 * order its searches depend on. Evaluate then samples each list that has keys and joins the
 * results into one colour.
 */
#include "engine/core/Gradient.h"

#include <algorithm>

#include "engine/core/Log.h"

QT_ENUM_NAMES(engine::Gradient::Mode, "Blend", "Fixed")

namespace engine {

namespace {

constexpr size_t MAX_KEYS = 8;

// The sort is stable, so keys with equal times keep their given order. Sorting comes before the
// cut, so the latest keys are the ones dropped.
template <class Key>
void Normalise(std::vector<Key>& keys, const char* what) {
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Key& a, const Key& b) { return a.time < b.time; });
  if (keys.size() > MAX_KEYS) {
    Log::Warning("gradient", std::to_string(keys.size()) + " " + what +
                                 " keys; keeping the first " + std::to_string(MAX_KEYS));
    keys.resize(MAX_KEYS);
  }
}

// `get` reads a key's value (a colour or an alpha) from a list sorted by time.
template <class Key, class Get>
auto Sample(const std::vector<Key>& keys, float t, Gradient::Mode mode, Get get) {
  auto later = [](float time, const Key& k) { return time < k.time; };
  if (mode == Gradient::Mode::Fixed) {
    // Fixed takes the first key at or after t: with keys at 0.25 and 0.75, t = 0.5 gives the
    // second. Past the last key, the last one holds.
    auto it = std::find_if(keys.begin(), keys.end(), [t](const Key& k) { return k.time >= t; });
    return get(it == keys.end() ? keys.back() : *it);
  }
  if (t <= keys.front().time) return get(keys.front());
  auto next = std::upper_bound(keys.begin(), keys.end(), t, later);
  if (next == keys.end()) return get(keys.back());
  // upper_bound finds the first key strictly after t, so k0.time <= t < k1.time and the division
  // below cannot be by zero. With keys at 0.2 and 0.6, t = 0.3 gives f = 0.25.
  const Key& k0 = *(next - 1);
  const Key& k1 = *next;
  float f = (t - k0.time) / (k1.time - k0.time);
  return get(k0) + (get(k1) - get(k0)) * f;
}

struct Rgb {
  float r, g, b;
  Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
  Rgb operator-(Rgb o) const { return {r - o.r, g - o.g, b - o.b}; }
  Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
};

}  // namespace

void GradientColorKey::Reflect(FieldVisitor& v) {
  QT_FIELD(color);
  QT_FIELD(time);
}

void GradientAlphaKey::Reflect(FieldVisitor& v) {
  QT_FIELD(alpha);
  QT_FIELD(time);
}

Gradient::Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas,
                   Mode mode)
    : _colorKeys(std::move(colors)), _alphaKeys(std::move(alphas)), _mode(mode) {
  Normalise(_colorKeys, "colour");
  Normalise(_alphaKeys, "alpha");
}

Color Gradient::Evaluate(float t) const {
  // A list without keys leaves white or full alpha, since Sample needs at least one key.
  Rgb rgb{1, 1, 1};
  if (!_colorKeys.empty())
    rgb = Sample(_colorKeys, t, _mode, [](const GradientColorKey& k) {
      return Rgb{k.color.r, k.color.g, k.color.b};
    });
  float alpha = 1;
  if (!_alphaKeys.empty())
    alpha = Sample(_alphaKeys, t, _mode, [](const GradientAlphaKey& k) { return k.alpha; });
  return {rgb.r, rgb.g, rgb.b, alpha};
}

void Gradient::Reflect(FieldVisitor& v) {
  QT_FIELD_AS("colorKeys", _colorKeys);
  QT_FIELD_AS("alphaKeys", _alphaKeys);
  QT_FIELD_AS("mode", _mode);
  // Loaded keys bypass the constructor, so they are sorted and cut here.
  if (v.IsLoading()) {
    Normalise(_colorKeys, "colour");
    Normalise(_alphaKeys, "alpha");
  }
}

}  // namespace engine
