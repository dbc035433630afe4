/*
 * Declares a gradient whose colour and alpha keys are separate lists, so each can have its own
 * number of keys and its own times. The lists can be read but not edited from outside, which keeps
 * the order set on construction and loading.
 */
#pragma once

#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

struct GradientColorKey {
  Color color;
  float time = 0;
  void Reflect(FieldVisitor& v);
};
struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
  void Reflect(FieldVisitor& v);
};

/// Colour gradient over 0..1: colour and alpha keys blended linearly (or held with Fixed).
class Gradient {
 public:
  enum class Mode { Blend = 0, Fixed = 1 };
  Gradient() = default;
  Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas,
           Mode mode = Mode::Blend);
  Color Evaluate(float t) const;
  const std::vector<GradientColorKey>& colorKeys() const { return _colorKeys; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return _alphaKeys; }
  void Reflect(FieldVisitor& v);

 private:
  // Sorted by time and at most eight long, as is the alpha list; either may be empty.
  std::vector<GradientColorKey> _colorKeys;
  std::vector<GradientAlphaKey> _alphaKeys;
  Mode _mode = Mode::Blend;
};

}  // namespace engine
