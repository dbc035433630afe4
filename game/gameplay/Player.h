#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/Enums.h"
#include "game/bipeds/BipedOwner.h"
#include "game/input/Controllable.h"

namespace engine {
class AudioSource;
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

class Biped;
class GameCamera;
class Inputter;
class Profile;
class UISignal;

/// The player's side of the game scene: it owns the flock and the input controller, places the
/// biped where a touch lands, turns the world on a rotate press, keeps the flock's bookkeeping
/// (centroid, counts, camera target), removes strays, applies pick-ups, and keeps the score, the
/// continue menu, the revival and the end of a game or a level.
class Player : public Controllable, public BipedOwner {
  QT_COMPONENT(Player, Controllable)

 public:
  /// Flock size: one touch places the single biped.
  static constexpr int TOTAL_BIPED_COUNT = 1;
  /// Seconds of grace after a revival.
  static constexpr float REVIVE_GRACE_SEC = 3.0f;
  /// The first death shakes the view lighter than the last: the game goes on after it.
  static constexpr float FIRST_DEATH_SHAKE = 0.4f;

  /// Sounds of the flock's moments; each is optional (scene references).
  struct Sounds {
    engine::Handle<engine::AudioSource> jump;
    engine::Handle<engine::AudioSource> rotate;
    engine::Handle<engine::AudioSource> point;
    engine::Handle<engine::AudioSource> coin;
    engine::Handle<engine::AudioSource> revive;
    void Reflect(engine::FieldVisitor& v);
  };

  /// Effects of the flock's moments (templates; each optional): a pick-up taken and a level
  /// completed (the latter runs on unscaled time, over the stopped game).
  struct Effects {
    engine::Handle<engine::GameObject> pickup;
    engine::Handle<engine::GameObject> levelComplete;
    void Reflect(engine::FieldVisitor& v);
  };

  Player();
  /// A copy keeps the authored references; the flock and the counters start empty.
  Player(const Player& other);

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Controllable.
  void ConnectInput(game::Controller& controller, engine::Connections& input) override;

  // Controller handlers.
  void Rotate(float direction);
  /// Screen pixels, origin bottom-left; raised every frame while a touch is held.
  void Touch(engine::Vector2 position);
  /// Jump (Space, the pad's A) before any ninja is in play places the first one where a tap
  /// in the middle of the screen would: a player with only keys or a pad can start.
  void PlaceWithJump();

  // The flock.
  bool TryPickupAllBipeds(PickupType pickupType, Biped* biped);
  void BipedDied(Biped* biped) override;
  /// Stops the game, lets the biped vanish in its effect with a shake, and shows the continue
  /// menu after a beat.
  void FirstDeath(Biped* biped) override;
  bool AllowTouch(engine::Vector2 position) const;
  void TrySpawnBiped(const engine::GameObject* bipedTemplate, engine::Vector3 position);
  void TrySetCameraTarget();
  void UpdateBipedsCentroid();
  void UpdateKillStrayBipeds();
  void TryRespawnNinjas(int count, Biped* biped);

  // Scoring, game over and revival.
  void AddPoints(PointType pointType);
  void AddCoin(PointType pointType);
  void OutputBipedCounts();
  void AllBipedsDead();
  void stopGame() override;
  void resumeGame();
  void revivePlayer();

  // Properties.
  const std::shared_ptr<game::Profile>& Profile() const { return _profile; }
  game::Inputter* Inputter() const;
  game::GameCamera* GameCamera() const;
  UISignal* UIEventDelegate() const;
  engine::Vector2 BipedsCentroid() const override { return _bipedsCentroid; }
  void PlayJumpSound() override { Play(_sounds.jump); }
  Biped* ClosestActiveBipedToCamera() const;
  int TotalBipedCount() const { return TOTAL_BIPED_COUNT; }
  bool AllBipedsSpawned() const;
  int ActiveBipedCount() const;
  /// Bipeds in creation order, dead ones included (none read as null once destroyed).
  std::vector<Biped*> Bipeds() const;
  /// The same list as handles, without a copy (for readers every frame).
  const std::vector<engine::Handle<Biped>>& BipedHandles() const { return _bipeds; }
  int DeadBipedCount() const { return _deadBipedCount; }
  float NextAllowPickup() const { return _nextAllowPickup; }
  /// GameOver was raised in this game.
  bool GameOverShown() const { return _gameOverShown; }
  /// The level of this game was completed.
  bool LevelCompleted() const { return _levelCompleted; }

  // The interface elements the bipeds reach (continue menu, its resume button and count-down).
  engine::GameObject* MenuUi() const override;
  engine::Button* ResumeBtn() const override;
  engine::Image* ResumeImage() const override;
  engine::Text* ResumeCount() const override;
  engine::Text* HighScore() const;
  engine::GameObject* CompletedUi() const;
  engine::Text* CompletedScore() const;

  const Sounds& sounds() const { return _sounds; }
  /// Plays one of the sounds from the start, if it is set.
  static void Play(const engine::Handle<engine::AudioSource>& sound);

  /// The player of the running game scene, or null.
  static Player* Find();

 private:
  void Initialize();
  void ShowHighScore();
  void CreateBiped(const engine::GameObject* bipedTemplate, engine::Vector3 position);
  void SetActiveSafe(engine::GameObject* go, bool active);
  void InstallLinks();
  /// The camera crossed its nausea threshold: the UI is told.
  void CameraNauseous();
  void CameraRecovered();
  /// No solid collider (outside the ignored layers) overlaps the circle.
  static bool SpotIsFree(engine::Vector2 point, float radius, int32_t ignoredLayers);
  /// The point lies inside a chamber of the chain (always, in a scene without one).
  static bool SpotIsInsideChain(engine::Vector2 point);

  /// The living bipeds' centre is taken every frame; which bipeds are under the container
  /// changes only with the hierarchy, so their list is kept while its version stays (any
  /// destruction changes the version before the object goes, so no pointer here dangles).
  std::vector<Biped*> _centroidBipeds;
  uint64_t _centroidVersion = 0;
  const engine::Transform* _centroidContainer = nullptr;
  /// Tells the screen, once per touch, that the ninja cannot go where it was tapped.
  void RefuseSpawn();
  /// The player the biped object belongs to (its aspect), else the scene's.
  static Player* PlayerOf(engine::GameObject& bipedObject);

  // Interface (scene references).
  engine::Handle<engine::GameObject> menuUi;
  engine::Handle<engine::Button> resumeBtn;
  engine::Handle<engine::Image> resumeImage;
  engine::Handle<engine::Text> resumeCount;
  engine::Handle<engine::Text> highScore;
  engine::Handle<engine::GameObject> completedUi;
  engine::Handle<engine::Text> completedScore;

  std::shared_ptr<game::Profile> _profile;
  engine::Handle<game::Inputter> _inputter;
  engine::Handle<game::GameCamera> _cameraController;
  engine::Handle<UISignal> _uISignal;
  Sounds _sounds;
  Effects _effects;
  /// An effect made from `effectTemplate` at a biped, in the effects container.
  static void CreateEffect(const engine::GameObject* effectTemplate, const Biped& at);
  std::vector<engine::Handle<Biped>> _bipeds;
  float _nextAllowBipedSpawnTime = 0.0f;
  int32_t _deadBipedCount = 0;
  int32_t _killStrayStepCount = 0;
  engine::Vector2 _bipedsCentroid;
  float _nextAllowPickup = 0.0f;

  /// Unscaled seconds between a death (or a completed level) and the panel that follows it.
  float _deathBeatSec = 0.8f;
  float _levelCompleteBeatSec = 1.1f;
  /// When a waiting panel comes (unscaled time), or -1.
  float _continueMenuAt = -1;
  float _gameOverAt = -1;
  float _levelCompleteAt = -1;
  void ShowPanelsAfterTheirBeat();
  int32_t _bestAtStart = 0;
  bool _newBestShown = false;
  uint64_t _lastTouchFrame = 0;
  bool _refusalShown = false;
  bool _gameOverShown = false;
  bool _levelCompleted = false;
  bool _linksInstalled = false;
  engine::Connection _cameraNauseous;
  engine::Connection _cameraRecovered;
};

}  // namespace game
