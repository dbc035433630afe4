#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "game/Enums.h"
#include "game/generation/Chamber.h"
#include "game/generation/Pickup.h"
#include "game/generation/RandomGen.h"
#include "game/generation/Trigger.h"

namespace game {

/// Lays out the world of the game scene: a seeded chain of chamber copies joined exit to
/// entrance. The first batch is spawned at creation (three chambers in free mode, the whole
/// level in level mode); entering chambers places their pick-ups, extends the chain, removes
/// chambers far behind and closes the way back with a cap.
class ChamberManager : public engine::Component {
  QT_COMPONENT(ChamberManager, engine::Component)

 public:
  static constexpr int GENERATION_LOOK_AHEAD = 2;
  /// Re-plans of one batch after which the layout stops testing overlaps for that batch. No
  /// chain of the shipped templates comes near it; it only guarantees that planning ends.
  static constexpr int MAX_REPLANS_PER_BATCH = 1000;

  /// How a placement's template was chosen (kept for tools and tests).
  enum class Choice {
    StartingCap = 0,
    Continuous = 1,
    Tunnel = 2,
    LevelEnd = 3,
    ProgressiveCap = 4
  };

  /// Where and how one template is put into the world: which opening is the entrance, a
  /// number of clockwise quarter turns and a position. Quarter turns are applied exactly, so
  /// the same draws give bit-identical layouts on every machine.
  class ChamberPlacement {
   public:
    /// One draw decides the entrance opening; no rotation, at the origin.
    ChamberPlacement(RandomGen& randomGen, game::Chamber* chamberTemplate);
    /// As above, then turned so that the entrance faces `entranceDirection`.
    ChamberPlacement(RandomGen& randomGen, game::Chamber* chamberTemplate,
                     Direction entranceDirection);

    game::Chamber* ChamberTemplate() const { return _chamberTemplate.Get(); }
    bool entranceIsA() const { return _entranceIsA; }
    QuarterlyRotation rotation() const { return _rotation; }

    /// Clockwise on screen by 90 degrees per quarter turn.
    engine::Quaternion Rotation() const;
    Direction EntranceDirection() const;
    Direction ExitDirection() const;
    engine::Vector2 EntrancePoint() const;
    engine::Vector2 ExitPoint() const;
    /// The template's box turned and moved with the placement (axis-aligned again).
    engine::Bounds Bounds() const;

    /// Moves the placement so that its entrance point lies at `position`.
    void SetEntrancePoint(engine::Vector2 position);
    /// Removes the chamber copy, its trigger and its pick-up, each only if it still exists.
    void DestroyRuntimeObjects();

    /// World position of the chamber's origin.
    engine::Vector2 Position;
    engine::Handle<game::Chamber> RuntimeChamber;
    engine::Handle<game::Pickup> RuntimePickup;
    engine::Handle<game::Trigger> RuntimeTrigger;
    Choice choice = Choice::Continuous;

   private:
    engine::Vector2 Rotated(engine::Vector2 p) const;

    engine::Handle<game::Chamber> _chamberTemplate;
    bool _entranceIsA = true;
    QuarterlyRotation _rotation = QuarterlyRotation::RotationNone;
    // The template's authored values, read once.
    engine::Vector2 _pointA, _pointB;
    Direction _directionA = Direction::Left, _directionB = Direction::Right;
    engine::Bounds _templateBounds;
    engine::Vector3 _templatePosition;
  };

  ChamberManager() = default;
  /// Copies carry the tuning, never the run-time chain.
  ChamberManager(const ChamberManager& o);

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  /// The running instance, or null.
  /// Asked while choosing a pick-up: the player adds the bipeds of its flock not in play.
  static inline engine::Event<int&> OnCountInactiveBipeds;

  static ChamberManager* singleton() { return _singleton.Get(); }

  void Initialize();

  game::Chamber* GetRandomChamber(ChamberType type);
  /// Never the last two templates of the direction's list.
  game::Chamber* GetRandomChamberWithDirection(ChamberDirection direction);
  /// The last template of the direction's list (still one draw).
  game::Chamber* GetLastChamberWithDirection(ChamberDirection direction);
  ChamberDirection GetRandomChamberDirection();
  /// Straight templates in a row before slot currentIndex, counted back through the batch and
  /// then through the spawned chain, up to the first turn.
  int GetStraightChamberCount(
      const std::vector<std::optional<ChamberPlacement>>& incompletePlacements,
      int currentIndex) const;
  /// Plans count placements plus the look-ahead and spawns the first count of them.
  void GenerateChambers(int count);
  void SpawnChambers(std::vector<std::optional<ChamberPlacement>>& placements, int index,
                     int count);
  /// A copy of the template's object at position and rotation under the chambers container.
  DifficultyRatable* SpawnDifficultyRatedObject(const DifficultyRatable* objectTemplate,
                                                engine::Vector3 position,
                                                engine::Quaternion rotation);
  /// A chamber was entered for the first time: its pick-up, and streaming past the middle.
  void UpdateAutoGeneration(int enteredChamberNumber);

  // Pick-ups.
  game::Pickup* GetRandomPickup();
  void SpawnPickup(ChamberPlacement& placement);
  PickupType CurrentPickup() const { return _currentPickup; }
  /// Only Normal, Nitro and Normous are recorded.
  void SetCurrentPickup(PickupType type);

  // State, for tools and tests.
  game::Trigger* ChamberTriggerTemplate() const { return _chamberTriggerTemplate.Get(); }
  const std::vector<ChamberPlacement>& placedChambers() const { return _placedChambers; }
  const std::optional<ChamberPlacement>& placedProgressiveCapChamber() const {
    return _placedProgressiveCapChamber;
  }
  int currentChamberNumber() const { return _currentChamberNumber; }
  int nextChamberNumber() const { return _nextChamberNumber; }
  int chambersAtOnce() const { return _chambersAtOnce; }
  const std::string& initialChamberRNGState() const { return _initialChamberRNGState; }
  /// The layout and pick-up generators (made by Initialize).
  RandomGen& chamberRNG() { return *_chamberRNG; }
  RandomGen& pickupRNG() { return *_pickupRNG; }
  /// The templates by list: starting caps, straight, turn, progressive caps (also before
  /// Initialize).
  std::vector<std::vector<game::Chamber*>> TemplateLists() const;
  /// Re-plans made by the latest GenerateChambers.
  int lastReplanCount() const { return _lastReplanCount; }
  /// False when the scene data cannot make a chain (the reason was logged once).
  bool valid() const { return _valid; }
  /// True when `point` lies in the box of a spawned chamber or of the cap, each grown by
  /// `margin` world units on every side. False while no chamber stands.
  bool InsideChain(engine::Vector2 point, float margin = 0.0f) const;
  /// Called after every spawned chamber and cap (tools watch the chain grow).
  void SetSpawnListener(std::function<void(const ChamberPlacement&)> listener) {
    _spawnListener = std::move(listener);
  }

 private:
  bool CheckSceneData();
  const std::vector<engine::Handle<game::Chamber>>& ListFor(ChamberDirection d) const;
  void PlaceCap();

  static inline engine::Handle<ChamberManager> _singleton;

  // Tuning.
  std::string _initialChamberRNGState;
  int _chambersAtOnce = 3;
  engine::Handle<game::Trigger> _chamberTriggerTemplate;
  uint16_t _minimumConsecutiveStraightChambers = 2;
  float _probabilityOfTurn = 0.5f;
  std::vector<engine::Handle<game::Chamber>> _startingChambers;
  std::vector<engine::Handle<game::Chamber>> _continuousChambers;
  std::vector<engine::Handle<game::Chamber>> _progressiveCapChambers;
  float _reversalPickupProbability = 0.3f;
  uint16_t _minChambersBetweenCoins = 3;
  float _coinSpawnProbability = 0.3f;
  std::vector<engine::Handle<game::Pickup>> _pickups;

  // Run-time state.
  // Made in Initialize: making one draws four times from the shared generator.
  std::optional<RandomGen> _chamberRNG;
  std::optional<RandomGen> _pickupRNG;
  int _currentChamberNumber = -1;
  int _nextChamberNumber = 0;
  std::vector<ChamberPlacement> _placedChambers;
  std::optional<ChamberPlacement> _placedProgressiveCapChamber;
  std::vector<engine::Handle<game::Chamber>> _straightChambers, _turnChambers;
  int _lastCoinChamberNumber = -32768;
  std::vector<std::pair<PickupType, std::vector<engine::Handle<game::Pickup>>>> _pickupsByType;
  PickupType _currentPickup = PickupType::Normal;
  int _lastReplanCount = 0;
  bool _valid = false;
  std::function<void(const ChamberPlacement&)> _spawnListener;
};

}  // namespace game
