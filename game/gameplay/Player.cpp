/*
 * Runs a game from placing the ninjas to the panel that ends it. Awake joins the manager's
 * profile, the camera, the input and the events of chambers and pick-ups. Touches then go through
 * TrySpawnBiped until the flock is complete, which frees movement and gives the camera a target.
 * Points, pick-ups and deaths arrive as calls and go out to the interface through the UISignal.
 * Entries of _bipeds stay after a death, so activeSelf tells who is in play. Panels wait as
 * unscaled due times that Update checks, since the game clock may be stopped.
 */
#include "game/gameplay/Player.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IPointerHandler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/UISignal.h"
#include "game/bipeds/Biped.h"
#include "game/camera/GameCamera.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/HighScore.h"
#include "game/gameplay/LeavingPanel.h"
#include "game/generation/ChamberManager.h"
#include "game/generation/LevelContext.h"
#include "game/generation/Pickup.h"
#include "game/generation/Trigger.h"
#include "game/input/Controller.h"
#include "game/input/Inputter.h"
#include "game/persistence/Profile.h"
#include "game/sandbox/Globals.h"
#include "game/sandbox/SandboxManager.h"

namespace game {

QT_DEFINE_COMPONENT(Player)

namespace {

constexpr const char* PREF_LEVEL_REACHED = "level_reached";

void SetText(engine::Text* text, const std::string& value) {
  if (text) text->SetText(value);
}

}  // namespace

Player::Player() : _profile(std::make_shared<game::Profile>()) {}

// The copy keeps the references to panels, camera, sounds and effects but gets a Profile of its
// own, so scoring on one does not change the other. The flock is not in the list, so the copy
// starts with no ninjas.
Player::Player(const Player& other)
    : Controllable(other),
      menuUi(other.menuUi),
      resumeBtn(other.resumeBtn),
      resumeImage(other.resumeImage),
      resumeCount(other.resumeCount),
      highScore(other.highScore),
      completedUi(other.completedUi),
      completedScore(other.completedScore),
      _profile(std::make_shared<game::Profile>()),
      _inputter(other._inputter),
      _cameraController(other._cameraController),
      _uISignal(other._uISignal),
      _sounds(other._sounds),
      _effects(other._effects) {}

void Player::Sounds::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(jump);
  QT_FIELD(rotate);
  QT_FIELD(point);
  QT_FIELD(coin);
  QT_FIELD(revive);
}

void Player::Effects::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(pickup);
  QT_FIELD(levelComplete);
}

void Player::CreateEffect(const engine::GameObject* effectTemplate, const Biped& at) {
  // An effect is optional: without a template nothing happens. Without Globals or an effects
  // container it is still created, just with no parent.
  if (!effectTemplate) return;
  Globals* globals = Globals::singleton();
  engine::Transform* parent = globals ? globals->containers.effects.Get() : nullptr;
  // Turned like the ninja, whose up is the screen's up once the view has followed a turn.
  engine::Instantiate(effectTemplate, at.transform()->position(), at.transform()->rotation(),
                      parent);
}

void Player::Play(const engine::Handle<engine::AudioSource>& sound) {
  if (engine::AudioSource* s = sound.Get()) s->Play();
}

void Player::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(menuUi);
  QT_FIELD(resumeBtn);
  QT_FIELD(resumeImage);
  QT_FIELD(resumeCount);
  QT_FIELD(highScore);
  QT_FIELD(completedUi);
  QT_FIELD(completedScore);
  QT_FIELD(_inputter);
  QT_FIELD(_cameraController);
  QT_FIELD(_uISignal);
  QT_FIELD(_sounds);
  QT_FIELD(_effects);
  QT_FIELD(_deathBeatSec);
  QT_FIELD(_levelCompleteBeatSec);
}

Player* Player::Find() {
  // Asked for several times a frame (the heads-up display, the ghost, the bot), and the search
  // tries every component of every object in the scenes: its answer stands until an object or
  // a component comes, goes or changes its active state, or another scene is loaded.
  static uint64_t version = 0;
  static const engine::Scene* active = nullptr;
  static engine::Handle<Player> found;
  const engine::Scene* scene = engine::SceneManager::GetActiveScene();
  // A search that found nobody is kept as well, so a scene without a player does not pay for a new
  // search on each call.
  if (version != engine::Lifecycle::hierarchyVersion() || active != scene) {
    found = engine::Lifecycle::FindObjectOfType<Player>();
    version = engine::Lifecycle::hierarchyVersion();
    active = scene;
  }
  return found.Get();
}

// ---- Properties -----------------------------------------------------------------------------

game::Inputter* Player::Inputter() const {
  return _inputter.Get();
}
game::GameCamera* Player::GameCamera() const {
  return _cameraController.Get();
}
void Player::CameraNauseous() {
  if (UISignal* signal = UIEventDelegate()) signal->Invoke(SandboxEvent::Nauseous);
}

void Player::CameraRecovered() {
  if (UISignal* signal = UIEventDelegate()) signal->Invoke(SandboxEvent::Recovered);
}

UISignal* Player::UIEventDelegate() const {
  return _uISignal.Get();
}
engine::GameObject* Player::MenuUi() const {
  return menuUi.Get();
}
engine::Button* Player::ResumeBtn() const {
  return resumeBtn.Get();
}
engine::Image* Player::ResumeImage() const {
  return resumeImage.Get();
}
engine::Text* Player::ResumeCount() const {
  return resumeCount.Get();
}
engine::Text* Player::HighScore() const {
  return highScore.Get();
}
engine::GameObject* Player::CompletedUi() const {
  return completedUi.Get();
}
engine::Text* Player::CompletedScore() const {
  return completedScore.Get();
}

// Counts ninjas placed, not ninjas alive. Nothing here removes an entry from _bipeds, so once this
// turns true a death does not make it false again, and no replacement can be placed by touch.
bool Player::AllBipedsSpawned() const {
  return static_cast<int>(_bipeds.size()) == TotalBipedCount();
}

int Player::ActiveBipedCount() const {
  int n = 0;
  for (const auto& b : _bipeds)
    if (Biped* biped = b.Get(); biped && biped->gameObject()->activeSelf()) ++n;
  return n;
}

// The list keeps the order of placing and may hold null pointers, because handles are not filtered
// here. Callers must check each entry.
std::vector<Biped*> Player::Bipeds() const {
  std::vector<Biped*> out;
  for (const auto& b : _bipeds) out.push_back(b.Get());
  return out;
}

Biped* Player::ClosestActiveBipedToCamera() const {
  game::GameCamera* camera = _cameraController.Get();
  if (!camera) return nullptr;
  engine::Vector2 c = camera->DepthlessPosition();
  Biped* best = nullptr;
  // Squared distances are enough to compare: 4 against 9 ranks the same as 2 against 3, without a
  // square root.
  float bestSqr = 0.0f;
  for (const auto& b : _bipeds) {
    Biped* biped = b.Get();
    if (!biped || !biped->gameObject()->activeSelf()) continue;
    float d = (biped->transform()->position().xy() - c).SqrMagnitude();
    if (!best || d < bestSqr) {  // ties stay with the earlier biped
      best = biped;
      bestSqr = d;
    }
  }
  return best;
}

// ---- Creation -------------------------------------------------------------------------------

void Player::Awake() {
  // The time scale is global, and a first death or a completed level sets it to 0. A new player
  // must set it running again, or its game could begin frozen.
  engine::Time::SetTimeScale(1.0f);
  Initialize();
  if (LevelContext::level_no != 0)
    // The number of chambers the level has, which is the score that completes it.
    SetText(completedScore.Get(), std::to_string(LevelContext::level_level + 1));
}

void Player::Initialize() {
  GameManager* manager = GameManager::singleton();
  // Without a manager there is no profile to play with, so the game goes back to the menu. The
  // early return leaves input, camera and links unconnected, and _linksInstalled is not set.
  if (!manager) {
    GameManager::ForceReturnToMenu();
    return;
  }
  // Replaces the private profile from the constructor with the manager's, so the score and coins
  // counted here go to the profile the manager hands out.
  _profile = manager->Profile();
  auto controller = std::make_shared<game::Controller>();
  SetAspects(this, controller);
  SetInputEvents(true);
  if (game::Inputter* inputter = _inputter.Get()) inputter->SetAspects(this);
  if (game::GameCamera* camera = _cameraController.Get()) {
    camera->SetAspects(this);
    _cameraNauseous = camera->OnNauseous.Add(this, &Player::CameraNauseous);
    _cameraRecovered = camera->OnRecovered.Add(this, &Player::CameraRecovered);
  }
  ShowHighScore();
  InstallLinks();
}

// A ninja that knows its player answers directly. The search through Find is the fallback for an
// object without a Biped or a ninja with no player set.
Player* Player::PlayerOf(engine::GameObject& bipedObject) {
  if (Biped* biped = bipedObject.GetComponent<Biped>())
    if (Player* p = biped->Player<Player>()) return p;
  return Find();
}

namespace {

// Subscriptions of the player that installed them last, as the chambers and pick-ups have one
// flock to reach; any player that installed them drops them when it goes.
engine::Connections g_links;

}  // namespace

// The old subscriptions go first, so there is one set at a time. With two sets, passing a single
// chamber trigger would add its points twice.
void Player::InstallLinks() {
  // The chambers and pick-ups reach the flock through these events.
  g_links.Clear();
  g_links += Trigger::OnAddPoints.Add([](engine::GameObject& biped, PointType type) {
    if (Player* p = PlayerOf(biped)) p->AddPoints(type);
  });
  g_links += Pickup::OnTryPickup.Add([](PickupType type, engine::GameObject& biped, bool& taken) {
    Player* p = PlayerOf(biped);
    // The result is written in both cases, so with no player to take it the pick-up is told false.
    taken = p && p->TryPickupAllBipeds(type, biped.GetComponent<Biped>());
  });
  g_links += ChamberManager::OnCountInactiveBipeds.Add([](int& inactive) {
    // Ninjas not yet placed count as inactive too: of a flock of three with two placed and one of
    // those dead, the answer is 2. With no player the caller's value is left alone.
    if (Player* p = Find()) inactive = p->TotalBipedCount() - p->ActiveBipedCount();
  });
  _linksInstalled = true;
}

void Player::OnDestroy() {
  // A player that turned back early in Initialize has installed nothing, and must not drop links
  // that belong to another.
  if (_linksInstalled) g_links.Clear();
}

void Player::ShowHighScore() {
  // Remembered for AddPoints, which celebrates a new best only if there was one above 0 when this
  // game began.
  _bestAtStart = HighScore::Stored();
  SetText(highScore.Get(), std::to_string(_bestAtStart));
}

void Player::ConnectInput(game::Controller& controller, engine::Connections& input) {
  input += controller.OnRotate.Add(this, &Player::Rotate);
  input += controller.OnTouch.Add(this, &Player::Touch);
  // Movement waits for the first ninja, so the jump that places it comes this way.
  input += controller.OnJumpHeldBack.Add(this, &Player::PlaceWithJump);
}

// ---- Frame step -----------------------------------------------------------------------------

void Player::Update() {
  UpdateBipedsCentroid();
  UpdateKillStrayBipeds();
  ShowPanelsAfterTheirBeat();
}

void Player::ShowPanelsAfterTheirBeat() {
  // The game is stopped by now: the beats count unscaled seconds.
  float now = engine::Time::unscaledTime();
  // A negative time means nothing is due. Each time is reset to -1 before its panel or signal goes
  // out, so it fires once. With a beat of 1 second, a death at 20 brings the menu on the first
  // frame at 21 or later.
  if (_continueMenuAt >= 0 && now >= _continueMenuAt) {
    _continueMenuAt = -1;
    SetActiveSafe(menuUi.Get(), true);
  }
  if (_gameOverAt >= 0 && now >= _gameOverAt) {
    _gameOverAt = -1;
    if (UISignal* signal = _uISignal.Get()) signal->Invoke(SandboxEvent::GameOver);
  }
  if (_levelCompleteAt >= 0 && now >= _levelCompleteAt) {
    _levelCompleteAt = -1;
    SetActiveSafe(completedUi.Get(), true);
  }
}

void Player::FirstDeath(Biped* biped) {
  // A moment to see what happened (the death effect, a shake) before the menu comes.
  stopGame();
  if (biped) biped->Vanish();
  if (game::GameCamera* camera = _cameraController.Get()) camera->StartShake(FIRST_DEATH_SHAKE);
  _continueMenuAt = engine::Time::unscaledTime() + _deathBeatSec;
}

void Player::UpdateBipedsCentroid() {
  Globals* globals = Globals::singleton();
  engine::Transform* container = globals ? globals->containers.bipeds.Get() : nullptr;
  if (!container) return;
  // The list holds raw pointers, good only while no object comes or goes. A changed hierarchy
  // version or another container means it must be collected again before use.
  if (_centroidVersion != engine::Lifecycle::hierarchyVersion() ||
      _centroidContainer != container) {
    _centroidBipeds.clear();
    container->gameObject()->GetComponentsInChildren<Biped>(_centroidBipeds);
    _centroidVersion = engine::Lifecycle::hierarchyVersion();
    _centroidContainer = container;
  }
  engine::Vector2 sum;
  int count = 0;
  for (Biped* b : _centroidBipeds) {
    if (b->Dead()) continue;
    sum += b->transform()->position().xy();
    ++count;
  }
  // With nobody alive nobody reads the centroid; keeping the last value avoids a 0/0.
  if (count > 0) _bipedsCentroid = sum / static_cast<float>(count);
}

void Player::UpdateKillStrayBipeds() {
  if (!AllBipedsSpawned()) return;
  Globals* globals = Globals::singleton();
  if (!globals) return;
  // Counts calls and goes on only when the count reaches the setting: with 10, nine frames return
  // here and the tenth does the check, then counting restarts.
  if (++_killStrayStepCount != globals->bipeds.killStraysFrameRate) return;
  _killStrayStepCount = 0;
  game::GameCamera* camera = _cameraController.Get();
  if (!camera) return;
  engine::Vector2 c = camera->DepthlessPosition();
  float limit = globals->bipeds.strayBipedDistance;
  ChamberManager* chain = ChamberManager::singleton();
  // A chain that is not valid is treated as no chain, which leaves just the test of distance from
  // the camera below.
  if (chain && !chain->valid()) chain = nullptr;
  float outside = globals->bipeds.strayOutsideChainDistance;
  for (const auto& b : _bipeds) {
    Biped* biped = b.Get();
    if (!biped || !biped->gameObject()->activeSelf()) continue;
    engine::Vector2 at = biped->transform()->position().xy();
    // The camera follows a ninja that has left the chain, so it never goes off screen; being
    // outside every chamber is what makes it lost for good.
    if (chain && !chain->InsideChain(at, outside)) {
      biped->Die();
      continue;
    }
    // A ninja on screen is spared however far it is from the camera's centre. The distance test is
    // for those out of sight, and compares squares: a limit of 20 becomes 400.
    if (biped->RendererVisible()) continue;
    if ((at - c).SqrMagnitude() > limit * limit) biped->Die();
  }
}

// ---- Input ----------------------------------------------------------------------------------

void Player::Rotate(float direction) {
  game::GameCamera* camera = _cameraController.Get();
  // While the camera asks for a halt, the turn is dropped and not kept for later, and no sound
  // plays.
  if (!camera || camera->SuggestWorldRotationHalt()) return;
  SandboxManager* sandbox = SandboxManager::singleton();
  if (!sandbox) return;
  sandbox->RotateWorld(direction);
  Play(_sounds.rotate);
}

bool Player::AllowTouch(engine::Vector2 position) const {
  Globals* globals = Globals::singleton();
  float border = globals ? globals->bipeds.disallowTouchBorderWeight : 0.0f;
  float w = static_cast<float>(engine::Screen::width());
  float h = static_cast<float>(engine::Screen::height());
  // The edges count as inside: on a screen 800 wide with a border of 20, x from 20 to 780 is
  // allowed.
  if (!(border <= position.x && position.x <= w - border && border <= position.y &&
        position.y <= h - border))
    return false;
  // A tap on an on-screen button is meant for the interface, not for the world.
  engine::Graphic* hit = engine::EventSystem::RaycastAll(position);
  // The graphic hit may be a label whose button sits on a parent, so the walk goes up to the root.
  // A picture with no enabled handler on it or above it does not block the tap.
  for (engine::Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    for (const auto& c : t->gameObject()->components())
      if (c->isActiveAndEnabled() && dynamic_cast<engine::IPointerHandler*>(c.get())) return false;
  return true;
}

void Player::Touch(engine::Vector2 position) {
  // A touch is reported every frame while held: a gap of a frame means a new touch.
  uint64_t frame = engine::Time::frameCount();
  // Calls on frames 100 and 101 are one touch; the next on frame 103 is a new one. The frame is
  // stored before AllowTouch is asked, so a finger sliding off a button still belongs to the same
  // touch.
  bool newTouch = frame != _lastTouchFrame + 1;
  _lastTouchFrame = frame;
  if (newTouch) _refusalShown = false;
  if (!AllowTouch(position)) return;
  game::GameCamera* camera = _cameraController.Get();
  Globals* globals = Globals::singleton();
  if (!camera || !globals) return;
  engine::Vector2 world = camera->ScreenToWorldPoint(position);
  TrySpawnBiped(globals->bipeds.biped.Get(), {world.x, world.y, 0.0f});
}

void Player::PlaceWithJump() {
  // Only the first ninja, and only for keys and pads: later ones are placed where the player
  // points, and the on-screen jump button is pressed with a finger that can tap the spot.
  if (!_bipeds.empty() || engine::Time::timeScale() == 0.0f) return;
  if (engine::Input::touchCount() > 0 || engine::Input::GetMouseButton(0)) return;
  game::GameCamera* camera = _cameraController.Get();
  Globals* globals = Globals::singleton();
  if (!camera || !globals) return;
  engine::Vector2 centre{engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f};
  engine::Vector2 world = camera->ScreenToWorldPoint(centre);
  TrySpawnBiped(globals->bipeds.biped.Get(), {world.x, world.y, 0.0f});
}

bool Player::SpotIsInsideChain(engine::Vector2 point) {
  ChamberManager* chain = ChamberManager::singleton();
  // Scenes without a chamber chain (tools, tests) have no chambers to stay inside.
  return !chain || !chain->valid() || chain->InsideChain(point);
}

void Player::RefuseSpawn() {
  // A held finger tries again every frame, and without this flag it would signal a refusal each
  // time. Touch clears the flag when a new touch begins.
  if (_refusalShown) return;
  _refusalShown = true;
  if (UISignal* signal = _uISignal.Get()) signal->Invoke(SandboxEvent::SpawnRefused);
}

void Player::TrySpawnBiped(const engine::GameObject* bipedTemplate, engine::Vector3 position) {
  if (AllBipedsSpawned()) return;
  Globals* globals = Globals::singleton();
  if (!globals || !bipedTemplate) return;
  const auto& settings = globals->bipeds;
  // Open sky outside every chamber would drop the ninja into nothing, for ever.
  if (!SpotIsInsideChain(position.xy()) ||
      !SpotIsFree(position.xy(), settings.bipedSpawnCheckRadius,
                  settings.bipedSpawnCheckIgnoredLayers)) {
    RefuseSpawn();
    return;
  }
  float now = engine::Time::time();
  // A held touch asks every frame, and this delay keeps it from dropping the whole flock at once.
  // It runs on game time, so it stands still while the game is stopped.
  if (now < _nextAllowBipedSpawnTime) return;
  _nextAllowBipedSpawnTime = now + settings.bipedSpawnNextDelay;
  CreateBiped(bipedTemplate, position);
  // True just once, after the last ninja, because the check at the top turns later calls away.
  // Until then movement is held back, which is why jumps can reach PlaceWithJump.
  if (AllBipedsSpawned()) {
    if (const auto& controller = Controller()) controller->AllowMovement = true;
    TrySetCameraTarget();
    if (UISignal* signal = _uISignal.Get()) signal->Invoke(SandboxEvent::AllBipedsSpawned);
  }
}

bool Player::SpotIsFree(engine::Vector2 point, float radius, int32_t ignoredLayers) {
  // Trigger areas (chamber entries, pick-ups, water) are not solid: they never block a spawn.
  for (engine::Collider2D* c : engine::Physics2D::OverlapCircleAll(point, radius, ~ignoredLayers))
    if (!c->isTrigger()) return false;
  return true;
}

void Player::CreateBiped(const engine::GameObject* bipedTemplate, engine::Vector3 position) {
  Globals* globals = Globals::singleton();
  engine::Transform* container = globals ? globals->containers.bipeds.Get() : nullptr;
  engine::GameObject* go =
      engine::Instantiate(bipedTemplate, position, engine::Quaternion::identity(), container);
  Biped* biped = go ? go->GetComponent<Biped>() : nullptr;
  if (!biped) return;
  // The ninja joins the list first, since the design number and the counts sent out below both
  // include it.
  _bipeds.emplace_back(biped);
  biped->SetAspects(this);
  size_t n = _bipeds.size();
  // Designs go by order of placing: the second ninja takes bipedDesigns[1]. When there are more
  // ninjas than designs, the extra ones keep the look of the template.
  if (_profile && n <= _profile->bipedDesigns.size())
    biped->SetDesign(_profile->bipedDesigns[n - 1]);
  OutputBipedCounts();
}

void Player::TrySetCameraTarget() {
  game::GameCamera* camera = _cameraController.Get();
  // A target already followed is kept, so this can be called after every death and changes
  // something only when the camera has lost its ninja.
  if (!camera || camera->HasFollowTarget()) return;
  camera->SetFollowTarget(ClosestActiveBipedToCamera());
}

// ---- Pick-ups and deaths --------------------------------------------------------------------

bool Player::TryPickupAllBipeds(PickupType pickupType, Biped* biped) {
  // The result tells the pick-up whether it was taken. Nothing can be taken before the flock is
  // complete.
  if (!AllBipedsSpawned()) return false;
  if (pickupType == PickupType::Coin) {
    if (_profile) _profile->AddCoins(1);
    if (GameManager* manager = GameManager::singleton()) {
      // The coin stays counted in memory; the next save writes it with everything else.
      auto saved = manager->SaveProfile();
      if (!saved) engine::Log::Warning("save", "a picked-up coin was not saved: " + saved.error);
    }
    Play(_sounds.coin);
  } else {
    float now = engine::Time::time();
    // The wait is shared by all kinds except coins. After one taken at 10 with a delay of 1,
    // another is refused until 11, and refused ones have no effect.
    if (_nextAllowPickup > now) return false;
    Globals* globals = Globals::singleton();
    _nextAllowPickup = now + (globals ? globals->bipeds.nextPowerupPickupDelay : 0.0f);
    UISignal* signal = _uISignal.Get();
    switch (pickupType) {
      case PickupType::Normal:
        if (signal) signal->Invoke(SandboxEvent::Normal);
        break;
      case PickupType::Nitro:
        if (signal) signal->Invoke(SandboxEvent::Nitro);
        break;
      case PickupType::Normous:
        if (signal) signal->Invoke(SandboxEvent::Normous);
        break;
      case PickupType::New:
        // Ninjas are brought back before the loop at the end, so they receive the power-up with
        // the others.
        TryRespawnNinjas(globals ? globals->bipeds.newPowerupBipedCount : 0, biped);
        if (signal) signal->Invoke(SandboxEvent::New);
        break;
      case PickupType::Coin:
        break;
    }
  }
  if (biped) CreateEffect(_effects.pickup.Get(), *biped);
  for (const auto& b : _bipeds)
    if (Biped* each = b.Get()) each->Powerup(pickupType);
  return true;
}

void Player::TryRespawnNinjas(int count, Biped* biped) {
  if (biped) {
    engine::Vector3 position = biped->transform()->position();
    engine::Quaternion rotation = biped->transform()->rotation();
    int respawned = 0;
    for (const auto& b : _bipeds) {
      Biped* each = b.Get();
      if (!each || each->gameObject()->activeSelf()) continue;
      each->Respawn(position, rotation);
      // Fallen ninjas return in the order they were placed: with a count of 2 and three of them
      // down, the first two come back, at the place and angle of the one that took the pick-up.
      if (++respawned == count) break;
    }
  }
  OutputBipedCounts();
}

void Player::BipedDied(Biped* biped) {
  // Counts deaths over the game, not ninjas now dead: bringing one back does not lower it.
  ++_deadBipedCount;
  game::GameCamera* camera = _cameraController.Get();
  if (camera) camera->StartShake();
  OutputBipedCounts();
  // While ninjas are still to be placed, losing those present does not end the game.
  if (AllBipedsSpawned()) {
    TrySetCameraTarget();
    if (ActiveBipedCount() == 0) AllBipedsDead();
  }
}

// ---- Scoring, game over and revival ---------------------------------------------------------

void Player::AddPoints(PointType pointType) {
  (void)pointType;  // every kind of point is worth the same
  if (!_profile) return;
  // A trigger is worth one point for each ninja in play, so a flock of three adds 3.
  _profile->AddScore(ActiveBipedCount());
  int32_t score = _profile->Score();
  if (UISignal* signal = _uISignal.Get())
    signal->Output(SandboxValue::Score, std::to_string(score));
  engine::Log::Write("MYTAG AddPoints " + std::to_string(score));
  Play(_sounds.point);
  if (HighScore::Offer(score)) {
    SetText(highScore.Get(), std::to_string(score));
    // Beating a best that existed is worth one celebration a game, not one a chamber.
    if (!_newBestShown && _bestAtStart > 0) {
      _newBestShown = true;
      if (UISignal* signal = _uISignal.Get()) signal->Invoke(SandboxEvent::NewBest);
    }
  } else {
    SetText(highScore.Get(), std::to_string(HighScore::Stored()));
  }
  // The score to reach is one more than level_level: with 9 the level is complete at 10, the
  // number Awake put on the panel.
  if (LevelContext::level_no != 0 && score == LevelContext::level_level + 1) {
    _levelCompleted = true;
    // The celebration plays first; the panel comes when it has been seen.
    _levelCompleteAt = engine::Time::unscaledTime() + _levelCompleteBeatSec;
    for (const auto& b : _bipeds)
      if (Biped* each = b.Get(); each && !each->Dead()) {
        CreateEffect(_effects.levelComplete.Get(), *each);
        break;
      }
    // Progress only moves up: finishing level 7 with 7 reached stores 8, while replaying level 3
    // stores nothing.
    if (LevelContext::level_no >= LevelContext::LevelReached())
      engine::Prefs::SetInt(PREF_LEVEL_REACHED, LevelContext::level_no + 1);
    // Stops the game behind the celebration. The panel still comes, as its due time is in unscaled
    // seconds.
    engine::Time::SetTimeScale(0.0f);
  }
}

void Player::AddCoin(PointType pointType) {
  (void)pointType;
  if (_profile) _profile->AddCoins(1);
}

void Player::OutputBipedCounts() {
  UISignal* signal = _uISignal.Get();
  if (!signal) return;
  char active[16];
  // At least two digits, so 3 is shown as "03". The count of deaths goes out without padding.
  std::snprintf(active, sizeof active, "%02d", ActiveBipedCount());
  signal->Output(SandboxValue::NinjaCount, active);
  signal->Output(SandboxValue::DeadNinjaCount, std::to_string(_deadBipedCount));
}

void Player::AllBipedsDead() {
  // Unlike FirstDeath this leaves the clock running and takes only the camera's input away.
  if (game::GameCamera* camera = _cameraController.Get()) camera->SetInputEvents(false);
  _gameOverShown = true;
  // The last death's effect and shake show before the game-over menu covers them.
  _gameOverAt = engine::Time::unscaledTime() + _deathBeatSec;
}

void Player::stopGame() {
  engine::Time::SetTimeScale(0.0f);
}

void Player::resumeGame() {
  engine::Time::SetTimeScale(1.0f);
}

void Player::revivePlayer() {
  // Cancels a menu still waiting for its beat, which would otherwise open over the revived game.
  _continueMenuAt = -1;
  if (engine::GameObject* menu = menuUi.Get()) {
    // A panel that can leave by itself is asked to, and deactivates itself when done; switching it
    // off here would cut its way out short.
    if (auto* leaving = menu->GetComponent<LeavingPanel>())
      leaving->Hide();
    else
      menu->SetActive(false);
  }
  engine::Time::SetTimeScale(1.0f);
  Biped* target = nullptr;
  for (const auto& b : _bipeds)
    if (Biped* each = b.Get(); each && each->gameObject()->activeSelf()) {
      target = each;
      break;
    }
  Play(_sounds.revive);
  // With no active ninja the clock runs again and the sound has played, but nobody gets the grace
  // time.
  if (!target) return;
  target->ShowAgain();
  // Despite its name this holds a moment in game time, not a length: the present time plus the
  // grace seconds.
  target->respawnDuration = engine::Time::time() + REVIVE_GRACE_SEC;
  target->isWaitingMenuResume = true;
}

void Player::SetActiveSafe(engine::GameObject* go, bool active) {
  if (go) go->SetActive(active);
}

}  // namespace game
