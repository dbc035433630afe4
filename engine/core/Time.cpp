/*
 * Turns the real length of each frame into scaled game time and a number of fixed steps to run.
 * BeginFrame advances the clocks and returns that number; the caller brackets each step with
 * BeginFixedStep and EndFixedStep, between which time() and deltaTime() answer for the step
 * instead of the frame. The state is static, so there is one clock for the whole program.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

float Time::time() {
  return _inFixedStep ? _fixedTime : _time;
}
float Time::deltaTime() {
  return _inFixedStep ? _fixedDeltaTime * (_timeScale > 0 ? 1.0f : 0.0f) : _deltaTime;
}
float Time::unscaledDeltaTime() {
  return _unscaledDeltaTime;
}
float Time::unscaledTime() {
  return _unscaledTime;
}

void Time::SetTimeScale(float s) {
  _timeScale = s < 0 ? 0 : s;
}

void Time::Reset() {
  _time = _deltaTime = _unscaledDeltaTime = _unscaledTime = 0;
  _fixedDeltaTime = kDefaultFixedDeltaTime;
  _timeScale = 1;
  _fixedTime = _accumulator = _levelLoadTime = 0;
  _frameCount = _fixedStepCount = 0;
  _inFixedStep = false;
}

float Time::fixedStepFraction() {
  if (_fixedDeltaTime <= 0) return 1.0f;
  float f = _accumulator / _fixedDeltaTime;
  return f < 0 ? 0.0f : (f > 1 ? 1.0f : f);
}

int Time::BeginFrame(float realDeltaSec) {
  _unscaledDeltaTime = std::clamp(realDeltaSec, 0.0f, _maximumDeltaTime);
  ++_frameCount;
  _unscaledTime += _unscaledDeltaTime;
  _deltaTime = _unscaledDeltaTime * _timeScale;
  _time += _deltaTime;
  _accumulator += _deltaTime;
  int steps = 0;
  // A tiny tolerance keeps a frame of exactly one fixed step from missing it to rounding.
  while (_accumulator + 1e-6f >= _fixedDeltaTime && steps < _maxCatchUpSteps) {
    _accumulator -= _fixedDeltaTime;
    ++steps;
  }
  // A frame of 1/3 s at 0.02 s steps is worth 16 steps but gets 8; the backlog is dropped here so
  // that it does not burden later frames.
  if (steps == _maxCatchUpSteps && _accumulator >= _fixedDeltaTime) _accumulator = 0;
  if (_accumulator < 0) _accumulator = 0;
  return steps;
}

void Time::BeginFixedStep() {
  _inFixedStep = true;
  _fixedTime += _fixedDeltaTime;
  ++_fixedStepCount;
}

void Time::EndFixedStep() {
  _inFixedStep = false;
}

}  // namespace engine
