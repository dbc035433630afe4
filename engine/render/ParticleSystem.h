#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Gradient.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

enum class ParticleSimulationSpace { Local = 0, World = 1 };
enum class ParticleShapeType { Cone = 0, Circle = 1 };

/// A small CPU particle system for puffs, splashes, bubbles and sparks. Steps in the frame step
/// with game time, so pausing the game freezes it. Particles are camera-facing squares of the
/// sprite (solid squares without one), sized in world units.
///
/// Ranges are authored as [min, max]; each particle draws its own value in the range.
/// `startRotation` and `angularVelocity` (degrees, degrees per second) turn a particle's
/// square; `drag` slows particles by that fraction per second (exponentially); `startColors`,
/// when given, colours each particle with one of them at random instead of `startColor`;
/// `unscaledTime` keeps the system running while the game is paused (celebrations over a
/// stopped game).
/// Cone: particles leave from a segment of `radius` across the object's local x axis, heading
/// along local +y spread by up to `angle` degrees. Circle: from a point within `radius`,
/// heading outwards.
class ParticleSystem : public Renderer {
  QT_COMPONENT(ParticleSystem, Renderer)

 public:
  /// The most particles a file may ask for, alive at once or emitted per second or burst.
  static constexpr int MAX_PARTICLES = 100000;

  struct Burst {
    float time = 0;  ///< seconds into each cycle
    int64_t count = 10;
    void Reflect(FieldVisitor& v);
  };
  struct Shape {
    ParticleShapeType type = ParticleShapeType::Cone;
    float angle = 25.0f;  ///< half-angle of the cone, degrees
    float radius = 0.0f;
    void Reflect(FieldVisitor& v);
  };
  struct Particle {
    Vector2 position;  ///< world or local, after the simulation space
    Vector2 velocity;  ///< units per second in the same space
    float age = 0, lifetime = 1, startSize = 1;
    float rotationDeg = 0, spinDegPerSec = 0;
    Color color;
  };

  ParticleSystem();
  ParticleSystem(const ParticleSystem& o);
  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void Update() override;

  /// Starts (or resumes) emitting; a stopped system starts its cycle from 0.
  void Play();
  /// Stops emitting; live particles play out.
  void Stop();
  /// Stops emitting and removes every live particle at once.
  void StopAndClear() {
    Stop();
    Clear();
  }
  /// Removes every live particle (emission carries on when playing).
  void Clear() { _particles.clear(); }
  /// Spawns `count` particles now, playing or not.
  void Emit(int count);
  /// Advances by `dtSec` of game time (Update calls it with the frame time).
  void Simulate(float dtSec);

  bool isPlaying() const { return _playing; }
  bool isEmitting() const { return _playing && _emissionEnabled; }
  /// Playing or still showing particles.
  bool IsAlive() const { return _playing || !_particles.empty(); }
  int particleCount() const { return static_cast<int>(_particles.size()); }
  const std::vector<Particle>& particles() const { return _particles; }
  /// Seconds into the current cycle.
  float time() const { return _time; }

  bool emissionEnabled() const { return _emissionEnabled; }
  void SetEmissionEnabled(bool e) { _emissionEnabled = e; }
  Color startColor() const { return _startColor; }
  void SetStartColor(Color c) { _startColor = c; }
  float rateOverTime() const { return _rateOverTime; }
  void SetRateOverTime(float r) { _rateOverTime = r; }
  float duration() const { return _duration; }
  void SetDuration(float d) { _duration = d; }
  bool looping() const { return _looping; }
  void SetLooping(bool l) { _looping = l; }
  void SetStartLifetime(float mn, float mx) { _startLifetime = {mn, mx}; }
  void SetStartSpeed(float mn, float mx) { _startSpeed = {mn, mx}; }
  void SetStartSize(float mn, float mx) { _startSize = {mn, mx}; }
  void SetGravityModifier(float g) { _gravityModifier = g; }
  void SetSimulationSpace(ParticleSimulationSpace s) { _simulationSpace = s; }
  ParticleSimulationSpace simulationSpace() const { return _simulationSpace; }
  void SetShape(Shape s) { _shape = s; }
  void SetBursts(std::vector<Burst> b) { _bursts = std::move(b); }
  void SetMaxParticles(int n) { _maxParticles = n; }
  void SetSprite(std::shared_ptr<Sprite> s) { _sprite = AssetRef<Sprite>(std::move(s)); }
  void SetSizeOverLifetime(AnimationCurve c) { _sizeOverLifetime = std::move(c); }
  void SetColorOverLifetime(Gradient g) { _colorOverLifetime = std::move(g); }
  void SetStartRotation(float mnDeg, float mxDeg) { _startRotation = {mnDeg, mxDeg}; }
  void SetAngularVelocity(float mnDegPerSec, float mxDegPerSec) {
    _angularVelocity = {mnDegPerSec, mxDegPerSec};
  }
  void SetDrag(float perSec) { _drag = perSec; }
  const std::vector<Color>& startColors() const { return _startColors; }
  void SetStartColors(std::vector<Color> c) { _startColors = std::move(c); }
  bool unscaledTime() const { return _unscaledTime; }
  void SetUnscaledTime(bool u) { _unscaledTime = u; }

  Bounds bounds() const override;
  void Draw(RenderBatch& batch) const override;

  /// Gravity the modifier scales (world units per second squared).
  static constexpr float GRAVITY = -9.81f;

 private:
  float Range(Vector2 r);
  uint32_t NextRandom();
  void SpawnOne();

  float _duration = 5.0f;
  bool _looping = true;
  bool _playOnAwake = true;
  Vector2 _startLifetime{5, 5}, _startSpeed{5, 5}, _startSize{1, 1};
  Color _startColor = Color::white();
  float _gravityModifier = 0.0f;
  bool _emissionEnabled = true;
  float _rateOverTime = 10.0f;
  std::vector<Burst> _bursts;
  Shape _shape;
  ParticleSimulationSpace _simulationSpace = ParticleSimulationSpace::Local;
  AnimationCurve _sizeOverLifetime;
  Gradient _colorOverLifetime;
  AssetRef<Sprite> _sprite;
  int64_t _maxParticles = 1000;
  Vector2 _startRotation{0, 0}, _angularVelocity{0, 0};
  float _drag = 0.0f;
  std::vector<Color> _startColors;
  bool _unscaledTime = false;

  std::vector<Particle> _particles;
  bool _playing = false;
  bool _startedOnce = false;
  float _time = 0, _emitCarry = 0;
  uint32_t _rng;
};

}  // namespace engine

QT_ENUM_NAMES(engine::ParticleSimulationSpace, "Local", "World")
QT_ENUM_NAMES(engine::ParticleShapeType, "Cone", "Circle")
