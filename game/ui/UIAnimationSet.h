#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Gradient.h"

namespace engine {
class Graphic;
class RectTransform;
}  // namespace engine

namespace game {

/// Named, authored animations of one UI element: its anchors and anchored position, rotation,
/// scale along curves and colour along a gradient. Started, paused and stopped by name from UI
/// actions, or by themselves when the element is shown. They advance on unscaled time, so menus
/// keep moving while the game is paused; only the start delay waits on game time.
class UIAnimationSet : public engine::Component {
  QT_COMPONENT(UIAnimationSet, engine::Component)

 public:
  enum class AnimationCompletionAction { None = 0, Deactivate = 1, Destroy = 2 };

  struct AnimationColor {
    bool use = false;
    engine::Gradient color;
    void Reflect(engine::FieldVisitor& v);
  };

  struct AnimationPosition {
    struct RectTransfromUtilityAnchor {
      engine::Vector2 min;
      engine::Vector2 max;
      void Reflect(engine::FieldVisitor& v);
    };
    bool use = false;
    /// x and y: the target anchored position; z is ignored.
    engine::Vector3 position;
    RectTransfromUtilityAnchor anchor;
    void Reflect(engine::FieldVisitor& v);
  };

  struct AnimationRotation {
    bool use = false;
    /// Target Euler angles in degrees, reached from zero.
    engine::Vector3 rotation;
    void Reflect(engine::FieldVisitor& v);
  };

  struct AnimationScale {
    bool use = false;
    /// While the start delay runs, hold the element at the curves' first value.
    bool startAtZeroOnDelay = false;
    bool flipX = false;
    engine::AnimationCurve scaleX;
    bool flipY = false;
    engine::AnimationCurve scaleY;
    bool flipZ = false;
    engine::AnimationCurve scaleZ;
    void Reflect(engine::FieldVisitor& v);
  };

  struct Animation {
    bool playing = false;
    std::string name;
    bool playOnEnable = false;
    bool loop = false;
    bool timeScaleIndependent = true;
    float startDelay = 0.0f;  ///< seconds of game time between Play and the first step
    float startTime = 0.0f;   ///< game time at which stepping begins
    float duration = 0.0f;    ///< seconds; 0 never steps
    float progress = 0.0f;    ///< seconds run so far, 0 .. duration
    std::function<void()> action;
    AnimationCompletionAction completionAction = AnimationCompletionAction::None;
    AnimationColor color;
    AnimationPosition position;
    AnimationRotation rotation;
    AnimationScale Scale;
    void Reflect(engine::FieldVisitor& v);
  };

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  /// Steps after every other frame step, so an animation started this frame shows at once.
  void LateUpdate() override;

  /// Play with reset and no completion callback (the form UI actions call).
  void Play(const std::string& name);
  /// With `reset` false a running animation runs on untouched.
  void Play(const std::string& name, bool reset, std::function<void()> completionCallback);
  /// Stops running; progress and look stay, and the next Play starts from the beginning.
  void Pause(const std::string& name);
  void PauseAll();
  /// Stops running with progress 0; the element keeps its current look.
  void Stop(const std::string& name);
  void StopAll();

  std::vector<Animation>& Animations() { return _animations; }
  /// The first animation with this exact name, or null.
  Animation* Find(const std::string& name);
  /// Some animation is running (or waiting for its start delay).
  bool AnyPlaying() const;

 private:
  /// Applies one step; false when the step left the element inactive or destroyed.
  bool Step(Animation& a);
  void Apply(Animation& a, float t);

  std::vector<Animation> _animations;
  engine::Handle<engine::RectTransform> _rect;
  engine::Handle<engine::Graphic> _graphic;
};

}  // namespace game

QT_ENUM_NAMES(game::UIAnimationSet::AnimationCompletionAction, "None", "Deactivate", "Destroy")
