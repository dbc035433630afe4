// The game's registration list: every component type the scene files may name, the operations
// authored actions call, and the game's start-up steps and report, in the order they start.
// A new component goes into the block of its folder; its authored-action methods go beside it.

#include "game/GameRegistration.h"

#include <vector>

#include "engine/runtime/EngineRegistration.h"
#include "engine/runtime/Registry.h"
#include "game/RunReport.h"
#include "game/UISignal.h"
#include "game/bipeds/Biped.h"
#include "game/bipeds/BipedAnimator.h"
#include "game/bipeds/CollisionList.h"
#include "game/bipeds/DizzyStars.h"
#include "game/bipeds/Submergable.h"
#include "game/bipeds/Surface.h"
#include "game/bot/Autoplay.h"
#include "game/camera/CameraStartingPosition.h"
#include "game/camera/GameCamera.h"
#include "game/diagnostics/Debug.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GhostModule.h"
#include "game/gameplay/MusicPlayer.h"
#include "game/gameplay/Player.h"
#include "game/generation/ChainDump.h"
#include "game/generation/Chamber.h"
#include "game/generation/ChamberManager.h"
#include "game/generation/ChooseMyColor.h"
#include "game/generation/ChooseMyLevel.h"
#include "game/generation/DifficultyRatable.h"
#include "game/generation/LevelContext.h"
#include "game/generation/MyLevelManager.h"
#include "game/generation/Pickup.h"
#include "game/generation/PickupBob.h"
#include "game/generation/ThemeTint.h"
#include "game/generation/Trigger.h"
#include "game/geometry/Geometry.h"
#include "game/geometry/Path.h"
#include "game/input/Controllable.h"
#include "game/input/Inputter.h"
#include "game/input/UIInput.h"
#include "game/input/XboxInput.h"
#include "game/persistence/GameSaveManager.h"
#include "game/persistence/InvestmentManager.h"
#include "game/sandbox/Globals.h"
#include "game/sandbox/SandboxManager.h"
#include "game/services/AdManager.h"
#include "game/services/Leaderboard.h"
#include "game/services/NotificationManager.h"
#include "game/services/RandomNameTest.h"
#include "game/ui/Exit.h"
#include "game/ui/ExitListener.h"
#include "game/ui/MySoundUi.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/RandomNameList.h"
#include "game/ui/ReminderBanner.h"
#include "game/ui/UIAnimationSet.h"
#include "game/ui/UIBipedDesigner.h"
#include "game/ui/UIButtonPress.h"
#include "game/ui/UICoinCounter.h"
#include "game/ui/UIControlsScreen.h"
#include "game/ui/UIDesignPreview.h"
#include "game/ui/UIFitToScreen.h"
#include "game/ui/UIHighContrast.h"
#include "game/ui/UIList.h"
#include "game/ui/UIListItem.h"
#include "game/ui/UIListItemBipedDesign.h"
#include "game/ui/UIListItemUnlockable.h"
#include "game/ui/UIListNinjaDesign.h"
#include "game/ui/UIListUnlockable.h"
#include "game/ui/UILockedLevelNotice.h"
#include "game/ui/UIOnScreenKeyboard.h"
#include "game/ui/UIPanel.h"
#include "game/ui/UIPowerupBadges.h"
#include "game/ui/UISettingsScreen.h"
#include "game/ui/UISounds.h"
#include "game/ui/UITextWatch.h"
#include "game/ui/UIUnlocker.h"
#include "game/world/AudioEffect.h"
#include "game/world/Beam.h"
#include "game/world/Livable.h"
#include "game/world/Machine.h"
#include "game/world/Orientable.h"
#include "game/world/Projectile.h"
#include "game/world/Water.h"
#include "game/world/WaterBody.h"
#include "game/world/WaterWhite.h"
#include "game/world/Weapon.h"
#include "game/world/WeaponLamp.h"

namespace game {

// Apart from setting LevelContext::lookup and connecting events, this only hands types and
// functions to the registry for later use. It should run once: a second run would connect the
// event handlers again, so one restart request would be handled twice. RegisterEngineAndGame sees
// to that. The quoted method names are what scene files write after the dot in "Type.Method", so a
// C++ method can be renamed while its string stays, but a changed string breaks the files that use
// it.
void RegisterGame(engine::Registry& r) {
  // The root, below every folder: the UI's inbox.
  r.Component<UISignal>();

  // geometry/
  r.Component<Geometry>();
  r.Component<Path>();

  // generation/
  r.Component<DifficultyRatable>();
  r.Component<Chamber>();
  r.Component<Trigger>();
  r.Component<Pickup>();
  r.Component<PickupBob>();
  r.Component<ChamberManager>();
  r.Component<ChooseMyColor>();
  r.Component<ThemeTint>();
  // Method is chained on what Component returns, which ties the name to that type: a scene writes
  // this call as "ChooseMyLevel.levelClicked".
  r.Component<ChooseMyLevel>().Method("levelClicked", &ChooseMyLevel::levelClicked);
  // These methods act on the component of the action's target object. LookupLevel, set just below,
  // is passed without an object because its callers may have no scene.
  r.Component<MyLevelManager>()
      .Method("startLevel", &MyLevelManager::startLevel)
      .Method("levelNextClicked", &MyLevelManager::levelNextClicked)
      .Method("nextClicked", &MyLevelManager::nextClicked)
      .Method("levelClaimClicked", &MyLevelManager::levelClaimClicked);
  // Tools that lay out levels without any scene (--dump-chain) find the catalogue this way.
  LevelContext::lookup = &MyLevelManager::LookupLevel;

  // world/
  r.Component<Livable>();
  // No Method entries in this block: scene files can name these components, but this list gives
  // authored actions nothing to call on them.
  r.Component<AudioEffect>();
  r.Component<Orientable>();
  r.Component<Beam>();
  r.Component<Machine>();
  r.Component<Weapon>();
  r.Component<WeaponLamp>();
  r.Component<Projectile>();
  r.Component<WaterBody>();
  r.Component<Water>();
  r.Component<WaterWhite>();

  // bipeds/
  r.Component<Surface>();
  r.Component<CollisionList>();
  r.Component<Submergable>();
  r.Component<Biped>();
  r.Component<BipedAnimator>();
  r.Component<DizzyStars>();

  // input/
  r.Component<Controllable>();
  // The cast picks the InputPress that takes an int, since the address of an overloaded name alone
  // leaves the choice open. An action calling it supplies an "int".
  r.Component<UIInput>()
      .Method("InputPress", static_cast<void (UIInput::*)(int)>(&UIInput::InputPress))
      .Method("InputMoveForward", &UIInput::InputMoveForward)
      .Method("InputMoveBackward", &UIInput::InputMoveBackward);
  r.Component<Inputter>();
  r.Component<XboxInput>();

  // camera/
  r.Component<CameraStartingPosition>();
  r.Component<GameCamera>();

  // persistence/
  r.Component<InvestmentManager>().Method("Save", &InvestmentManager::Save);

  // services/
  r.Component<AdManager>().Method("playAd", &AdManager::playAd);
  r.Component<RandomNameTest>().Method("GetRandomUsername", &RandomNameTest::GetRandomUsername);
  // Nothing here states which argument an action must give; only the method pointer can tell.
  // Adding a parameter to one of these methods therefore also affects the scene files that call it
  // without an argument.
  r.Component<Leaderboard>()
      .Method("showLeaderboard", &Leaderboard::showLeaderboard)
      .Method("initLeaderboardScores", &Leaderboard::initLeaderboardScores)
      .Method("updateMySocre", &Leaderboard::updateMySocre)
      .Method("initMyScore", &Leaderboard::initMyScore)
      .Method("initMyRank", &Leaderboard::initMyRank)
      .Method("getNewUsername", &Leaderboard::getNewUsername);
  r.Component<NotificationManager>()
      .Method("setNotificationChannel", &NotificationManager::setNotificationChannel)
      .Method("setNotificationSchedule", &NotificationManager::setNotificationSchedule);

  // ui/
  r.Component<UIButtonPress>();
  // As with InputPress, the cast selects one Play, the one taking a string, so an action names
  // what to play with a "string" argument.
  r.Component<UIAnimationSet>()
      .Method("Play",
              static_cast<void (UIAnimationSet::*)(const std::string&)>(&UIAnimationSet::Play))
      .Method("Pause", &UIAnimationSet::Pause)
      .Method("PauseAll", &UIAnimationSet::PauseAll)
      .Method("Stop", &UIAnimationSet::Stop)
      .Method("StopAll", &UIAnimationSet::StopAll);
  r.Component<ExitListener>();
  r.Component<Exit>().Method("clickYes", &Exit::clickYes).Method("clickNo", &Exit::clickNo);
  r.Component<MySoundUi>().Method("playSplash", &MySoundUi::playSplash);
  r.Component<UISounds>();
  r.Component<UICoinCounter>();
  r.Component<UIDesignPreview>();
  r.Component<UIFitToScreen>();
  r.Component<UIHighContrast>();
  r.Component<UISettingsScreen>();
  r.Component<UIControlsScreen>()
      .Method("RebindKey", &UIControlsScreen::RebindKey)
      .Method("RebindPad", &UIControlsScreen::RebindPad)
      .Method("ResetToDefaults", &UIControlsScreen::ResetToDefaults);
  // Each type needs its own entry, also when it is a variant of another: listing UIList does not
  // make UIListNinjaDesign known to scene files.
  r.Component<UIList>();
  r.Component<UIListNinjaDesign>();
  r.Component<UIListUnlockable>().Method("Close", &UIListUnlockable::Close);
  r.Component<UIListItem>().Method("CallbackClick", &UIListItem::CallbackClick);
  r.Component<UIListItemBipedDesign>();
  r.Component<UIListItemUnlockable>();
  r.Component<UIUnlocker>().Method("Unlock", &UIUnlocker::Unlock);
  r.Component<UIBipedDesigner>().Method("Back", &UIBipedDesigner::Back);
  r.Component<UIOnScreenKeyboard>()
      .Method("Type", &UIOnScreenKeyboard::Type)
      .Method("Space", &UIOnScreenKeyboard::Space)
      .Method("Backspace", &UIOnScreenKeyboard::Backspace)
      .Method("Done", &UIOnScreenKeyboard::Done);
  r.Component<ReminderBanner>().Method("Close", &ReminderBanner::Close);
  r.Component<RandomNameList>();
  r.Component<UITextWatch>();
  r.Component<UILockedLevelNotice>();
  r.Component<UIPowerupBadges>();
  r.Component<UIPanel>().Method("Show", &UIPanel::Show).Method("Hide", &UIPanel::Hide);
  // UIAnimationSet offers a Pause too. The two do not clash, because an action names the type as
  // well: "PauseMenu.Pause" or "UIAnimationSet.Pause".
  r.Component<PauseMenu>().Method("Pause", &PauseMenu::Pause).Method("Resume", &PauseMenu::Resume);

  // diagnostics/
  r.Component<Development::Debug>();

  // gameplay/
  r.Component<Globals>();
  r.Component<MusicPlayer>();
  // ReturnToMenu is also offered on GameManager, as a separate call: the type before the dot, and
  // a target carrying that component, decide which one runs.
  r.Component<SandboxManager>()
      .Method("RestartGame", &SandboxManager::RestartGame)
      .Method("ResumeGame", &SandboxManager::ResumeGame)
      .Method("ReturnToMenu", &SandboxManager::ReturnToMenu);
  r.Component<Player>()
      .Method("stopGame", &Player::stopGame)
      .Method("resumeGame", &Player::resumeGame)
      .Method("revivePlayer", &Player::revivePlayer);
  // An authored action needs a target object that carries GameManager. The handlers connected
  // below serve callers that have no such object at hand.
  r.Component<GameManager>()
      .Method("StartGame", &GameManager::StartGame)
      .Method("StartFreeGame", &GameManager::StartFreeGame)
      .Method("ReloadActiveScene", &GameManager::ReloadActiveScene)
      .Method("ReturnToMenu", &GameManager::ReturnToMenu)
      .Method("SaveProfile", &GameManager::SaveProfile)
      .Method("deleteAllCoins", &GameManager::deleteAllCoins);

  // What the folders below ask of the application manager, which may not exist yet.
  r.Keep(SandboxManager::OnRestartGame.Add(&GameManager::RestartFromGame));
  // A listener is called only while its connection lives, so Keep has to take over what Add
  // returns; dropped here, the connection would end with the statement.
  r.Keep(SandboxManager::OnReturnToMenu.Add(&GameManager::ReturnToMenuFromGame));
  r.Keep(MyLevelManager::OnStartGame.Add(&GameManager::StartGameFromLevelList));
  // Separate from the "Save" method offered above: that one is called by scene actions, while this
  // event passes a save request on to GameManager.
  r.Keep(InvestmentManager::OnSave.Add(&GameManager::SaveProfileFromCatalogue));

  // Start-up, after the engine's platform: --seed, or --dump-chain which ends the program.
  r.StartUp("chain", &ChainDump::StartUp);
  // The ghost of each level's best run.
  r.StartUp("ghosts", &GhostModule::StartUp);
  // --autoplay: the bot plays, its search beside it.
  r.StartUp("autoplay", &Autoplay::StartUp);
  // At exit: changes the save file could not take.
  r.ExitCheck("save", [] {
    // Asked when the check runs, not at registration, so it sees the state at exit. An empty error
    // is returned without the prefix, so it stays empty and still means that nothing went wrong.
    const std::string& error = GameSaveManager::unsavedError();
    return error.empty() ? error : "the last changes were not saved: " + error;
  });

  // Fill is handed over here, not called.
  r.Report(&RunReport::Fill);
}

namespace {

// The result of the one registration, kept for later callers. The flag is needed because an empty
// error alone could mean either success or not yet run.
struct Outcome {
  bool done = false;
  std::string error;
};

}  // namespace

// Registers everything on the first call; later calls only repeat its outcome. The caller's error
// is overwritten each time, with an empty text on success, and a failed registration is not tried
// again.
bool RegisterEngineAndGame(std::string& error) {
  static Outcome outcome;
  if (!outcome.done) {
    // Set before the work starts, so a call made from within the registration does not begin it a
    // second time.
    outcome.done = true;
    engine::Registry& r = engine::Registry::instance();
    // The engine goes first so that its start-up steps precede the game's, which count on the
    // platform being up.
    engine::RegisterEngine(r);
    RegisterGame(r);
    engine::RegisterProgramExtras(r);
    // Read after all three steps, with no check in between, so a problem in an early one does not
    // keep the later ones from registering.
    outcome.error = r.ErrorText();
  }
  error = outcome.error;
  return error.empty();
}

}  // namespace game
