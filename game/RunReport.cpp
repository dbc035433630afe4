#include "game/RunReport.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Report.h"
#include "engine/services/BackendClient.h"
#include "engine/services/DailyRewardBadge.h"
#include "engine/services/DailyRewardCalendar.h"
#include "engine/services/DailyRewardScreen.h"
#include "engine/services/NotificationService.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Text.h"
#include "game/bipeds/Biped.h"
#include "game/bipeds/BipedAnimator.h"
#include "game/bipeds/DizzyStars.h"
#include "game/camera/GameCamera.h"
#include "game/diagnostics/Debug.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GhostModule.h"
#include "game/gameplay/HighScore.h"
#include "game/gameplay/Player.h"
#include "game/generation/ChamberManager.h"
#include "game/generation/MyLevelManager.h"
#include "game/generation/Pickup.h"
#include "game/persistence/InvestmentManager.h"
#include "game/persistence/Profile.h"
#include "game/sandbox/Globals.h"
#include "game/sandbox/SandboxManager.h"
#include "game/services/Leaderboard.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/ReminderBanner.h"
#include "game/world/Beam.h"
#include "game/world/Projectile.h"

namespace game {

namespace {

constexpr const char* PREF_LEVEL_REACHED = "level_reached";

std::string PickupName(PickupType type) {
  const int i = static_cast<int>(type);
  using Names = engine::EnumNames<PickupType>;
  return i >= 0 && i < Names::count ? Names::names[i] : std::to_string(i);
}

void PlayerFields(engine::Report& r, Player& player) {
  if (const auto& profile = player.Profile()) r.SetInt("score", profile->Score());
  if (SandboxManager* sandbox = SandboxManager::singleton())
    r.SetFloat("worldAngle", sandbox->WorldAngle());
  r.SetInt("bipeds", player.ActiveBipedCount());
  r.SetInt("deadBipeds", player.DeadBipedCount());
  r.SetBool("gameOver", player.GameOverShown());
  r.SetBool("levelComplete", player.LevelCompleted());
  r.SetFloat("timeScale", engine::Time::timeScale());
  // Extra figures the scenario tests read: which way gravity pulls, how the view is turned,
  // and the progress preference.
  engine::Vector2 g = engine::Physics2D::gravity();
  const char* pull =
      std::fabs(g.x) > std::fabs(g.y) ? (g.x > 0 ? "right" : "left") : (g.y > 0 ? "up" : "down");
  r.SetString("gravityDirection", pull);
  if (game::GameCamera* camera = player.GameCamera()) {
    r.SetInt("cameraAngle",
             engine::Mathf::RoundToInt(camera->transform()->rotation().RollDegrees()));
    r.SetBool("nauseous", camera->Nauseous());
    // The smoothness of the last half second, in screen pixels per frame: the smallest and
    // largest distance the followed ninja was drawn to move.
    const auto& steps = camera->RecentFollowSteps();
    const auto* view = camera->GetComponent<engine::Camera>();
    if (!steps.empty() && view && view->orthographicSize() > 0) {
      float pixels = engine::Screen::height() / (2.0f * view->orthographicSize());
      auto [lo, hi] = std::minmax_element(steps.begin(), steps.end());
      r.SetFloat("followStepMinPx", *lo * pixels);
      r.SetFloat("followStepMaxPx", *hi * pixels);
    }
  }
  // The first living ninja, in world units: enough to see it jump and land.
  for (Biped* biped : player.Bipeds()) {
    if (!biped || biped->Dead() || !biped->gameObject()->activeSelf()) continue;
    engine::Vector3 p = biped->transform()->position();
    r.SetFloat("bipedX", p.x);
    r.SetFloat("bipedY", p.y);
    r.SetBool("grounded", biped->Grounded());
    r.SetBool("bipedShown", !biped->Vanished());
    if (const auto* stars = biped->gameObject()->GetComponentInChildren<DizzyStars>())
      r.SetBool("dizzyStars", stars->showing());
    if (const auto* animator = biped->GetComponent<BipedAnimator>()) {
      r.SetString("bipedPose", animator->state());
      if (const engine::SpriteRenderer* sr = biped->GetComponent<engine::SpriteRenderer>())
        if (sr->sprite()) r.SetString("bipedSprite", sr->sprite()->name());
    }
    break;
  }
  r.SetInt("levelReached", engine::Prefs::GetInt(PREF_LEVEL_REACHED, 1));
  // What the heads-up display says, as the player reads it.
  if (engine::Text* best = player.HighScore()) r.SetString("bestShown", best->text());
  // Effects still playing, by template name ("EffectPickup,EffectPuff"), in the effects folder.
  if (Globals* globals = Globals::singleton())
    if (engine::Transform* effects = globals->containers.effects.Get()) {
      std::string names;
      for (engine::Transform* t : effects->children()) {
        std::string n = t->gameObject()->name();
        if (auto cut = n.find("(Clone)"); cut != std::string::npos) n.erase(cut);
        names += (names.empty() ? "" : ",") + n;
      }
      r.SetString("effects", names);
    }
}

void ChainFields(engine::Report& r, ChamberManager& m) {
  r.SetInt("chambersSpawned", m.nextChamberNumber());
  r.SetInt("currentChamber", m.currentChamberNumber());
  r.SetString("currentPickup", PickupName(m.CurrentPickup()));
  // The pick-ups still lying in the chain, by chamber: "2:Nitro,3:Coin".
  std::string waiting;
  const auto& placed = m.placedChambers();
  for (size_t i = 0; i < placed.size(); ++i) {
    Pickup* pickup = placed[i].RuntimePickup.Get();
    if (!pickup || !pickup->gameObject()->activeInHierarchy()) continue;
    // The window of placed chambers ends chambersAtOnce before the next number.
    const int number = static_cast<int>(i) + m.nextChamberNumber() - m.chambersAtOnce();
    if (!waiting.empty()) waiting += ",";
    waiting += std::to_string(number) + ":" + PickupName(pickup->PickupType());
  }
  r.SetString("pickupsWaiting", waiting);
}

// The shop and designer: the first design's name and what it wears, and what is owned, by
// catalogue name.
void ProfileFields(engine::Report& r, const Profile& p) {
  InvestmentManager* catalogue = InvestmentManager::singleton();
  if (!catalogue) return;
  auto owned = [](const std::vector<Unlockable>& entries) {
    std::string out;
    for (const Unlockable& u : entries)
      if (u.Unlocked()) out += (out.empty() ? "" : ",") + u.Name();
    return out;
  };
  r.SetString("ownedCostumes", owned(catalogue->UnlockableCostumes()));
  r.SetString("ownedEffects", owned(catalogue->UnlockableEffects()));
  if (p.bipedDesigns.empty()) return;
  const BipedDesign& d = p.bipedDesigns[0];
  r.SetString("designName", d.Name());
  auto name = [](const std::vector<Unlockable>& entries, int i) {
    return i >= 0 && static_cast<size_t>(i) < entries.size()
               ? entries[static_cast<size_t>(i)].Name()
               : std::to_string(i);
  };
  r.SetString("costume", name(catalogue->UnlockableCostumes(), d.SpriteIndex()));
  r.SetString("effect", name(catalogue->UnlockableEffects(), d.EffectIndex()));
}

// The menus: the screen that has the keyboard and gamepad focus (the top focus scope) and the
// element focused in it, by name; scenarios walk the menus by these.
void MenuFields(engine::Report& r) {
  engine::FocusScope* top = engine::FocusScope::Top();
  if (top)
    r.SetString("screen", top->gameObject()->name());
  else
    r.SetNull("screen");
  engine::EventSystem* es = engine::EventSystem::current();
  engine::GameObject* focus = es ? es->currentSelectedGameObject() : nullptr;
  if (top && focus && top->Contains(focus))
    r.SetString("focus", focus->name());
  else
    r.SetNull("focus");
}

/// What the title menu's online screens show: the board's rows and the player's own, the
/// daily reward, reminders.
void OnlineFields(engine::Report& r) {
  auto text = [](const engine::Handle<engine::Text>& t) {
    return t.Get() ? t.Get()->text() : std::string();
  };
  std::vector<Leaderboard*> boards;
  engine::Lifecycle::FindObjectsOfType(boards, true);
  if (!boards.empty()) {
    Leaderboard& b = *boards.front();
    r.SetString("boardMyRank", text(b.my_rank_text));
    r.SetString("boardMyName", text(b.my_name_text));
    r.SetString("boardMyScore", text(b.my_score_text));
    r.SetString("boardMyCountry", text(b.my_country_text));
    r.SetString("boardTop1Name", text(b.name_1_text));
    r.SetString("boardTop1Score", text(b.score_1_text));
    r.SetString("boardTop1Country", text(b.country_1_text));
  }
  r.SetString("userName", engine::Prefs::GetString(Leaderboard::PREF_NAME));
  if (engine::BackendClient::HasInstance())
    r.SetInt("backendPending", static_cast<long long>(engine::BackendClient::Instance().pending()));
  std::vector<engine::DailyRewardScreen*> daily;
  engine::Lifecycle::FindObjectsOfType(daily, true);
  if (!daily.empty()) {
    engine::DailyRewardCalendar& c = engine::DailyRewardCalendar::Instance();
    r.SetInt("dailyStreak", c.streak());
    r.SetBool("dailyReady", c.status() == engine::DailyRewardCalendar::Status::Ready);
    r.SetString("dailyStatus", daily.front()->statusLine());
  }
  std::vector<engine::DailyRewardBadge*> badges;
  engine::Lifecycle::FindObjectsOfType(badges, true);
  if (!badges.empty()) r.SetBool("dailyBadge", badges.front()->shown());
  std::vector<ReminderBanner*> banners;
  engine::Lifecycle::FindObjectsOfType(banners, true);
  if (!banners.empty()) {
    r.SetBool("reminderBanner", banners.front()->shown());
    r.SetInt("remindersScheduled",
             static_cast<long long>(engine::NotificationService::Instance().scheduled().size()));
  }
}

/// The hazards: how many beams are on, the shots in flight and stuck, and whether the first
/// living ninja is in water and how fast it moves.
void HazardFields(engine::Report& r, Player& player) {
  std::vector<Beam*> beams;
  engine::Lifecycle::FindObjectsOfType(beams, true);
  int on = 0;
  for (const Beam* b : beams) on += b->gameObject()->activeInHierarchy();
  r.SetInt("beams", static_cast<long long>(beams.size()));
  r.SetInt("beamsOn", on);
  std::vector<Projectile*> shots;
  engine::Lifecycle::FindObjectsOfType(shots, false);
  int stuck = 0;
  for (const Projectile* p : shots) stuck += p->Stuck();
  r.SetInt("shotsFlying", static_cast<long long>(shots.size()) - stuck);
  r.SetInt("shotsStuck", stuck);
  for (Biped* biped : player.Bipeds()) {
    if (!biped || biped->Dead() || !biped->gameObject()->activeSelf()) continue;
    r.SetBool("submerged", biped->Submerged());
    if (const engine::Rigidbody2D* rb = biped->GetComponent<engine::Rigidbody2D>())
      r.SetFloat("bipedSpeed", rb->velocity().Magnitude());
    break;
  }
}

}  // namespace

void RunReport::Fill(engine::Report& r) {
  // Every field a run of the game has, in this order, null until something sets it.
  for (const char* k :
       {"score", "highScore", "coins", "worldAngle", "bipeds", "deadBipeds", "gameOver",
        "levelComplete", "levelNo", "chambersSpawned", "currentChamber", "timeScale"})
    r.Default(k);
  if (Player* player = Player::Find()) PlayerFields(r, *player);
  if (ChamberManager* chambers = ChamberManager::singleton()) ChainFields(r, *chambers);
  if (PauseMenu* pause = PauseMenu::Find()) r.SetBool("paused", pause->paused());
  // What the heads-up display shows of the moments of play, as the player sees it.
  if (engine::Scene* scene = engine::SceneManager::GetActiveScene()) {
    auto shown = [&](const char* field, const char* path) {
      if (engine::GameObject* go = scene->Find(path)) r.SetBool(field, go->activeInHierarchy());
    };
    shown("turnButtonDizzy", "OnScreenControls/Rotate/Dizzy");
    shown("newBestShown", "Canvas/HUD/NewBest");
    shown("nitroBadge", "Canvas/HUD/Powerups/Nitro");
    shown("normousBadge", "Canvas/HUD/Powerups/Normous");
    if (engine::GameObject* go = scene->Find("Canvas/HUD/Hint/Label"))
      if (auto* t = go->GetComponent<engine::Text>(); t && go->activeInHierarchy())
        r.SetString("hint", t->text());
    if (engine::GameObject* go = scene->Find("Canvas/LevelsPanel/Window/Locked/Text"))
      if (auto* t = go->GetComponent<engine::Text>(); t && go->activeInHierarchy())
        r.SetString("lockedNotice", t->text());
    if (engine::GameObject* go = scene->Find("MenuCanvas/ContinueMenu/Panel/Notice"))
      if (auto* t = go->GetComponent<engine::Text>()) r.SetString("continueNotice", t->text());
  }
  if (GameManager* m = GameManager::singleton(); m && m->Profile()) {
    r.SetInt("coins", m->Profile()->Coins());
    ProfileFields(r, *m->Profile());
  }
  r.SetInt("highScore", HighScore::Stored());
  OnlineFields(r);
  engine::Scene* s = engine::SceneManager::GetActiveScene();
  if (s && s->name() == GameManager::GAME_SCENE_NAME) {
    r.SetInt("levelNo", MyLevelManager::level_no);
    // The ghost of the level's best run: whether it is in sight, and the time it stands for.
    if (const auto* ghosts = engine::Engine::instance().FindModule<GhostModule>();
        ghosts && MyLevelManager::level_no != 0) {
      r.SetBool("ghostShown", ghosts->ghostShown());
      if (auto best = ghosts->bestSeconds())
        r.SetFloat("ghostSeconds", *best);
      else
        r.SetNull("ghostSeconds");
    }
  }
  MenuFields(r);
  if (Development::Debug* overlay = Development::Debug::singleton()) {
    r.SetBool("overlay", overlay->visible());
    if (const std::string* chamber = Development::Debug::FindValue("Current Chamber"))
      r.SetString("overlayCurrentChamber", *chamber);
  }
  if (Player* player = Player::Find()) HazardFields(r, *player);
}

}  // namespace game
