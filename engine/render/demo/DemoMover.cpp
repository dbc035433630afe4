/*
 * Moves and turns the object from input, then advances the roll, places the camera and answers the
 * puff, sound and fountain buttons. `_rollDeg` chases `_targetRollDeg` and also sets which way the
 * axes move the object.
 */
#include "engine/render/demo/DemoMover.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

QT_DEFINE_COMPONENT(DemoMover)

void DemoMover::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_speed);
  QT_FIELD(_turnDegPerSec);
  QT_FIELD(_cameraLift);
  QT_FIELD(_camera);
  QT_FIELD(_puff);
  QT_FIELD(_fountain);
}

void DemoMover::Update() {
  Transform* t = transform();
  float h = Input::GetAxis("Horizontal"), vert = Input::GetAxis("Vertical");
  // Move in screen directions, whatever the camera's roll.
  Vector3 right = Quaternion::RollDeg(_rollDeg) * Vector3{1, 0, 0};
  Vector3 up = Quaternion::RollDeg(_rollDeg) * Vector3{0, 1, 0};
  t->SetPosition(t->position() + (right * h + up * vert) * (_speed * Time::deltaTime()));
  if (h != 0) {
    Vector3 s = t->localScale();
    // Taking the absolute value first keeps a held key from flipping the scale back every frame;
    // with h at 0 the last facing stays.
    s.x = (h < 0 ? -1.0f : 1.0f) * std::fabs(s.x);
    t->SetLocalScale(s);
  }
  t->SetRotation(Quaternion::RollDeg(_rollDeg));

  // The target is not wrapped at 360, so presses add up and the turn keeps its direction; at 360
  // degrees per second a quarter takes 0.25 s.
  if (Input::GetButtonDown("Rotate")) _targetRollDeg += 90.0f;
  _rollDeg = Mathf::MoveTowards(_rollDeg, _targetRollDeg, _turnDegPerSec * Time::deltaTime());
  if (Camera* cam = _camera.Get()) {
    cam->transform()->SetRotation(Quaternion::RollDeg(_rollDeg));
    Vector3 p = t->position() + up * _cameraLift;
    cam->transform()->SetPosition({p.x, p.y, cam->transform()->position().z});
  }

  if (Input::GetButtonDown("Jump")) {
    if (ParticleSystem* ps = _puff.Get()) {
      ps->transform()->SetPosition(t->position());
      ps->Emit(20);
    }
    if (auto* a = GetComponent<AudioSource>()) {
      // The unsigned product wraps by design, and the upper bits are used because the low ones
      // repeat quickly. The remainder 0 to 799 gives pitches from 0.8 to 1.599.
      _pitchSeed = _pitchSeed * 1103515245u + 12345u;
      a->SetPitch(0.8f + static_cast<float>((_pitchSeed >> 16) % 800) / 1000.0f);
      a->Play();
    }
  }
  if (Input::GetButtonDown("Fire"))
    if (ParticleSystem* ps = _fountain.Get()) ps->SetEmissionEnabled(!ps->emissionEnabled());
}

}  // namespace engine
