#pragma once

#include <cstdint>

namespace engine {

/// Game time is scaled time: time scale 0 stops it, the frame time and physics steps, while
/// frame steps keep running.
class Time {
 public:
  static constexpr float kDefaultFixedDeltaTime = 0.02f;

  /// Game time in seconds (inside a physics step: the time of that step).
  static float time();
  /// Scaled length of the last frame (inside a physics step: the fixed step).
  static float deltaTime();
  static float unscaledDeltaTime();
  static float unscaledTime();
  static float fixedDeltaTime() { return _fixedDeltaTime; }
  static void SetFixedDeltaTime(float s) { _fixedDeltaTime = s; }
  static float timeScale() { return _timeScale; }
  static void SetTimeScale(float s);
  static float timeSinceLevelLoad() { return _time - _levelLoadTime; }
  static uint64_t frameCount() { return _frameCount; }
  /// Physics steps run since start-up.
  static uint64_t fixedStepCount() { return _fixedStepCount; }
  static bool inFixedTimeStep() { return _inFixedStep; }
  /// How far the frame has come from the last physics step toward the next, 0..1 (what is
  /// drawn between two steps is drawn this far between them).
  static float fixedStepFraction();
  /// A long stall counts as at most this much (seconds).
  static float maximumDeltaTime() { return _maximumDeltaTime; }
  static int maxCatchUpSteps() { return _maxCatchUpSteps; }

  // Driven by the frame loop.
  static void Reset();
  /// Starts a frame of `realDeltaSec`; returns how many physics steps to run.
  static int BeginFrame(float realDeltaSec);
  static void BeginFixedStep();
  static void EndFixedStep();
  static void MarkLevelLoaded() { _levelLoadTime = _time; }

 private:
  static inline float _time = 0, _deltaTime = 0, _unscaledDeltaTime = 0, _unscaledTime = 0;
  static inline float _fixedDeltaTime = kDefaultFixedDeltaTime, _timeScale = 1;
  static inline float _fixedTime = 0, _accumulator = 0, _levelLoadTime = 0;
  static inline float _maximumDeltaTime = 1.0f / 3.0f;
  static inline int _maxCatchUpSteps = 8;
  static inline uint64_t _frameCount = 0, _fixedStepCount = 0;
  static inline bool _inFixedStep = false;
};

}  // namespace engine
