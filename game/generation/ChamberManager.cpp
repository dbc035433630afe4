/*
 * Plans a chain of chambers, spawns it as objects and keeps a window of it moving with the player.
 * Awake chooses the generator state and window size, Initialize sorts the templates and checks
 * them, and GenerateChambers plans a batch of ChamberPlacement values, of which SpawnChambers
 * makes the leading ones real. From then on UpdateAutoGeneration drives the work by chamber
 * number: it places a pick-up, extends the chain, drops the oldest chambers and renews the cap.
 * Layout draws come from _chamberRNG and pick-up draws from _pickupRNG, so choosing pick-ups never
 * shifts the layout. Initialize has to run before anything that draws, because it creates both
 * generators.
 */
#include "game/generation/ChamberManager.h"

#include <algorithm>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/diagnostics/Debug.h"
#include "game/generation/LevelContext.h"
#include "game/geometry/ExtensionMethods.h"
#include "game/sandbox/Globals.h"

namespace game {

QT_DEFINE_COMPONENT(ChamberManager)

namespace {

/// Exact clockwise quarter turns on screen (x right, y up).
engine::Vector2 QuarterTurnsClockwise(engine::Vector2 p, int turns) {
  // The mask folds any count into 0 to 3, so 5 turns act as 1. One turn takes (2, 1) to (1, -2).
  // Swapping and negating adds no rounding error, unlike a sine and cosine.
  switch (turns & 3) {
    case 1:
      return {p.y, -p.x};
    case 2:
      return {-p.x, -p.y};
    case 3:
      return {-p.y, p.x};
    default:
      return p;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ChamberPlacement

ChamberManager::ChamberPlacement::ChamberPlacement(RandomGen& randomGen,
                                                   game::Chamber* chamberTemplate)
    : _chamberTemplate(chamberTemplate) {
  if (chamberTemplate) {
    _pointA = chamberTemplate->EntryPointA();
    _pointB = chamberTemplate->EntryPointB();
    _directionA = chamberTemplate->EntryDirectionA();
    _directionB = chamberTemplate->EntryDirectionB();
    _templateBounds = chamberTemplate->Bounds();
    _templatePosition = chamberTemplate->transform()->localPosition();
  }
  // The draw is made even for a null template, so the number of draws does not depend on the
  // template.
  _entranceIsA = randomGen.Range(0, 2) == 0;
}

ChamberManager::ChamberPlacement::ChamberPlacement(RandomGen& randomGen,
                                                   game::Chamber* chamberTemplate,
                                                   Direction entranceDirection)
    : ChamberPlacement(randomGen, chamberTemplate) {
  // The delegated constructor has already settled the opening and left _rotation at none, so
  // EntranceDirection() still gives the authored direction here. The turn is measured from that to
  // the wanted one.
  _rotation = ExtensionMethods::GetClockwiseRotation(EntranceDirection(), entranceDirection);
}

engine::Vector2 ChamberManager::ChamberPlacement::Rotated(engine::Vector2 p) const {
  return QuarterTurnsClockwise(p, static_cast<int>(_rotation));
}

engine::Quaternion ChamberManager::ChamberPlacement::Rotation() const {
  // A positive angle about z turns counter-clockwise with x right and y up, hence the minus sign.
  // The result has to agree with QuarterTurnsClockwise, or the spawned chamber would not fit its
  // planned points and box.
  return ExtensionMethods::Rotate(engine::Quaternion::identity(),
                                  -90.0f * static_cast<float>(_rotation), {0, 0, 1},
                                  engine::Space::Self);
}

Direction ChamberManager::ChamberPlacement::EntranceDirection() const {
  return ExtensionMethods::RotateClockwise(_entranceIsA ? _directionA : _directionB, _rotation);
}

Direction ChamberManager::ChamberPlacement::ExitDirection() const {
  return ExtensionMethods::RotateClockwise(_entranceIsA ? _directionB : _directionA, _rotation);
}

engine::Vector2 ChamberManager::ChamberPlacement::EntrancePoint() const {
  return Position + Rotated(_entranceIsA ? _pointA : _pointB);
}

engine::Vector2 ChamberManager::ChamberPlacement::ExitPoint() const {
  return Position + Rotated(_entranceIsA ? _pointB : _pointA);
}

engine::Bounds ChamberManager::ChamberPlacement::Bounds() const {
  engine::Vector2 pivot = _templatePosition.xy();
  engine::Vector2 c = pivot + Rotated(_templateBounds.center.xy() - pivot) + Position;
  engine::Vector3 size = _templateBounds.size();
  // An odd number of quarter turns exchanges width and height: a 4 by 2 box becomes 2 by 4. A half
  // turn leaves the size alone.
  if (static_cast<int>(_rotation) & 1) std::swap(size.x, size.y);
  return engine::Bounds({c.x, c.y, _templateBounds.center.z}, size);
}

void ChamberManager::ChamberPlacement::SetEntrancePoint(engine::Vector2 position) {
  // The entrance is Position plus an offset that depends only on opening and rotation, so shifting
  // by the remaining distance lands exactly there. With Position (0, 0), entrance (-3, 0) and
  // target (10, 5), Position becomes (13, 5). The rotation must be final before this call.
  Position = Position + (position - EntrancePoint());
}

void ChamberManager::ChamberPlacement::DestroyRuntimeObjects() {
  // The pick-up is spawned beside the chamber under the shared container, not below it, so it
  // needs its own request. The check keeps an object already on its way out from being requested
  // twice.
  auto destroy = [](engine::Component* c) {
    if (c && !c->gameObject()->IsDestroyRequested()) engine::Object::Destroy(c->gameObject());
  };
  destroy(RuntimeChamber.Get());
  destroy(RuntimeTrigger.Get());
  destroy(RuntimePickup.Get());
}

// ---------------------------------------------------------------------------------------------
// ChamberManager

ChamberManager::ChamberManager(const ChamberManager& o)
    : engine::Component(o),
      _initialChamberRNGState(o._initialChamberRNGState),
      _chambersAtOnce(o._chambersAtOnce),
      _chamberTriggerTemplate(o._chamberTriggerTemplate),
      _minimumConsecutiveStraightChambers(o._minimumConsecutiveStraightChambers),
      _probabilityOfTurn(o._probabilityOfTurn),
      _startingChambers(o._startingChambers),
      _continuousChambers(o._continuousChambers),
      _progressiveCapChambers(o._progressiveCapChambers),
      _reversalPickupProbability(o._reversalPickupProbability),
      _minChambersBetweenCoins(o._minChambersBetweenCoins),
      _coinSpawnProbability(o._coinSpawnProbability),
      _pickups(o._pickups) {}

// These are the same fields the copy constructor takes over. A new tuning field has to be added in
// both places, or copies fall back to its default.
void ChamberManager::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_initialChamberRNGState);
  QT_FIELD(_chambersAtOnce);
  QT_FIELD(_chamberTriggerTemplate);
  QT_FIELD(_minimumConsecutiveStraightChambers);
  QT_FIELD(_probabilityOfTurn);
  QT_FIELD(_startingChambers);
  QT_FIELD(_continuousChambers);
  QT_FIELD(_progressiveCapChambers);
  QT_FIELD(_reversalPickupProbability);
  QT_FIELD(_minChambersBetweenCoins);
  QT_FIELD(_coinSpawnProbability);
  QT_FIELD(_pickups);
}

void ChamberManager::Awake() {
  if (LevelContext::level_no != 0) {
    _initialChamberRNGState = LevelContext::getCurrentLevelRNG();
    // Slots run from 0 to level_level, so a level_level of 5 gives six chambers with slot 5 as the
    // level's end. Both branches overwrite whatever the scene stored in these two fields.
    _chambersAtOnce = LevelContext::level_level + 1;
  } else {
    _initialChamberRNGState = LevelContext::freeModeState;
    _chambersAtOnce = 3;
  }
  Initialize();
  if (_valid) GenerateChambers(_chambersAtOnce);
}

void ChamberManager::Update() {
  // Numbers are shown counting from one; before the first entry the stored -1 shows as 0.
  Development::Debug::ShowValue("Current Chamber", std::to_string(_currentChamberNumber + 1));
}

void ChamberManager::OnDestroy() {
  // A later manager may have registered itself in Initialize already; destroying the older one
  // must not clear that entry.
  if (_singleton.Get() == this) _singleton.Reset();
}

void ChamberManager::Initialize() {
  _singleton = this;
  _currentPickup = PickupType::Normal;
  _currentChamberNumber = -1;
  // Far enough back that the default spacing of three is met before any coin has been given: -1
  // minus -32768 is 32767.
  _lastCoinChamberNumber = -32768;
  // Both constructions draw from the shared generator, so their order decides which seed each one
  // gets. Swapping them would change the pick-ups of a seeded run.
  _pickupRNG.emplace();
  _chamberRNG.emplace();
  // Only the layout generator is restored. With no stored state it keeps its fresh seed, and a
  // rejected state is logged without stopping generation.
  if (!_initialChamberRNGState.empty() && !_chamberRNG->SetStateJson(_initialChamberRNGState))
    engine::Log::Error("generation", "the stored layout state is not a generator state: " +
                                         _initialChamberRNGState);
  _straightChambers.clear();
  _turnChambers.clear();
  // The scene's order is kept within each list. It carries meaning: GetRandomChamberWithDirection
  // leaves out the tail of a list and GetLastChamberWithDirection takes its final entry.
  for (const auto& c : _continuousChambers) {
    if (!c) continue;
    (c->ChamberDirection() == ChamberDirection::Straight ? _straightChambers : _turnChambers)
        .push_back(c);
  }
  // Groups stand in the order their type first appears in the scene list, which keeps the type
  // index drawn in GetRandomPickup repeatable. A group is created only together with its first
  // member, so none is ever empty.
  _pickupsByType.clear();
  for (const auto& p : _pickups) {
    if (!p) continue;
    auto it = std::find_if(_pickupsByType.begin(), _pickupsByType.end(),
                           [&](const auto& e) { return e.first == p->PickupType(); });
    if (it == _pickupsByType.end()) {
      _pickupsByType.push_back({p->PickupType(), {}});
      // The push_back may have moved the storage and invalidated the iterator, so it is taken
      // anew.
      it = _pickupsByType.end() - 1;
    }
    it->second.push_back(p);
  }
  // Comes last because the check also counts the straight and turn lists filled above.
  _valid = CheckSceneData();
}

bool ChamberManager::CheckSceneData() {
  // Without these the draws below would index empty lists; a scene that lacks them makes no
  // chain at all rather than crashing.
  auto missing = [](const std::vector<engine::Handle<game::Chamber>>& list) {
    // One unset entry rejects the whole list, since a random draw could land on it and hand a null
    // template to the planner.
    return list.empty() || std::any_of(list.begin(), list.end(), [](const auto& h) { return !h; });
  };
  // The first problem found is the one reported. Pick-ups are not tested: the chain stands without
  // them, and SpawnPickup simply stops when nothing can be chosen.
  std::string problem;
  if (missing(_startingChambers))
    problem = "_startingChambers is empty or names a missing template";
  else if (missing(_continuousChambers))
    problem = "_continuousChambers is empty or names a missing template";
  else if (missing(_progressiveCapChambers))
    problem = "_progressiveCapChambers is empty or names a missing template";
  else if (_straightChambers.size() < 2)
    problem = "_continuousChambers holds fewer than two straight templates";
  else if (_turnChambers.size() < 2)
    problem = "_continuousChambers holds fewer than two turn templates";
  else if (!_chamberTriggerTemplate)
    problem = "_chamberTriggerTemplate is not set";
  if (problem.empty()) return true;
  engine::Log::Error("generation", gameObject()->Path() + ": " + problem + "; no chambers made");
  return false;
}

const std::vector<engine::Handle<game::Chamber>>& ChamberManager::ListFor(
    ChamberDirection d) const {
  return d == ChamberDirection::Straight ? _straightChambers : _turnChambers;
}

std::vector<std::vector<game::Chamber*>> ChamberManager::TemplateLists() const {
  // Reads the scene's lists instead of _straightChambers and _turnChambers, which are empty until
  // Initialize. Unset handles are dropped, so positions may differ from those in the scene.
  std::vector<std::vector<game::Chamber*>> lists(4);
  for (const auto& h : _startingChambers)
    if (h) lists[0].push_back(h.Get());
  for (const auto& h : _continuousChambers)
    if (h) lists[h->ChamberDirection() == ChamberDirection::Straight ? 1 : 2].push_back(h.Get());
  for (const auto& h : _progressiveCapChambers)
    if (h) lists[3].push_back(h.Get());
  return lists;
}

game::Chamber* ChamberManager::GetRandomChamber(ChamberType type) {
  // Every type other than the two caps, Tunnel included, draws from the whole continuous list:
  // straights, turns and the tail entries that the directed draw leaves out.
  const auto& list = type == ChamberType::StartingCap      ? _startingChambers
                     : type == ChamberType::ProgressiveCap ? _progressiveCapChambers
                                                           : _continuousChambers;
  return list[static_cast<size_t>(_chamberRNG->Range(0, static_cast<int>(list.size())))].Get();
}

game::Chamber* ChamberManager::GetRandomChamberWithDirection(ChamberDirection direction) {
  const auto& list = ListFor(direction);
  int n = static_cast<int>(list.size());
  // The upper bound is exclusive, so five templates give indices 0 to 2. A single template would
  // make the bound negative, which is why CheckSceneData asks for at least two per direction.
  return list[static_cast<size_t>(_chamberRNG->Range(0, n - 2))].Get();
}

game::Chamber* ChamberManager::GetLastChamberWithDirection(ChamberDirection direction) {
  const auto& list = ListFor(direction);
  int n = static_cast<int>(list.size());
  // Both bounds are the last index, so the result is fixed, yet the generator still advances.
  // Replacing this with list.back() would shift every later draw of the layout.
  return list[static_cast<size_t>(_chamberRNG->Range(n - 1, n - 1))].Get();
}

ChamberDirection ChamberManager::GetRandomChamberDirection() {
  // With the default 0.5, a draw of 0.3 gives a turn and 0.7 a straight.
  return _chamberRNG->Range(0.0f, 1.0f) <= _probabilityOfTurn ? ChamberDirection::Turn
                                                              : ChamberDirection::Straight;
}

int ChamberManager::GetStraightChamberCount(
    const std::vector<std::optional<ChamberPlacement>>& incompletePlacements,
    int currentIndex) const {
  int count = 0;
  // Slots below currentIndex must be filled; GenerateChambers ensures this by planning in order
  // and only ever stepping back to a filled slot. Later slots may hold leftovers of an abandoned
  // attempt and are not read.
  for (int i = currentIndex - 1; i >= 0; --i) {
    const game::Chamber* t = incompletePlacements[static_cast<size_t>(i)]->ChamberTemplate();
    if (!t || t->ChamberDirection() == ChamberDirection::Turn) return count;
    ++count;
  }
  // Reached only when the batch so far holds no turn. If the spawned chain ends turn, straight and
  // slot 0 is straight, the count for slot 1 is 2.
  for (auto it = _placedChambers.rbegin(); it != _placedChambers.rend(); ++it) {
    const game::Chamber* t = it->ChamberTemplate();
    if (!t || t->ChamberDirection() == ChamberDirection::Turn) return count;
    ++count;
  }
  return count;
}

void ChamberManager::GenerateChambers(int count) {
  if (!_valid || count <= 0) return;
  // A count of 3 plans five slots and spawns three. The two extra slots show whether the chain can
  // go on, so a dead end is re-planned while its cause can still be changed. They are then
  // discarded, and the next batch draws its own.
  const int length = count + GENERATION_LOOK_AHEAD;
  std::vector<std::optional<ChamberPlacement>> placements(static_cast<size_t>(length));
  int currentIndex = 0;
  bool hitConflict = false;
  int replans = 0;
  bool testOverlaps = true;
  // Backtracking search: a slot that fits moves the index forward, an overlap moves it back. The
  // generator is not rewound, so a repeated slot gets new draws instead of failing the same way
  // again.
  while (currentIndex < length) {
    // 1. The template.
    game::Chamber* chosen = nullptr;
    Choice choice = Choice::Continuous;
    // Tested before hitConflict, so re-planning slot 0 of the first batch draws another starting
    // cap and never a tunnel.
    if (currentIndex == 0 && _placedChambers.empty()) {
      chosen = GetRandomChamber(ChamberType::StartingCap);
      choice = Choice::StartingCap;
      engine::Log::Write("MYTAG StartingCap i = 0");
    } else if (hitConflict) {
      // A re-planned slot ignores the straight-run rule and may become any continuous template,
      // which widens the ways around the obstacle.
      chosen = GetRandomChamber(ChamberType::Tunnel);
      choice = Choice::Tunnel;
      engine::Log::Write("MYTAG hitConflict i = " + std::to_string(currentIndex));
    } else {
      // The direction is drawn only once enough straights stand in a row. With the default minimum
      // of two, a slot right after a turn is straight without a draw.
      ChamberDirection direction =
          GetStraightChamberCount(placements, currentIndex) < _minimumConsecutiveStraightChambers
              ? ChamberDirection::Straight
              : GetRandomChamberDirection();
      if (currentIndex == LevelContext::level_level && LevelContext::level_no != 0) {
        chosen = GetLastChamberWithDirection(direction);
        choice = Choice::LevelEnd;
      } else {
        chosen = GetRandomChamberWithDirection(direction);
      }
    }

    // 2. Where it joins the chain.
    Direction entranceDirection;
    engine::Vector2 entrancePoint;
    if (currentIndex >= 1) {
      const ChamberPlacement& q = *placements[static_cast<size_t>(currentIndex - 1)];
      // The openings must face each other: a predecessor leaving to the right needs an entrance
      // facing left.
      entranceDirection = ExtensionMethods::Inverse(q.ExitDirection());
      entrancePoint = q.ExitPoint();
    } else if (!_placedChambers.empty()) {
      const ChamberPlacement& q = _placedChambers.back();
      entranceDirection = ExtensionMethods::Inverse(q.ExitDirection());
      entrancePoint = q.ExitPoint();
    } else {
      // Only a chain with nothing to join draws its direction, from the values 0 and 1. This
      // happens again each time slot 0 of the first batch is re-planned.
      entranceDirection = static_cast<Direction>(_chamberRNG->Range(0, 2));
      entrancePoint = {0, 0};
    }

    // 3. The placement.
    auto& slot = placements[static_cast<size_t>(currentIndex)];
    // Replaces any placement left by an earlier attempt. The constructor draws the entrance
    // opening after the template was drawn; changing that order would change the layout a seed
    // produces.
    slot.emplace(*_chamberRNG, chosen, entranceDirection);
    slot->SetEntrancePoint(entrancePoint);
    slot->choice = choice;

    // 4. Overlap against the batch (not the direct predecessor), then the spawned window.
    int conflictSlot = -1;
    bool conflictSpawned = false;
    if (testOverlaps) {
      const engine::Bounds box = slot->Bounds();
      // The direct predecessor is left out because the two meet at the joint. Searching from the
      // newest slot backwards finds the closest conflict and throws away as little of the plan as
      // possible.
      for (int j = currentIndex - 2; j >= 0 && conflictSlot < 0; --j)
        if (box.Intersects(placements[static_cast<size_t>(j)]->Bounds())) conflictSlot = j;
      if (conflictSlot < 0) {
        // Slot 0 follows the newest spawned chamber, so that one is skipped; for every later slot
        // it is an ordinary obstacle and is tested.
        size_t n = _placedChambers.size();
        if (currentIndex == 0 && n > 0) --n;  // the newest is the direct predecessor
        for (size_t k = n; k-- > 0;)
          if (box.Intersects(_placedChambers[k].Bounds())) {
            conflictSpawned = true;
            break;
          }
      }
    }

    // 5. Outcome.
    if (conflictSlot >= 0 || conflictSpawned) {
      hitConflict = true;
      // When slot 4 hits slot 1, planning resumes at slot 1 with a tunnel draw and slots 1 to 4
      // are laid out anew. Spawned chambers cannot be moved, so a hit on one restarts the batch
      // from slot 0.
      currentIndex = conflictSlot >= 0 ? conflictSlot : 0;
      if (++replans >= MAX_REPLANS_PER_BATCH) {
        // Planning must end: the rest of this batch is laid out without overlap tests.
        engine::Log::Error("generation", "gave up re-planning chamber " +
                                             std::to_string(_nextChamberNumber + currentIndex) +
                                             " after " + std::to_string(replans) +
                                             " conflicts; the batch is laid out with overlaps");
        // Without tests no further conflict can arise, so each remaining pass advances one slot
        // and the loop ends. The flag is local, so the next batch tests again.
        testOverlaps = false;
      }
    } else {
      hitConflict = false;
      ++currentIndex;
    }
  }
  _lastReplanCount = replans;
  SpawnChambers(placements, 0, count);
}

void ChamberManager::SpawnChambers(std::vector<std::optional<ChamberPlacement>>& placements,
                                   int index, int count) {
  for (int i = index; i < count; ++i) {
    ChamberPlacement& p = *placements[static_cast<size_t>(i)];
    // The cast relies on the DifficultyRatable found on the copy being the Chamber itself.
    p.RuntimeChamber = static_cast<game::Chamber*>(SpawnDifficultyRatedObject(
        p.ChamberTemplate(), {p.Position.x, p.Position.y, 0}, p.Rotation()));
    game::Chamber* copy = p.RuntimeChamber.Get();
    const engine::Bounds box = p.Bounds();
    if (copy && _chamberTriggerTemplate) {
      // The planned box is already axis-aligned with its sides swapped for odd turns, so the
      // trigger takes no rotation of its own.
      game::Trigger* trigger =
          engine::Instantiate(_chamberTriggerTemplate.Get(), box.center,
                              engine::Quaternion::identity(), copy->transform());
      if (trigger) {
        // A level's last chamber gets a thin strip through its centre; free-mode triggers
        // cover their whole chamber.
        float w = box.size().x;
        if (LevelContext::level_no != 0 && i >= LevelContext::level_level) w /= 9.0f;
        if (auto* box2d = trigger->GetComponent<engine::BoxCollider2D>())
          box2d->SetSize({w, box.size().y});
        trigger->SetChamber(copy);
        trigger->SetChamberNumber(_nextChamberNumber);
        p.RuntimeTrigger = trigger;
      }
    }
    // Number and window grow together even when no copy was made, because UpdateAutoGeneration
    // finds a chamber's place in the window from its number.
    ++_nextChamberNumber;
    // The slot is moved from here, so the listener gets the stored element. That reference holds
    // only until the window changes.
    _placedChambers.push_back(std::move(p));
    if (_spawnListener) _spawnListener(_placedChambers.back());
  }
}

DifficultyRatable* ChamberManager::SpawnDifficultyRatedObject(
    const DifficultyRatable* objectTemplate, engine::Vector3 position,
    engine::Quaternion rotation) {
  if (!objectTemplate) return nullptr;
  engine::Transform* parent = nullptr;
  // Without Globals the copy is made with no parent.
  if (Globals* g = Globals::singleton()) parent = g->containers.chambers.Get();
  engine::GameObject* copy =
      engine::Instantiate(objectTemplate->gameObject(), position, rotation, parent);
  return copy ? copy->GetComponent<DifficultyRatable>() : nullptr;
}

void ChamberManager::UpdateAutoGeneration(int enteredChamberNumber) {
  // The oldest chamber in the window has number _nextChamberNumber - _chambersAtOnce, so this is
  // the distance from it. With 3 at once and next number 3, entering chamber 2 gives index 2.
  const int index = _chambersAtOnce + enteredChamberNumber - _nextChamberNumber;
  if (index < 0 || index >= static_cast<int>(_placedChambers.size())) {
    engine::Log::Warning(
        "generation", "chamber " + std::to_string(enteredChamberNumber) + " is not in the window");
    return;
  }
  // Must come before streaming, which shifts the window and makes the index stale.
  SpawnPickup(_placedChambers[static_cast<size_t>(index)]);
  // Entering chamber 2 of 0 to 2 gives 2 > 1, so n is 1: chamber 3 is added, chamber 0 goes, and
  // chamber 2 now sits at the middle index 1.
  if (index > _chambersAtOnce / 2) {
    const int n = index - _chambersAtOnce / 2;
    // Extending comes before removal, so the new chambers are tested against the old ones still
    // standing.
    GenerateChambers(n);
    for (int k = 0; k < n && !_placedChambers.empty(); ++k) {
      // A placement holds only handles; erasing it without this call would leave its objects in
      // the world.
      _placedChambers.front().DestroyRuntimeObjects();
      _placedChambers.erase(_placedChambers.begin());
    }
    // PlaceCap overwrites the stored placement and with it the handles, so the old cap has to go
    // first. Before the first extension there is none.
    if (_placedProgressiveCapChamber) _placedProgressiveCapChamber->DestroyRuntimeObjects();
    PlaceCap();
  }
  // Going back to an earlier chamber never lowers the number.
  _currentChamberNumber = std::max(_currentChamberNumber, enteredChamberNumber);
}

bool ChamberManager::InsideChain(engine::Vector2 point, float margin) const {
  auto inside = [&](const ChamberPlacement& placement) {
    // A planned box counts only while its chamber copy exists.
    if (!placement.RuntimeChamber) return false;
    engine::Bounds box = placement.Bounds();
    engine::Vector3 mn = box.min(), mx = box.max();
    return point.x >= mn.x - margin && point.x <= mx.x + margin && point.y >= mn.y - margin &&
           point.y <= mx.y + margin;
  };
  for (const ChamberPlacement& placement : _placedChambers)
    if (inside(placement)) return true;
  return _placedProgressiveCapChamber && inside(*_placedProgressiveCapChamber);
}

void ChamberManager::PlaceCap() {
  if (_placedChambers.empty()) return;
  const ChamberPlacement& oldest = _placedChambers.front();
  game::Chamber* capTemplate = GetRandomChamber(ChamberType::ProgressiveCap);
  // The cap meets the oldest chamber at its entrance, facing the opposite way. Template and
  // opening are both drawn from the layout generator, so caps are part of the seeded sequence and
  // influence later batches.
  _placedProgressiveCapChamber.emplace(*_chamberRNG, capTemplate,
                                       ExtensionMethods::Inverse(oldest.EntranceDirection()));
  ChamberPlacement& cap = *_placedProgressiveCapChamber;
  cap.SetEntrancePoint(oldest.EntrancePoint());
  cap.choice = Choice::ProgressiveCap;
  // The cap gets no trigger and no number and stays out of _placedChambers, so the window
  // arithmetic is unaffected.
  cap.RuntimeChamber = static_cast<game::Chamber*>(
      SpawnDifficultyRatedObject(capTemplate, {cap.Position.x, cap.Position.y, 0}, cap.Rotation()));
  if (_spawnListener) _spawnListener(cap);
}

// ---------------------------------------------------------------------------------------------
// Pick-ups

void ChamberManager::SetCurrentPickup(PickupType type) {
  // Other types leave the earlier value standing: passing Coin while Nitro is recorded keeps
  // Nitro.
  if (type == PickupType::Normal || type == PickupType::Nitro || type == PickupType::Normous)
    _currentPickup = type;
}

game::Pickup* ChamberManager::GetRandomPickup() {
  auto find = [this](PickupType t) -> const std::vector<engine::Handle<game::Pickup>>* {
    for (const auto& e : _pickupsByType)
      if (e.first == t) return &e.second;
    return nullptr;
  };
  auto pick = [this](const std::vector<engine::Handle<game::Pickup>>& list) {
    return list[static_cast<size_t>(_pickupRNG->Range(0, static_cast<int>(list.size())))].Get();
  };

  // A way back to Normal is tried first, and only while another type is recorded. A failed chance
  // falls through to coins and then to power-ups.
  if (_currentPickup != PickupType::Normal)
    if (const auto* normal = find(PickupType::Normal))
      if (_pickupRNG->Range(0.0f, 1.0f) <= _reversalPickupProbability) return pick(*normal);

  // With the default spacing of three and the last coin recorded at 4, coins are possible again
  // from 7.
  if (_currentChamberNumber - _lastCoinChamberNumber >= _minChambersBetweenCoins)
    if (const auto* coins = find(PickupType::Coin))
      if (_pickupRNG->Range(0.0f, 1.0f) <= _coinSpawnProbability) {
        // UpdateAutoGeneration raises _currentChamberNumber only after the pick-up is placed, so
        // this is the number before the chamber being entered. The spacing test reads the same
        // value, so the distances still agree.
        _lastCoinChamberNumber = _currentChamberNumber;
        return pick(*coins);
      }

  // Listeners add to this through the reference; with none attached it stays 0.
  int inactive = 0;
  OnCountInactiveBipeds.Invoke(inactive);
  int newCount = 1;
  if (Globals* g = Globals::singleton()) newCount = g->bipeds.newPowerupBipedCount;
  std::vector<const std::vector<engine::Handle<game::Pickup>>*> types;
  for (const auto& e : _pickupsByType) {
    if (e.first == PickupType::Coin || e.first == PickupType::Normal) continue;
    // New is offered only when enough bipeds are waiting: one inactive against a count of two
    // rules it out.
    if (e.first == PickupType::New && inactive < newCount) continue;
    types.push_back(&e.second);
  }
  // The scene must offer a power-up besides Normal, Coin and New; without one there is nothing
  // to give.
  if (types.empty()) return nullptr;
  // The type is drawn first and the pick-up second, so a type's chance does not grow with its
  // number of variants. With three Nitro and one New on offer, each type has one half and each
  // Nitro one sixth.
  const auto& list =
      *types[static_cast<size_t>(_pickupRNG->Range(0, static_cast<int>(types.size())))];
  return pick(list);
}

void ChamberManager::SpawnPickup(ChamberPlacement& placement) {
  game::Chamber* chamber = placement.RuntimeChamber.Get();
  // Returning before GetRandomPickup leaves the generator and the coin spacing untouched for
  // chambers that cannot hold a pick-up.
  if (!chamber || chamber->PickupPoints().empty()) return;
  game::Pickup* chosen = GetRandomPickup();
  if (!chosen) return;
  engine::Vector2 local = ExtensionMethods::Random(chamber->PickupPoints(), *_pickupRNG);
  // Pick-up points are local to the chamber, so its transform applies the placement's turn and
  // position.
  engine::Vector3 world = chamber->transform()->TransformPoint(engine::Vector3(local));
  placement.RuntimePickup = static_cast<game::Pickup*>(
      SpawnDifficultyRatedObject(chosen, world, engine::Quaternion::identity()));
}

}  // namespace game
