/*
 * Records the run through each numbered level and plays the best stored run back beside it as a
 * pale sprite. A scene load only marks a start as pending; the next AfterLateUpdate sets the level
 * up, then records, then moves the ghost. Recording gathers input for each frame and timed track
 * points for one biped until the player completes the level, when the run is written to disk if it
 * beats the stored one. Recording and playback share timeSinceLevelLoad as their clock, so a point
 * taken at 3.2 s is looked up by that same level time.
 */
#include "game/gameplay/GhostModule.h"

#include <cmath>

#include "engine/core/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/FileService.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Options.h"
#include "game/bipeds/Biped.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Player.h"
#include "game/generation/LevelContext.h"
#include "game/sandbox/GameSettings.h"

namespace game {

GhostModule::GhostModule() {
  _sceneLoaded = engine::SceneManager::sceneLoaded.Add([this](engine::Scene* s, auto) {
    // Dropping the flag here discards a run cut short by a restart or a return to the menu: it
    // never reaches Finish, so nothing is stored. Level 0, free mode, has no ghost.
    _recording = false;
    _pendingStart = s && s->name() == GameManager::GAME_SCENE_NAME && LevelContext::level_no != 0;
  });
}

int GhostModule::StartUp(const engine::Options& o) {
  if (!o.dumpChain) engine::Engine::instance().AddModule(std::make_unique<GhostModule>());
  return -1;
}

std::optional<GhostRun> GhostModule::Load(int level) {
  const std::string path = GhostRun::PathFor(level);
  engine::FileService::RemoveStaleTemporaries(path);
  engine::FileReadResult file =
      engine::FileService::ReadWhole(path, engine::FileService::MAX_DOCUMENT_BYTES);
  // A level without a stored run is the normal first case and stays silent; an unreadable or
  // unparsable file gives the same empty result but is logged.
  if (file.status == engine::FileReadResult::Status::Missing) return std::nullopt;
  GhostRun run;
  std::string error = file.ok() ? "" : file.error;
  if (file.ok() && GhostRun::FromText(file.data, level, run, error)) return run;
  engine::Log::Info("ghosts",
                    GhostRun::FileName(level) + " is damaged and was passed over: " + error);
  return std::nullopt;
}

bool GhostModule::ghostShown() const {
  const engine::GameObject* ghost = _ghost.Get();
  return ghost && ghost->activeSelf();
}

std::optional<float> GhostModule::bestSeconds() const {
  if (!_best) return std::nullopt;
  return _best->seconds;
}

void GhostModule::BeginFrame(uint64_t frameIndex) {
  _frame = frameIndex;
}

void GhostModule::StartLevel() {
  _pendingStart = false;
  _recording = true;
  // Record runs later in this same call, so the first captured frame is numbered exactly
  // LEVEL_FIRST_FRAME.
  _firstFrame = static_cast<int64_t>(_frame);
  _nextPointTime = 0;
  _run = GhostRun{};
  _run.level = LevelContext::level_no;
  _input.Clear();
  _ghostSprites.clear();
  _ghost = nullptr;
  _ghostRenderer = nullptr;
  // Loaded even when ghosts are switched off, because Finish still needs the time to beat.
  _best = Load(_run.level);
  if (!_best || engine::Prefs::GetInt(GameSettings::GHOSTS_KEY, 1) == 0) return;
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  if (!scene) return;
  engine::GameObject* ghost = scene->CreateGameObject("Ghost");
  auto* renderer = ghost->AddComponent<engine::SpriteRenderer>();
  renderer->SetSortingLayerName("Default");
  // Behind the ninja itself, which draws at 10.
  renderer->SetSortingOrder(9);
  renderer->SetColor({0.82f, 0.9f, 1.0f, GHOST_ALPHA});
  for (const std::string& name : _best->sprites) {
    std::shared_ptr<engine::Sprite> sprite;
    try {
      sprite = engine::AssetDatabase::Load<engine::Sprite>(name);
    } catch (const engine::AssetError&) {
      // A picture the game no longer has: that pose shows the one before.
    }
    // A null is pushed too: points refer to sprites by index, and skipping one would shift all the
    // later pictures.
    _ghostSprites.push_back(sprite);
  }
  ghost->SetActive(false);
  _ghost = ghost;
  _ghostRenderer = renderer;
}

void GhostModule::Record() {
  _input.Capture(static_cast<int64_t>(_frame) - _firstFrame + LEVEL_FIRST_FRAME);
  Player* player = Player::Find();
  if (!player) return;
  const float t = engine::Time::timeSinceLevelLoad();
  // With no living, active biped the due time stays put, so the next frame tries again.
  if (t >= _nextPointTime) {
    for (Biped* biped : player->Bipeds()) {
      if (!biped || biped->Dead() || !biped->gameObject()->activeSelf()) continue;
      GhostRun::Point p;
      p.t = t;
      const engine::Transform* tr = biped->transform();
      p.position = tr->position().xy();
      p.angleDeg = tr->rotation().RollDegrees();
      p.flipX = tr->localScale().x < 0;
      if (const auto* r = biped->GetComponent<engine::SpriteRenderer>(); r && r->sprite())
        p.sprite = _run.SpriteIndex(r->sprite()->name());
      if (_run.track.size() < GhostRun::MAX_POINTS) _run.track.push_back(p);
      // Counted from the actual time, not the due time, so a long frame causes no burst of
      // catch-up points. At 10 points per second, a point taken at 1.07 makes the next due at
      // 1.17.
      _nextPointTime = t + 1.0f / POINTS_PER_SECOND;
      break;
    }
  }
  if (player->LevelCompleted()) Finish();
}

void GhostModule::Finish() {
  _recording = false;
  _run.seconds = engine::Time::timeSinceLevelLoad();
  _run.events = _input.events();
  // A tie keeps the older run: 42.5 s against a stored 42.5 s writes nothing. After a faster run
  // is saved, _best still holds the old one until the next StartLevel.
  if (_run.track.empty() || (_best && _best->seconds <= _run.seconds)) return;
  const std::string path = GhostRun::PathFor(_run.level);
  engine::FileWriteResult written = engine::FileService::ReplaceWhole(path, _run.ToText());
  if (!written) {
    engine::Log::Warning("ghosts", "the best run of level " + std::to_string(_run.level) +
                                       " was not kept: " + written.error);
    return;
  }
  char line[160];
  std::snprintf(line, sizeof line, "the best run of level %d (%.2f s) is kept in %s", _run.level,
                _run.seconds, GhostRun::FileName(_run.level).c_str());
  engine::Log::Info("ghosts", line);
}

void GhostModule::ShowGhost() {
  engine::GameObject* ghost = _ghost.Get();
  engine::SpriteRenderer* renderer = _ghostRenderer.Get();
  if (!ghost || !renderer || !_best) return;
  GhostRun::Point p;
  const bool shown = _best->At(engine::Time::timeSinceLevelLoad(), p);
  if (ghost->activeSelf() != shown) ghost->SetActive(shown);
  if (!shown) return;
  engine::Transform* t = ghost->transform();
  t->SetPositionAndRotation({p.position.x, p.position.y, 0.0f},
                            engine::Quaternion::RollDeg(p.angleDeg));
  t->SetLocalScale({p.flipX ? -1.0f : 1.0f, 1.0f, 1.0f});
  if (p.sprite >= 0 && static_cast<size_t>(p.sprite) < _ghostSprites.size() &&
      _ghostSprites[static_cast<size_t>(p.sprite)])
    renderer->SetSprite(_ghostSprites[static_cast<size_t>(p.sprite)]);
}

void GhostModule::AfterLateUpdate() {
  if (_pendingStart) StartLevel();
  if (_recording) Record();
  ShowGhost();
}

}  // namespace game
