/*
 * Spawns, moves and draws short-lived square particles. Update passes the frame's time to
 * Simulate, which ages and moves the living particles, removes the expired ones and then, while
 * playing, emits new ones by rate and by bursts through SpawnOne. Stopping ends emission only, so
 * particles in flight finish their lives. Local-space positions stay relative to the owner and are
 * mapped to the world by bounds and Draw; world-space ones are converted once at birth.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderBatch.h"

namespace engine {

namespace {
// Each system draws from its own stream, so effects never disturb the game's shared
// generator and runs stay reproducible.
uint32_t NextSeed() {
  static uint32_t seed = 0x9e3779b9u;
  seed = seed * 1664525u + 1013904223u;
  // A xorshift state of zero never changes, so the lowest bit is forced on.
  return seed | 1u;
}
}  // namespace

QT_DEFINE_COMPONENT(ParticleSystem)

void ParticleSystem::Burst::Reflect(FieldVisitor& v) {
  QT_FIELD(time);
  QT_FIELD_RANGE(count, 0, MAX_PARTICLES);
}

void ParticleSystem::Shape::Reflect(FieldVisitor& v) {
  QT_FIELD(type);
  QT_FIELD(angle);
  QT_FIELD(radius);
}

ParticleSystem::ParticleSystem() : _rng(NextSeed()) {}

// A copy takes the settings but not the living particles, the clock or the playing state, and gets
// a seed of its own. A new setting must be added to this list by hand.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Renderer(o),
      _duration(o._duration),
      _looping(o._looping),
      _playOnAwake(o._playOnAwake),
      _startLifetime(o._startLifetime),
      _startSpeed(o._startSpeed),
      _startSize(o._startSize),
      _startColor(o._startColor),
      _gravityModifier(o._gravityModifier),
      _emissionEnabled(o._emissionEnabled),
      _rateOverTime(o._rateOverTime),
      _bursts(o._bursts),
      _shape(o._shape),
      _simulationSpace(o._simulationSpace),
      _sizeOverLifetime(o._sizeOverLifetime),
      _colorOverLifetime(o._colorOverLifetime),
      _sprite(o._sprite),
      _maxParticles(o._maxParticles),
      _startRotation(o._startRotation),
      _angularVelocity(o._angularVelocity),
      _drag(o._drag),
      _startColors(o._startColors),
      _unscaledTime(o._unscaledTime),
      _rng(NextSeed()) {}

void ParticleSystem::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("duration", _duration);
  QT_FIELD_AS("looping", _looping);
  QT_FIELD_AS("playOnAwake", _playOnAwake);
  QT_FIELD_AS("startLifetime", _startLifetime);
  QT_FIELD_AS("startSpeed", _startSpeed);
  QT_FIELD_AS("startSize", _startSize);
  QT_FIELD_AS("startColor", _startColor);
  QT_FIELD_AS("gravityModifier", _gravityModifier);
  QT_FIELD_AS("emission", _emissionEnabled);
  QT_FIELD_AS_RANGE("rateOverTime", _rateOverTime, 0, MAX_PARTICLES);
  QT_FIELD_AS("bursts", _bursts);
  QT_FIELD_AS("shape", _shape);
  QT_FIELD_AS("simulationSpace", _simulationSpace);
  QT_FIELD_AS("sizeOverLifetime", _sizeOverLifetime);
  QT_FIELD_AS("colorOverLifetime", _colorOverLifetime);
  QT_FIELD_AS("sprite", _sprite);
  QT_FIELD_AS_RANGE("maxParticles", _maxParticles, 0, MAX_PARTICLES);
  QT_FIELD_AS("startRotation", _startRotation);
  QT_FIELD_AS("angularVelocity", _angularVelocity);
  QT_FIELD_AS("drag", _drag);
  QT_FIELD_AS("startColors", _startColors);
  QT_FIELD_AS("unscaledTime", _unscaledTime);
}

void ParticleSystem::OnEnable() {
  Super::OnEnable();
  // _startedOnce keeps a later disable and enable from restarting an effect that has already run
  // or was stopped.
  if (_playOnAwake && !_startedOnce) Play();
}

void ParticleSystem::Play() {
  _startedOnce = true;
  if (_playing) return;
  _playing = true;
  _time = 0;
  _emitCarry = 0;
}

void ParticleSystem::Stop() {
  _playing = false;
}

uint32_t ParticleSystem::NextRandom() {
  // xorshift32
  _rng ^= _rng << 13;
  _rng ^= _rng >> 17;
  _rng ^= _rng << 5;
  return _rng;
}

float ParticleSystem::Range(Vector2 r) {
  // The top 24 bits fit a float exactly, giving u from 0 up to but not including 1; (2, 4) with u
  // = 0.5 gives 3.
  float u = static_cast<float>(NextRandom() >> 8) / static_cast<float>(1u << 24);
  return r.x + (r.y - r.x) * u;
}

void ParticleSystem::SpawnOne() {
  // Returns before any random draw, so a full system leaves its random sequence where it was.
  if (static_cast<int64_t>(_particles.size()) >= _maxParticles) return;
  Particle p;
  Vector2 localPos, localDir;
  if (_shape.type == ParticleShapeType::Circle) {
    float a = Range({0, 2 * Mathf::PI});
    // The square root spreads particles evenly over the area: a quarter of them land within half
    // the radius, which is a quarter of the disc.
    float r = _shape.radius * std::sqrt(Range({0, 1}));
    localDir = {std::cos(a), std::sin(a)};
    localPos = localDir * r;
  } else {
    float a = Range({-_shape.angle, _shape.angle}) * Mathf::Deg2Rad;
    localDir = {-std::sin(a), std::cos(a)};
    localPos = {Range({-_shape.radius, _shape.radius}), 0};
  }
  float speed = Range(_startSpeed);
  if (_simulationSpace == ParticleSimulationSpace::World) {
    Transform* t = transform();
    p.position = t->TransformPoint(localPos).xy();
    p.velocity = t->TransformDirection(localDir).xy().Normalized() * speed;
  } else {
    p.position = localPos;
    p.velocity = localDir * speed;
  }
  // The floor keeps Draw from dividing by zero when it works out the age fraction.
  p.lifetime = std::max(1e-3f, Range(_startLifetime));
  p.startSize = Range(_startSize);
  p.color = _startColor;
  if (!_startColors.empty()) {
    auto i = static_cast<size_t>(Range({0, static_cast<float>(_startColors.size())}));
    // Rounding in Range can yield the upper end itself, so the index is held to the last colour.
    p.color = _startColors[std::min(i, _startColors.size() - 1)];
  }
  p.rotationDeg = Range(_startRotation);
  p.spinDegPerSec = Range(_angularVelocity);
  _particles.push_back(p);
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) SpawnOne();
}

void ParticleSystem::Update() {
  Simulate(_unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  Vector2 gravity{0, GRAVITY * _gravityModifier};
  // Local velocities need gravity in the owner's axes, or a rotated owner would make its particles
  // fall sideways.
  if (_simulationSpace == ParticleSimulationSpace::Local && _gravityModifier != 0)
    gravity = transform()->InverseTransformDirection(gravity).xy();
  // Exponential decay does not depend on the step size: with drag 2, one step of 0.5 or two of
  // 0.25 both keep about 0.37 of the velocity.
  float keep = _drag > 0 ? std::exp(-_drag * dt) : 1.0f;
  for (Particle& p : _particles) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.velocity = p.velocity * keep;
    p.position += p.velocity * dt;
    p.rotationDeg += p.spinDegPerSec * dt;
  }
  std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

  if (!_playing) return;
  float prev = _time;
  _time += dt;
  if (_emissionEnabled) {
    _emitCarry += _rateOverTime * dt;
    // Fractions carry over: a rate of 10 at steps of 0.016 adds 0.16 each, so the first particle
    // appears on the seventh step with 0.12 left.
    int n = static_cast<int>(_emitCarry);
    _emitCarry -= static_cast<float>(n);
    Emit(n);
    // For positive times the window excludes prev and includes _time, so a burst on the border
    // between two steps fires in the earlier one only.
    for (const Burst& b : _bursts) {
      // A burst at 0 fires on the first step of each cycle.
      bool due = b.time <= 0 ? prev == 0 : (prev < b.time && b.time <= _time);
      if (due) Emit(static_cast<int>(b.count));
    }
  }
  if (_time >= _duration) {
    if (_looping && _duration > 0) {
      // The overshoot is kept so cycles do not drift: with a duration of 1, a time of 1.02 becomes
      // 0.02.
      _time = std::fmod(_time, _duration);
      // Bursts of the next cycle that this step already passed.
      if (_emissionEnabled)
        for (const Burst& b : _bursts)
          if (b.time <= _time) Emit(static_cast<int>(b.count));
    } else {
      _playing = false;
      _time = _duration;
    }
  }
}

Bounds ParticleSystem::bounds() const {
  Vector3 pos = transform()->position();
  Bounds out(pos, {0, 0, 0});
  if (_particles.empty()) return out;
  const LocalToWorld2D& m = LocalToWorld2D::Of(*transform());
  bool local = _simulationSpace == ParticleSimulationSpace::Local;
  Vector2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
  float maxSize = 0;
  for (const Particle& p : _particles) {
    Vector2 w = local ? m.Apply(p.position.x, p.position.y) : p.position;
    mn = {std::min(mn.x, w.x), std::min(mn.y, w.y)};
    mx = {std::max(mx.x, w.x), std::max(mx.y, w.y)};
    maxSize = std::max(maxSize, p.startSize);
  }
  // Positions are centres, so the box grows by half the largest start size: centres at 0 and 4
  // with size 1 give -0.5 to 4.5.
  float h = maxSize * 0.5f;
  out.SetMinMax({mn.x - h, mn.y - h, pos.z}, {mx.x + h, mx.y + h, pos.z});
  return out;
}

void ParticleSystem::Draw(RenderBatch& batch) const {
  if (_particles.empty()) return;
  const Texture* tex = _sprite ? _sprite->texture().get() : nullptr;
  Vector2 uv0 = _sprite ? _sprite->uvMin() : Vector2{0, 0};
  Vector2 uv1 = _sprite ? _sprite->uvMax() : Vector2{1, 1};
  const LocalToWorld2D& m = LocalToWorld2D::Of(*transform());
  bool local = _simulationSpace == ParticleSimulationSpace::Local;
  bool sizeCurve = _sizeOverLifetime.length() > 0;
  bool colorCurve =
      !_colorOverLifetime.colorKeys().empty() || !_colorOverLifetime.alphaKeys().empty();
  for (const Particle& p : _particles) {
    float t = p.age / p.lifetime;
    float size = p.startSize * (sizeCurve ? _sizeOverLifetime.Evaluate(t) : 1.0f);
    Color c = colorCurve ? p.color * _colorOverLifetime.Evaluate(t) : p.color;
    if (size <= 0 || c.a <= 0) continue;
    Vector2 w = local ? m.Apply(p.position.x, p.position.y) : p.position;
    float h = size * 0.5f;
    Vector2 q[4] = {{w.x - h, w.y - h}, {w.x + h, w.y - h}, {w.x + h, w.y + h}, {w.x - h, w.y + h}};
    // Only the particle's own angle turns the square; the owner's rotation and scale affect where
    // a local particle's centre lies, not its shape. At 90 degrees the first corner moves from
    // bottom-left to bottom-right.
    if (p.rotationDeg != 0) {
      float a = p.rotationDeg * Mathf::Deg2Rad;
      float cs = std::cos(a) * h, sn = std::sin(a) * h;
      // The square's half-diagonals turned by the particle's angle.
      Vector2 u{cs - sn, sn + cs}, v{cs + sn, sn - cs};
      q[0] = {w.x - u.x, w.y - u.y};
      q[1] = {w.x + v.x, w.y + v.y};
      q[2] = {w.x + u.x, w.y + u.y};
      q[3] = {w.x - v.x, w.y - v.y};
    }
    batch.AddQuad(q, c, uv0, uv1, tex);
  }
}

}  // namespace engine
