/*
 * Runs named animations of position, rotation, scale and colour on one UI object. Play only marks
 * an animation as running and sets its start time; LateUpdate then steps the list, and Apply turns
 * the elapsed share of the duration into a pose. The animations share the same transform and
 * graphic, so when several run at once, the later one in the list writes last. At the end of a
 * pass come the callback and then the completion action, which may destroy or deactivate the
 * object.
 */
#include "game/ui/UIAnimationSet.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game {

QT_DEFINE_COMPONENT(UIAnimationSet)

void UIAnimationSet::AnimationColor::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(use);
  QT_FIELD(color);
}

void UIAnimationSet::AnimationPosition::RectTransfromUtilityAnchor::Reflect(
    engine::FieldVisitor& v) {
  QT_FIELD(min);
  QT_FIELD(max);
}

void UIAnimationSet::AnimationPosition::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(use);
  QT_FIELD(position);
  QT_FIELD(anchor);
}

void UIAnimationSet::AnimationRotation::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(use);
  QT_FIELD(rotation);
}

void UIAnimationSet::AnimationScale::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(use);
  QT_FIELD(startAtZeroOnDelay);
  QT_FIELD(flipX);
  QT_FIELD(scaleX);
  QT_FIELD(flipY);
  QT_FIELD(scaleY);
  QT_FIELD(flipZ);
  QT_FIELD(scaleZ);
}

void UIAnimationSet::Animation::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(name);
  QT_FIELD(playOnEnable);
  QT_FIELD(loop);
  QT_FIELD(timeScaleIndependent);
  QT_FIELD(startDelay);
  QT_FIELD(duration);
  QT_FIELD(completionAction);
  QT_FIELD(color);
  QT_FIELD(position);
  QT_FIELD(rotation);
  QT_FIELD(Scale);
}

void UIAnimationSet::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("Animations", _animations);
}

void UIAnimationSet::Awake() {
  _rect = engine::RectTransform::Of(transform());
  _graphic = GetComponent<engine::Graphic>();
}

void UIAnimationSet::OnEnable() {
  for (Animation& a : _animations) {
    if (!a.playOnEnable) continue;
    // Stopping the others on each match means that the last entry marked playOnEnable is the one
    // left playing.
    StopAll();
    Play(a.name, true, nullptr);
  }
}

// With duplicate names the first entry wins, so a later one cannot be reached by name.
UIAnimationSet::Animation* UIAnimationSet::Find(const std::string& name) {
  for (Animation& a : _animations)
    if (a.name == name) return &a;
  return nullptr;
}

bool UIAnimationSet::AnyPlaying() const {
  return std::any_of(_animations.begin(), _animations.end(),
                     [](const Animation& a) { return a.playing; });
}

void UIAnimationSet::Play(const std::string& name) {
  Play(name, true, nullptr);
}

// An unknown name is ignored and its callback is never called. With reset false a running
// animation carries on with the callback it already has; with reset true it starts over and the
// new callback replaces the old one.
void UIAnimationSet::Play(const std::string& name, bool reset,
                          std::function<void()> completionCallback) {
  Animation* a = Find(name);
  if (!a) return;
  if (!reset && a->playing) return;
  a->playing = true;
  a->progress = 0.0f;
  a->action = std::move(completionCallback);
  a->startTime = engine::Time::time() + a->startDelay;
}

void UIAnimationSet::Pause(const std::string& name) {
  if (Animation* a = Find(name)) a->playing = false;
}

void UIAnimationSet::PauseAll() {
  for (Animation& a : _animations) a.playing = false;
}

// The object keeps the pose of its last step, and the completion callback is not called.
void UIAnimationSet::Stop(const std::string& name) {
  if (Animation* a = Find(name)) {
    a->playing = false;
    a->progress = 0.0f;
  }
}

void UIAnimationSet::StopAll() {
  for (Animation& a : _animations) {
    a.playing = false;
    a.progress = 0.0f;
  }
}

void UIAnimationSet::LateUpdate() {
  // By index: a completion callback may add animations or stop others.
  for (size_t i = 0; i < _animations.size(); ++i)
    if (!Step(_animations[i])) return;
}

// Returns false when the object was destroyed, deactivated or disabled, which makes LateUpdate
// leave the remaining animations alone for this frame.
bool UIAnimationSet::Step(Animation& a) {
  a.timeScaleIndependent = true;
  // The progress is divided by the duration further down, so a duration of zero must not get past
  // this point.
  if (!a.playing || a.duration == 0.0f) return true;
  if (engine::Time::time() < a.startTime) {
    // A pop-in waiting for its turn would otherwise sit at full size until its delay ends.
    if (a.Scale.use && a.Scale.startAtZeroOnDelay && a.progress == 0.0f) {
      float keep = a.progress;
      // At t = 0 the position stays where it is, but a rotation or colour in use is set to its
      // starting value as well.
      Apply(a, 0.0f);
      a.progress = keep;
    }
    return true;
  }
  // The clamp makes the last step land exactly on the duration, so the equality test below holds.
  // With a duration of 0.5 and progress of 0.48, a frame of 0.03 gives 0.5 and t = 1.
  a.progress = std::min(a.progress + engine::Time::unscaledDeltaTime(), a.duration);
  Apply(a, a.progress / a.duration);
  if (a.progress != a.duration) return true;

  // The callback may start this animation again or stop it; run it on a copy.
  std::function<void()> callback = a.action;
  AnimationCompletionAction completion = a.completionAction;
  // Reset before the callback, so that a Play made inside it is not undone afterwards. A loop goes
  // on from zero without a new delay, because startTime is not moved, and its callback runs after
  // each pass.
  a.progress = 0.0f;
  if (!a.loop) a.playing = false;
  if (callback) callback();
  // Uses the copied action, because a callback that adds animations may move the vector's storage
  // and leave the reference a dangling.
  switch (completion) {
    case AnimationCompletionAction::Destroy:
      Destroy(gameObject());
      return false;
    case AnimationCompletionAction::Deactivate:
      gameObject()->SetActive(false);
      return false;
    case AnimationCompletionAction::None:
      break;
  }
  return isActiveAndEnabled();
}

void UIAnimationSet::Apply(Animation& a, float t) {
  if (a.position.use) {
    if (engine::RectTransform* r = _rect.Get()) {
      // Each step closes the remaining gap by t, so the target is reached exactly at t = 1.
      r->SetAnchorMin(engine::Vector2::Lerp(r->anchorMin(), a.position.anchor.min, t));
      r->SetAnchorMax(engine::Vector2::Lerp(r->anchorMax(), a.position.anchor.max, t));
      engine::Vector2 target{a.position.position.x, a.position.position.y};
      // The start point is the current position, not a stored one. From 0 to a target of 100,
      // steps at t = 0.25, 0.5 and 1 give 25, 62.5 and 100.
      r->SetAnchoredPosition(engine::Vector2::Lerp(r->anchoredPosition(), target, t));
    }
  }
  // Turns from zero to the target whatever the rotation was before: a target of 90 degrees stands
  // at 45 when t = 0.5.
  if (a.rotation.use) transform()->SetRotation(engine::Quaternion::Euler(a.rotation.rotation * t));
  if (a.Scale.use) {
    const AnimationScale& s = a.Scale;
    // The curves are read at the share of the duration, 0 to 1, not at seconds. A flip then
    // negates the result, which mirrors that axis.
    engine::Vector3 scale{s.scaleX.Evaluate(t), s.scaleY.Evaluate(t), s.scaleZ.Evaluate(t)};
    if (s.flipX) scale.x = -scale.x;
    if (s.flipY) scale.y = -scale.y;
    if (s.flipZ) scale.z = -scale.z;
    transform()->SetLocalScale(scale);
  }
  if (a.color.use)
    if (engine::Graphic* g = _graphic.Get()) g->SetColor(a.color.color.Evaluate(t));
}

}  // namespace game
