/*
 * Keeps the view on one biped, turns it towards an angle that grows by quarter turns, and answers
 * too many turns with a dizzy spell. Rotate feeds both the target angle and the nausea level; the
 * resulting flag decides whether the view eases to its angle or spins, and whether it may shake.
 * Update runs position first, so the offset uses the roll left by the last frame, and shake last,
 * so its roll lands on top of the corrected rotation.
 */
#include "game/camera/GameCamera.h"

#include "engine/core/Lifecycle.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "game/bipeds/Biped.h"
#include "game/input/Controller.h"
#include "game/sandbox/GameSettings.h"

namespace game {

QT_DEFINE_COMPONENT(GameCamera)

namespace {
// The camera that PlaceAtLevelStart places.
engine::Handle<GameCamera> g_placer;
}  // namespace

// A new tuning value has to be added here as well as in Reflect, or copies fall back to its
// default.
GameCamera::GameCamera(const GameCamera& o)
    : Controllable(o),
      _rotationCorrectionRate(o._rotationCorrectionRate),
      _followOffset(o._followOffset),
      _positionCorrectionRate(o._positionCorrectionRate),
      _nauseaThreshold(o._nauseaThreshold),
      _nauseaAdditionPerRotation(o._nauseaAdditionPerRotation),
      _nauseaCoolRate(o._nauseaCoolRate),
      _nauseatedRotationAddition(o._nauseatedRotationAddition),
      _shakeDuration(o._shakeDuration),
      _shakeIntensity(o._shakeIntensity),
      _reducedShakeScale(o._reducedShakeScale),
      _reducedSpinScale(o._reducedSpinScale) {}

void GameCamera::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_rotationCorrectionRate);
  QT_FIELD(_followOffset);
  QT_FIELD(_positionCorrectionRate);
  QT_FIELD(_nauseaThreshold);
  QT_FIELD(_nauseaAdditionPerRotation);
  QT_FIELD(_nauseaCoolRate);
  QT_FIELD(_nauseatedRotationAddition);
  QT_FIELD(_shakeDuration);
  QT_FIELD(_shakeIntensity);
  QT_FIELD(_reducedShakeScale);
  QT_FIELD(_reducedSpinScale);
}

void GameCamera::Awake() {
  _camera = GetComponent<engine::Camera>();
  transform()->SetPosition(_followOffset);
  // The camera that woke last takes the place of an earlier one.
  g_placer = this;
}

void GameCamera::OnDestroy() {
  // An older camera that goes away must not unregister a newer one.
  if (g_placer.Get() == this) g_placer.Reset();
}

void GameCamera::PlaceAtLevelStart(engine::Vector3 worldPosition) {
  if (GameCamera* c = g_placer.Get()) c->PlaceWithOffset(worldPosition);
}

void GameCamera::Update() {
  UpdatePosition();
  UpdateRotation();
  UpdateNausea();
  UpdateShake();
}

void GameCamera::SetAspects(Controllable* player, std::shared_ptr<game::Controller> controller) {
  Controllable::SetAspects(player, std::move(controller));
  SetInputEvents(true);
}

void GameCamera::ConnectInput(game::Controller& controller, engine::Connections& input) {
  input += controller.OnRotate.Add(this, &GameCamera::Rotate);
}

Biped* GameCamera::FollowTarget() const {
  return _followTarget.Get();
}

void GameCamera::SetFollowTarget(Biped* biped) {
  _followTarget = biped;
}

bool GameCamera::HasFollowTarget() const {
  Biped* b = _followTarget.Get();
  return b && !b->Dead();
}

bool GameCamera::SuggestWorldRotationHalt() const {
  return _nauseous || !HasFollowTarget();
}

engine::Vector2 GameCamera::DepthlessPosition() const {
  return transform()->position().xy();
}

void GameCamera::PlaceWithOffset(engine::Vector3 position) {
  transform()->SetPosition(position + _followOffset);
}

engine::Vector2 GameCamera::ScreenToWorldPoint(engine::Vector2 screenPosition) const {
  engine::Camera* cam = _camera.Get();
  if (!cam) return DepthlessPosition();
  // The depth handed over is the follow distance: an offset of z -10 gives 10, which reaches the
  // play plane at z 0 from a camera at z -10.
  return cam->ScreenToWorldPoint({screenPosition.x, screenPosition.y, -_followOffset.z}).xy();
}

float GameCamera::Roll() const {
  return transform()->rotation().RollDegrees();
}

void GameCamera::AddRoll(float degrees) {
  transform()->SetRotation(engine::Quaternion::RollDeg(degrees) * transform()->rotation());
}

void GameCamera::UpdatePosition() {
  Biped* target = _followTarget.Get();
  // A dead biped whose object still exists is still followed: the view stays
  // where it died.
  if (!target) return;
  engine::Transform* t = transform();
  // Follow the ninja where it is drawn, between physics steps, or the view judders against it.
  engine::Vector3 at = target->transform()->position();
  // The target's body is looked for again only when the target or the hierarchy changed.
  if (_followBodyOf != target->GetInstanceID() ||
      _followBodyAt != engine::Lifecycle::hierarchyVersion()) {
    _followBody = target->GetComponent<engine::Rigidbody2D>();
    _followBodyOf = target->GetInstanceID();
    _followBodyAt = engine::Lifecycle::hierarchyVersion();
  }
  if (auto* body = _followBody.Get()) {
    engine::Vector2 drawn = body->drawnPosition();
    at = {drawn.x, drawn.y, at.z};
  }
  // Paused frames are left out, as their zero steps would read as hitches.
  if (engine::Time::deltaTime() > 0.0f) {
    if (_hasDrawnTarget) {
      if (_followSteps.size() == FOLLOW_STEPS_KEPT) _followSteps.erase(_followSteps.begin());
      _followSteps.push_back((at.xy() - _lastDrawnTarget).Magnitude());
    }
    _lastDrawnTarget = at.xy();
    _hasDrawnTarget = true;
  }
  // The offset turns with the view, so the ninja keeps its place on the screen: at a roll of 180
  // degrees (0, 1, -10) becomes (0, -1, -10).
  engine::Vector3 desired = at + t->rotation() * _followOffset;
  // A rate of 5 closes about 8% of the gap in a frame of 1/60 s. The clamp makes frames longer
  // than 0.2 s land on the target instead of passing it.
  float k = engine::Mathf::Clamp01(_positionCorrectionRate * engine::Time::deltaTime());
  t->SetPosition(engine::Vector3::Lerp(t->position(), desired, k));
}

void GameCamera::UpdateRotation() {
  float dt = engine::Time::deltaTime();
  bool reduced = GameSettings::ReducedTurn();
  // A stopped game (a death, the end, a pause) is looked at level: the view comes to rest on
  // its quarter on real time instead of hanging tilted mid-swing or mid-spin.
  bool stopped = engine::Time::timeScale() == 0.0f;
  if (stopped) dt = engine::Time::unscaledDeltaTime();
  // The spin replaces the correction while dizzy: 90 degrees per second the way of the last turn,
  // or 22.5 with the reduced turn and the default scale. The target angle is kept, so the view
  // eases back to it afterwards.
  if (_nauseous && !stopped) {
    // Ends a running shake for good, so it does not resume when the dizziness is over.
    _shakeKillTime = 0.0f;
    float spin = _nauseatedRotationAddition * (reduced ? _reducedSpinScale : 1.0f);
    AddRoll(spin * _recentMoveDirection * dt);
    return;
  }
  engine::Transform* t = transform();
  // With the reduced turn the view snaps to the new quarter instead of swinging round to it.
  float k = reduced ? 1.0f : engine::Mathf::Clamp01(_rotationCorrectionRate * dt);
  t->SetRotation(
      engine::Quaternion::Lerp(t->rotation(), engine::Quaternion::RollDeg(_targetAngle), k));
}

void GameCamera::UpdateNausea() {
  // At rest there is nothing to cool, and leaving here makes recovery happen once, in the frame
  // that reaches zero.
  if (_nauseaLevel == 0.0f) return;
  // Clamped to exactly zero, which the comparison below relies on.
  _nauseaLevel = std::max(0.0f, _nauseaLevel - _nauseaCoolRate * engine::Time::deltaTime());
  if (_nauseaLevel == 0.0f) {
    bool was = _nauseous;
    _nauseous = false;
    if (game::Controller* c = Controller().get()) c->AllowMovement = true;
    if (was) OnRecovered.Invoke();
  }
}

void GameCamera::UpdateShake() {
  // On real time: the shake of a death fades out over the stopped game as it does in play.
  float now = engine::Time::unscaledTime();
  if (_nauseous || now > _shakeKillTime) return;
  // Fades from 1 to 0: with 0.3 s left of 0.6 s the fraction is 0.5, and an intensity of 4 degrees
  // rolls the view by 2. The sign is drawn anew each frame.
  float fraction = _shakeDuration != 0.0f ? (_shakeKillTime - now) / _shakeDuration : 0.0f;
  float sign = engine::Random::Range(0, 2) == 1 ? 1.0f : -1.0f;
  float intensity =
      _shakeIntensity * _shakeScale * (GameSettings::ReducedShake() ? _reducedShakeScale : 1.0f);
  AddRoll(intensity * fraction * sign);
}

void GameCamera::Rotate(float direction) {
  _targetAngle += direction * 90.0f;
  _recentMoveDirection = direction;
  AddNausea();
}

// With the defaults a turn adds 1 and a second cools 1 off, so four turns reach the threshold of 4
// only if no time passes between them; otherwise it takes at least a fifth.
void GameCamera::AddNausea() {
  _nauseaLevel += _nauseaAdditionPerRotation;
  if (_nauseaLevel < _nauseaThreshold) return;
  _nauseous = true;
  if (game::Controller* c = Controller().get()) c->AllowMovement = false;
  OnNauseous.Invoke();
}

void GameCamera::StartShake() {
  StartShake(1.0f);
}

void GameCamera::StartShake(float fraction) {
  // A new shake replaces the running one, in both time and strength; they do not add up.
  _shakeKillTime = engine::Time::unscaledTime() + _shakeDuration;
  _shakeScale = fraction;
}

void GameCamera::StopShake() {
  _shakeKillTime = 0.0f;
}

}  // namespace game
