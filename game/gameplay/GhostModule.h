#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/input/InputEventLog.h"
#include "engine/runtime/Engine.h"
#include "game/gameplay/GhostRun.h"

namespace engine {
struct Options;
class GameObject;
class Sprite;
class SpriteRenderer;
}  // namespace engine

namespace game {

/// Ghosts: every level played is recorded (its input and the ninja's track), and a completed
/// run faster than the level's kept ghost replaces it in the data folder, written whole like
/// the save. While a level with a ghost is played, a faint ninja follows the ghost's track in
/// step with the game's time. The preference "ghosts" (GameSettings::GHOSTS_KEY, default 1) set
/// to 0 hides it; runs are
/// still kept. A damaged ghost file is passed over with one log line (and replaced by the next
/// completed run).
///
/// It lives beside the scenes, not in them: the recording touches nothing of the game, and the
/// ghost is a picture only (no body, not a biped), so a level plays the same with or without it.
class GhostModule : public engine::EngineModule {
 public:
  /// Points of the track a second (every other frame at 60).
  static constexpr float POINTS_PER_SECOND = 30.0f;
  /// A level started with --level N plays its first frame on this frame of the program; the
  /// ghost's input is written as if the run had started so.
  static constexpr int64_t LEVEL_FIRST_FRAME = 1;
  /// How the ghost looks: a pale, see-through ninja.
  static constexpr float GHOST_ALPHA = 0.38f;

  GhostModule();
  /// The start-up step: ghosts in every run that plays (not in a chain dump).
  static int StartUp(const engine::Options& o);
  void BeginFrame(uint64_t frameIndex) override;
  void AfterLateUpdate() override;

  /// The kept ghost of a level, or nothing (none, or a damaged file: logged once).
  static std::optional<GhostRun> Load(int level);

  /// The ghost is in sight now (a level is played, its ghost kept and shown, the run on).
  bool ghostShown() const;
  /// The kept best time of the level being played (seconds), or nothing.
  std::optional<float> bestSeconds() const;

 private:
  void StartLevel();
  void Record();
  void Finish();
  void ShowGhost();

  engine::Connection _sceneLoaded;
  bool _pendingStart = false;
  bool _recording = false;
  uint64_t _frame = 0;
  int64_t _firstFrame = 0;
  float _nextPointTime = 0;
  GhostRun _run;
  engine::InputEventLog _input;
  std::optional<GhostRun> _best;
  engine::Handle<engine::GameObject> _ghost;
  engine::Handle<engine::SpriteRenderer> _ghostRenderer;
  std::vector<std::shared_ptr<engine::Sprite>> _ghostSprites;
};

}  // namespace game
