/*
 * Drives one biped: turns input into velocity along its own right and up axes, decides whether it
 * stands on something, and carries it through spawning, death and respawn. _unappliedVelocity is
 * the shared state: Move, the vertical update and the grounding test rewrite parts of it through
 * SetRelativeVelocity, which also hands it to the rigidbody. Grounding is tested in FixedUpdate
 * from the collected contacts, vertical speed advances in Update, and LateUpdate adds a pull
 * toward the group to the body alone. Initialize has to cache the components first, since the
 * later steps read those handles.
 */
#include "game/bipeds/Biped.h"

#include <cmath>
#include <vector>

#include "engine/core/Lifecycle.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/bipeds/BipedOwner.h"
#include "game/bipeds/CollisionList.h"
#include "game/bipeds/Submergable.h"
#include "game/bipeds/Surface.h"
#include "game/input/Controller.h"
#include "game/persistence/BipedDesign.h"
#include "game/persistence/InvestmentManager.h"
#include "game/sandbox/Globals.h"

namespace game {

QT_DEFINE_COMPONENT(Biped)

using engine::Vector2;
using engine::Vector3;

// Copies the tuning values, the name, the effect and the two resume settings. Members left out,
// such as the cached components, the velocities and the death flags, start at their defaults, so a
// copy of a dead biped is not dead. A new authored field must be added both here and in Reflect.
Biped::Biped(const Biped& other)
    : Controllable(other),
      isWaitingMenuResume(other.isWaitingMenuResume),
      respawnDuration(other.respawnDuration),
      _normousScale(other._normousScale),
      _nitroMovementSpeedAddition(other._nitroMovementSpeedAddition),
      _maxGroundAngle(other._maxGroundAngle),
      _movementSpeed(other._movementSpeed),
      _airborneMovementSpeed(other._airborneMovementSpeed),
      _defaultMovementScale(other._defaultMovementScale),
      _submergedMovementScale(other._submergedMovementScale),
      _spawnUpwardVelocity(other._spawnUpwardVelocity),
      _gravity(other._gravity),
      _jumpForceRange(other._jumpForceRange),
      _name(other._name),
      _effect(other._effect) {}

void Biped::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_normousScale);
  QT_FIELD(_nitroMovementSpeedAddition);
  QT_FIELD(_maxGroundAngle);
  QT_FIELD(_movementSpeed);
  QT_FIELD(_airborneMovementSpeed);
  QT_FIELD(_defaultMovementScale);
  QT_FIELD(_submergedMovementScale);
  QT_FIELD(_spawnUpwardVelocity);
  QT_FIELD(_gravity);
  QT_FIELD(_jumpForceRange);
  QT_FIELD(_effect);
  QT_FIELD(isWaitingMenuResume);
  QT_FIELD(respawnDuration);
}

// ---- Engine steps ---------------------------------------------------------------------------

void Biped::Awake() {
  Initialize();
}

void Biped::Initialize() {
  gameObject()->SetLayer(Globals::BIPED_LAYER);
  _collisionList = GetComponent<CollisionList>();
  _submergable = GetComponent<Submergable>();
  _rigidbody = GetComponent<engine::Rigidbody2D>();
  _boxCollider = GetComponent<engine::BoxCollider2D>();
  _spriteRenderer = GetComponent<engine::SpriteRenderer>();
  if (engine::SpriteRenderer* r = _spriteRenderer.Get()) r->WatchVisibility();
}

void Biped::OnEnable() {
  RunSpawnEffects();
}

// Picks the effect by _dead, so Die has to set that flag before it switches the object off.
void Biped::OnDisable() {
  // Tearing the scene down (or destroying the biped) is not a despawn: no effect then.
  if (IsDestroyRequested() || gameObject()->IsDestroyRequested()) return;
  // A death for good stops the game right after: its effect plays out over the stopped game.
  if (_dead)
    CreateUnscaledEffect(_effect.Get(), transform()->position());
  else
    CreateEffect(_effect.Get(), transform()->position());
}

void Biped::FixedUpdate() {
  UpdateGrounding();
}

void Biped::Update() {
  UpdateVerticalVelocity();
  checkRespawnDuration();
}

void Biped::LateUpdate() {
  UpdateGroupingVelocity();
}

// ---- Controllable ---------------------------------------------------------------------------

void Biped::SetAspects(Controllable* player, std::shared_ptr<game::Controller> controller) {
  Controllable::SetAspects(player, std::move(controller));
  SetInputEvents(true);
}

void Biped::ConnectInput(game::Controller& controller, engine::Connections& input) {
  input += controller.OnMove.Add(this, &Biped::Move);
  input += controller.OnJump.Add(this, &Biped::Jump);
  input += controller.OnRotate.Add(this, &Biped::Rotate);
}

// ---- Locomotion -----------------------------------------------------------------------------

float Biped::CurrentMovementSpeed() const {
  return (_grounded ? _movementSpeed : _airborneMovementSpeed) +
         (_useNitroSpeed ? _nitroMovementSpeedAddition : 0.0f);
}

float Biped::CurrentMovementScale() const {
  return Submerged() ? _submergedMovementScale : _defaultMovementScale;
}

bool Biped::Submerged() const {
  Submergable* s = _submergable.Get();
  return s && s->Submerged();
}

bool Biped::RendererVisible() const {
  engine::SpriteRenderer* r = _spriteRenderer.Get();
  return r && r->isVisible();
}

// Projects the stored world velocity onto the biped's own axes: with up pointing along world (-1,
// 0), a velocity of (-3, 0) reads as 3 upward. It reads _unappliedVelocity rather than the body,
// so the grouping boost does not show up here.
Vector2 Biped::RelativeVelocity() const {
  const engine::Transform* t = transform();
  Vector2 right = t->right().xy(), up = t->up().xy();
  return {Vector2::Dot(right, _unappliedVelocity), Vector2::Dot(up, _unappliedVelocity)};
}

// The inverse of RelativeVelocity. The stored velocity and the body's are set together, and this
// replaces whatever velocity the body had, including a grouping boost.
void Biped::SetRelativeVelocity(Vector2 relative) {
  Vector3 world = transform()->rotation() * Vector3(relative.x, relative.y, 0.0f);
  _unappliedVelocity = world.xy();
  if (engine::Rigidbody2D* rb = _rigidbody.Get()) rb->SetVelocity(_unappliedVelocity);
}

void Biped::Move(float direction) {
  if (direction != 0.0f) {
    engine::Transform* t = transform();
    Vector3 s = t->localScale();
    // Only the sign of x changes, so an enlarged biped keeps its size when it turns. A direction
    // of zero skips this and leaves it facing the way it last moved.
    s.x = direction > 0.0f ? std::fabs(s.x) : -std::fabs(s.x);
    t->SetLocalScale(s);
  }
  SetRelativeVelocity(
      {CurrentMovementSpeed() * CurrentMovementScale() * direction, RelativeVelocity().y});
}

void Biped::Jump() {
  if (!_grounded && !Submerged()) return;
  float r = engine::Random::Range(_jumpForceRange.x, _jumpForceRange.y);
  if (_bounceVelocity > r) return;  // a stronger bounce is already carrying the biped
  // UpdateVerticalVelocity subtracts _gravity again, so adding it here makes the launch speed r.
  // With r = 8 and _gravity = 10 this stores 18, a net 8 upward before the first decay.
  _jumpVelocity = r + _gravity;
  if (BipedOwner* player = ScenePlayer()) player->PlayJumpSound();
}

// Turns in quarter steps. The stored velocity stays in world space, so what was a straight fall
// becomes sideways motion after the turn, until Move sets the horizontal part again.
void Biped::Rotate(float direction) {
  engine::Transform* t = transform();
  t->SetRotation(engine::Quaternion::RollDeg(direction * 90.0f) * t->rotation());
}

void Biped::ConstrainHorizontalVelocity(bool state) {
  engine::Rigidbody2D* rb = _rigidbody.Get();
  if (!rb) return;
  using C = engine::RigidbodyConstraints2D;
  // Rotation stays frozen in both states, so collisions cannot tip the biped over; it turns
  // through its transform instead.
  rb->SetConstraints(state ? (C::FreezePositionX | C::FreezeRotation) : C::FreezeRotation);
}

void Biped::UpdateVerticalVelocity() {
  if (_grounded && _jumpVelocity == 0.0f && _bounceVelocity == 0.0f) return;
  // Gravity is a constant downward term, and jump and bounce are upward terms that fade at twice
  // its value per second. With _gravity = 10, a stored jump of 18 is down to 17 after 0.05 s, a
  // net 7 upward. Once both terms reach zero, the fall holds steady at _gravity.
  float decay = 2.0f * _gravity * engine::Time::deltaTime();
  if (_jumpVelocity > 0.0f) _jumpVelocity = std::max(0.0f, _jumpVelocity - decay);
  if (_bounceVelocity > 0.0f) _bounceVelocity = std::max(0.0f, _bounceVelocity - decay);
  float scale = CurrentMovementScale();
  SetRelativeVelocity(Vector2(RelativeVelocity().x, _jumpVelocity - _gravity + _bounceVelocity) *
                      scale);
}

void Biped::UpdateGrounding() {
  if (_dead) return;
  Globals* globals = Globals::singleton();
  // At most one test per physics step. A biped already tested by the one standing on it returns
  // here when its own turn comes.
  uint64_t step = globals ? globals->PhysicsUpdateCount() : engine::Time::fixedStepCount();
  if (_groundingCheckedTime == step) return;
  _groundingCheckedTime = step;  // also ends any recursion through a stack of bipeds

  // Works on a copy, so a change to the list during the loop, through Die or another biped's test,
  // cannot invalidate the iteration.
  std::vector<engine::Collision2D> collisions;
  if (CollisionList* list = _collisionList.Get())
    for (const auto& entry : list->Collisions2D()) collisions.push_back(entry.second);

  const Vector2 up = transform()->up().xy();
  const Vector2 centre = transform()->position().xy();
  bool groundContact = false, bipedDecides = false, groundedBelow = false;
  for (const engine::Collision2D& collision : collisions) {
    engine::GameObject* other = collision.gameObject.Get();
    if (!other) continue;
    for (const engine::ContactPoint2D& contact : collision.contacts) {
      // Ground must face the biped's own up within _maxGroundAngle and touch it below its centre.
      // For an upright biped a floor's normal is 0 degrees off, while a vertical wall's is 90.
      bool qualifies = Vector2::Angle(up, contact.normal) <= _maxGroundAngle &&
                       Vector2::Dot(up, contact.point - centre) < 0.0f;
      if (other->layer() == Globals::MACHINE_LAYER && other->GetComponent<Surface>()) {
        Surface* surface = other->GetComponent<Surface>();
        // A killing surface acts on contact from any side, which is why this comes before the
        // checks on `qualifies`.
        if (surface->KillImpactor()) {
          Die();
          return;  // the whole test stops; _grounded stays as it was
        }
        if (qualifies && surface->HasBounce()) _bounceVelocity = surface->Bounciness();
        if (qualifies) groundContact = true;
      } else if (other->layer() == Globals::BIPED_LAYER) {
        Biped* below = other->GetComponent<Biped>();
        if (qualifies && below) {
          // The upper biped takes over the stronger jump or bounce of the one beneath, so a stack
          // leaves the ground together. These are read before the lower one is tested, so a bounce
          // it finds in that test is passed up on a later step.
          _bounceVelocity = std::max(_bounceVelocity, below->_bounceVelocity);
          _jumpVelocity = std::max(_jumpVelocity, below->_jumpVelocity);
          below->UpdateGrounding();
          bipedDecides = true;
          groundedBelow = below->_grounded;
        }
      } else if (qualifies) {
        groundContact = true;
      }
    }
  }
  // A biped underfoot outranks other contacts: if it is airborne, this one counts as airborne too,
  // even while touching ground.
  bool result = bipedDecides ? groundedBelow : groundContact;
  // Clears the remaining fall speed on landing. UpdateVerticalVelocity returns early for a
  // grounded biped at rest, so nothing else would remove it. A pending jump or bounce is left to
  // lift off.
  if (result && _jumpVelocity == 0.0f && _bounceVelocity == 0.0f)
    SetRelativeVelocity({RelativeVelocity().x, 0.0f});
  _grounded = result;
}

void Biped::UpdateGroupingVelocity() {
  if (_grounded) return;
  BipedOwner* player = ScenePlayer();
  Globals* globals = Globals::singleton();
  if (!player || !globals) return;
  Vector2 towardCentre = player->BipedsCentroid() - transform()->position().xy();
  if (towardCentre.SqrMagnitude() < globals->bipeds.groupingFarThresholdSqrd) return;
  Vector2 n = towardCentre.Normalized();
  // The boost is a share of the speed along the line to the centroid, and the absolute value keeps
  // it pointing inward. With the centroid to the right and a fraction of 0.25, a velocity of 4
  // becomes 5 and -4 becomes -3. It goes to the body only, so it does not build up from frame to
  // frame.
  float d = Vector2::Dot(n, _unappliedVelocity);
  if (engine::Rigidbody2D* rb = _rigidbody.Get())
    rb->SetVelocity(_unappliedVelocity +
                    n * (std::fabs(d) * globals->bipeds.groupingBoostFraction));
}

// ---- Life cycle -----------------------------------------------------------------------------

BipedOwner* Biped::ScenePlayer() {
  // Asked for at every frame: the cast is made again only for another player object (an id
  // names one object for good, so the same id is the same object of the same type).
  if (Controllable* player = Controllable::Player<Controllable>()) {
    // If the controlling player is not a BipedOwner, the cast caches null and the lookup goes on
    // to the scene player below.
    if (player->GetInstanceID() != _ownerOf) {
      _owner = dynamic_cast<BipedOwner*>(player);
      _ownerOf = player->GetInstanceID();
    }
    if (_owner) return _owner;
  }
  // The scene is searched only when the remembered player no longer resolves. The result can still
  // be null, so callers have to check it.
  if (auto* p = dynamic_cast<BipedOwner*>(_scenePlayer.Get())) return p;
  BipedOwner* found = engine::Lifecycle::FindObjectOfType<BipedOwner>();
  _scenePlayer = dynamic_cast<engine::Component*>(found);
  return found;
}

void Biped::RunSpawnEffects() {
  // Unlike Jump, this does not add _gravity, so the biped rises only if _spawnUpwardVelocity is
  // greater: 15 against a gravity of 10 starts at a net 5.
  _jumpVelocity = _spawnUpwardVelocity;
  CreateEffect(_effect.Get(), transform()->position());
}

engine::GameObject* Biped::CreateEffect(const engine::GameObject* effectTemplate,
                                        Vector3 position) {
  if (!effectTemplate) return nullptr;
  Globals* globals = Globals::singleton();
  engine::Transform* parent = globals ? globals->containers.effects.Get() : nullptr;
  engine::GameObject* effect =
      engine::Instantiate(effectTemplate, position, transform()->rotation(), parent);
  // Copying the scale makes the effect match an enlarged biped and mirrors it when the biped faces
  // left.
  if (effect) effect->transform()->SetLocalScale(transform()->localScale());
  return effect;
}

void Biped::CreateUnscaledEffect(const engine::GameObject* effectTemplate, Vector3 position) {
  engine::GameObject* effect = CreateEffect(effectTemplate, position);
  if (!effect) return;
  std::vector<engine::ParticleSystem*> systems;
  effect->GetComponentsInChildren<engine::ParticleSystem>(systems);
  for (engine::ParticleSystem* ps : systems) ps->SetUnscaledTime(true);
}

// Hides the sprite only. The object stays active, so OnDisable does not run and movement and
// collisions go on.
void Biped::Vanish() {
  if (_vanished) return;
  _vanished = true;
  CreateUnscaledEffect(_effect.Get(), transform()->position());
  if (engine::SpriteRenderer* r = _spriteRenderer.Get()) r->SetEnabled(false);
}

void Biped::ShowAgain() {
  if (!_vanished) return;
  _vanished = false;
  if (engine::SpriteRenderer* r = _spriteRenderer.Get()) r->SetEnabled(true);
  CreateEffect(_effect.Get(), transform()->position());
}

void Biped::SetDesign(const BipedDesign& bipedDesign) {
  _name = bipedDesign.Name();
  if (InvestmentManager* catalogue = InvestmentManager::singleton()) {
    const auto& sprites = catalogue->CostumeSprites();
    const auto& effects = catalogue->Effects();
    // A negative index turns into a huge unsigned number and fails the range check, so any index
    // outside the catalogue keeps the current sprite or effect.
    auto sprite = static_cast<size_t>(bipedDesign.SpriteIndex());
    auto effect = static_cast<size_t>(bipedDesign.EffectIndex());
    if (sprite < sprites.size())
      if (engine::SpriteRenderer* r = _spriteRenderer.Get()) r->SetSprite(sprites[sprite].shared());
    if (effect < effects.size()) _effect = effects[effect];
  }
  // Comes last so that the effect played is the new design's.
  RunSpawnEffects();
}

void Biped::Die() {
  BipedOwner* player = ScenePlayer();
  // The first death is only reported to the player and the biped stays active. Further deaths are
  // ignored until checkRespawnDuration has set isReusmeFinished; the next one after that is final.
  if (!isDeadFirstTime) {
    isDeadFirstTime = true;
    if (player) player->FirstDeath(this);
    return;
  }
  if (!isReusmeFinished || _dead) return;
  _dead = true;
  SetInputEvents(false);
  gameObject()->SetActive(false);
  if (player) {
    player->BipedDied(this);
    if (engine::Button* button = player->ResumeBtn()) button->SetInteractable(false);
    if (engine::Image* image = player->ResumeImage()) image->SetColor(engine::Color::grey());
    player->stopGame();
  }
}

void Biped::checkRespawnDuration() {
  float now = engine::Time::time();
  BipedOwner* player = ScenePlayer();
  engine::Text* text = player ? player->ResumeCount() : nullptr;
  // respawnDuration is compared with the game clock, so it is a point in time rather than a
  // length: set to 12 at time 9.4, the label shows 3. Once it has passed, a waiting resume is
  // marked finished, which lets Die take full effect.
  if (now > respawnDuration) {
    if (isWaitingMenuResume) {
      isWaitingMenuResume = false;
      isReusmeFinished = true;
    }
    if (text) text->SetText("");
    return;
  }
  if (text) text->SetText(std::to_string(engine::Mathf::RoundToInt(respawnDuration - now)));
}

void Biped::Respawn(Vector3 position, engine::Quaternion rotation) {
  // Bounce, nitro speed and size are not reset here and carry over from before the death. If the
  // object was off, switching it on leads to OnEnable and its spawn hop.
  _dead = false;
  SetInputEvents(true);
  gameObject()->SetActive(true);
  transform()->SetPositionAndRotation(position, rotation);
}

void Biped::Powerup(PickupType powerupType) {
  switch (powerupType) {
    case PickupType::Normal:
      PowerupNormal();
      break;
    case PickupType::Nitro:
      PowerupNitro();
      break;
    case PickupType::Normous:
      PowerupNormous();
      break;
    case PickupType::New:
    case PickupType::Coin:
      break;
  }
}

void Biped::PowerupNormal() {
  engine::Transform* t = transform();
  // Returns to unit size but keeps the sign of x, so the biped does not flip round.
  t->SetLocalScale({t->localScale().x > 0.0f ? 1.0f : -1.0f, 1.0f, 1.0f});
  _useNitroSpeed = false;
}

void Biped::PowerupNitro() {
  _useNitroSpeed = true;
}

void Biped::PowerupNormous() {
  engine::Transform* t = transform();
  // Grows only from a size of exactly 1, so a second pick-up does not enlarge it again. The exact
  // comparison holds because PowerupNormal assigns 1 or -1 and Move changes only the sign.
  if (std::fabs(t->localScale().x) == 1.0f) t->SetLocalScale(t->localScale() * _normousScale);
}

}  // namespace game
