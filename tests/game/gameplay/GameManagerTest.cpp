/*
 * Drives the game's manager through menu loads, game loads and program restarts, and checks what
 * happens to the profile, the unlock flags, the scores and the chosen level. A typical test loads
 * the menu, acts on the current manager, lets a requested scene load finish and then compares
 * memory, the menu's text and the save file. Those can differ, so a test that asks about the file
 * loads the store again before reading the profile from it. The level numbers and start options
 * are static and outlive a scene, which makes the order of setting them and loading matter.
 */
#include "game/gameplay/GameManager.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/runtime/Report.h"
#include "game/RunReport.h"
#include "game/generation/MyLevelManager.h"
#include "game/persistence/InvestmentManager.h"
#include "game/persistence/Profile.h"
#include "tests/game/FlowTestSupport.h"

using flowtest::FlowTest;
using game::GameManager;
using game::GameSaveManager;
using game::Profile;

namespace {

// Leaves out managers whose destruction has been requested, since they can still be found until
// the end of their frame.
std::vector<GameManager*> AllManagers() {
  std::vector<GameManager*> all;
  engine::Lifecycle::FindObjectsOfType(all, true);
  std::vector<GameManager*> live;
  for (GameManager* m : all)
    if (!m->IsDestroyRequested()) live.push_back(m);
  return live;
}

// Reads the store as last loaded or changed, so callers that want the file's content load it
// first. The result is null if the key holds something other than a profile; otherwise the shared
// pointer is copied out of the local variant and keeps the profile alive.
std::shared_ptr<Profile> StoredProfile() {
  auto stored = GameSaveManager::GetObject(GameManager::PROFILE_SAVE_KEY);
  auto* p = std::get_if<std::shared_ptr<Profile>>(&stored);
  return p ? *p : nullptr;
}

}  // namespace

class GameManagerTest : public FlowTest {};

// With nothing stored, the manager plays on the authored default directly. The log capture has to
// exist before the menu loads, because the reminder is written during that load.
TEST_F(GameManagerTest, FirstRunUsesTheDefaultProfileItselfAndShowsItsCoins) {
  engine::LogCapture log;
  LoadMenu();
  GameManager* m = GameManager::singleton();
  ASSERT_NE(m, nullptr);
  // The very object authored in the scene, not a copy of it.
  EXPECT_EQ(m->Profile().get(), m->DefaultProfile().get());
  EXPECT_EQ(TextOf(COINS), std::to_string(m->Profile()->Coins()));
  EXPECT_EQ(log.Count(GameManager::PROFILE_REMINDER), 1u);
  EXPECT_TRUE(log.Contains(
      "REMINDER: Saving and loading profile data needs to work field wise, and cannot be a "
      "serialization of profile."));
  // The authored default: classic costume and puff effect owned, a design per biped.
  const Profile& p = *m->Profile();
  ASSERT_FALSE(p.UnlockedCostumes().empty());
  EXPECT_TRUE(p.UnlockedCostumes()[0]);
  EXPECT_GE(p.bipedDesigns.size(), 8u);
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_TRUE(engine::Application::runInBackground());
  // The store was opened: the file exists, empty until the first save.
  EXPECT_TRUE(std::filesystem::exists(SavePath()));
  EXPECT_EQ(std::filesystem::file_size(SavePath()), 0u);
}

TEST_F(GameManagerTest, AStoredProfileReplacesTheDefaultAndItsCoinsAreShown) {
  LoadMenu();
  GameManager::singleton()->Profile()->SetCoins(17);
  ASSERT_TRUE(GameManager::singleton()->SaveProfile());
  // The restart discards the running manager, so the 17 coins seen afterwards can only come from
  // the file. The default profile must still hold 0: stored data goes into a separate object.
  RestartProgram();
  LoadMenu();
  GameManager* m = GameManager::singleton();
  EXPECT_NE(m->Profile().get(), m->DefaultProfile().get());
  EXPECT_EQ(m->Profile()->Coins(), 17);
  EXPECT_EQ(TextOf(COINS), "17");
  EXPECT_EQ(m->DefaultProfile()->Coins(), 0);
}

// The manager survives the trip into the game scene, but the menu brings a new one that takes over
// as singleton. The new one reads the save, so 9 coins come back and the unsaved 99 are lost.
TEST_F(GameManagerTest, ReturningToTheMenuLeavesOneManagerWithTheProfileAsLastSaved) {
  LoadMenu();
  Frame();
  GameManager* first = GameManager::singleton();
  first->Profile()->SetCoins(9);
  ASSERT_TRUE(first->SaveProfile());
  first->Profile()->SetCoins(99);  // changed after the save: must not come back

  first->StartFreeGame();
  EXPECT_EQ(SceneAfterLoad(), "game_base");
  EXPECT_EQ(GameManager::singleton(), first);
  EXPECT_EQ(AllManagers().size(), 1u);

  first->ReturnToMenu();
  EXPECT_EQ(SceneAfterLoad(), "title_menu");
  Frame();  // the old manager goes at the end of the frame it was replaced in
  std::vector<GameManager*> live = AllManagers();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0], GameManager::singleton());
  EXPECT_EQ(GameManager::singleton()->Profile()->Coins(), 9);
  EXPECT_EQ(TextOf(COINS), "9");
}

// The time scale is global and a scene load alone need not touch it; without a reset on the way
// back the menu would stand still.
TEST_F(GameManagerTest, TheMenuRunsAtFullSpeedAfterAGameLeftWhilePaused) {
  LoadMenu();
  GameManager::singleton()->StartFreeGame();
  EXPECT_EQ(SceneAfterLoad(), "game_base");
  engine::Time::SetTimeScale(0.0f);  // a finished level, the continue menu
  GameManager::singleton()->ReturnToMenu();
  EXPECT_EQ(SceneAfterLoad(), "title_menu");
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// A finished score of 14 beats the best of 10 and replaces it, while 5 leaves it at 10; in both
// cases the score then returns to 0. For the menu's name both numbers stay as they were.
TEST_F(GameManagerTest, LoadingTheGameSceneEndsTheLastGameScoreAndTheMenuDoesNot) {
  struct Case {
    const char* scene;
    int32_t score, best, wantScore, wantBest;
  };
  const Case cases[] = {
      {"game_base", 14, 10, 0, 14},
      {"game_base", 5, 10, 0, 10},
      {"title_menu", 14, 10, 14, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    LoadMenu();
    auto profile = GameManager::singleton()->Profile();
    profile->SetScore(c.score);
    profile->SetHighScore(c.best);
    // The notification as the engine raises it after a load, on the same manager.
    engine::Scene stand(c.scene, -1);
    engine::SceneManager::sceneLoaded.Invoke(&stand, engine::LoadSceneMode::Single);
    EXPECT_EQ(profile->Score(), c.wantScore);
    EXPECT_EQ(profile->HighScore(), c.wantBest);
  }
}

TEST_F(GameManagerTest, EveryLoadOfTheGameSceneStartsFromZero) {
  LoadMenu();
  Frame();
  auto profile = GameManager::singleton()->Profile();
  profile->SetScore(6);
  GameManager::singleton()->StartGame();
  EXPECT_EQ(SceneAfterLoad(), "game_base");
  // The score of 6 has moved to the best score before being cleared. The same profile object stays
  // in use across these loads, so the pointer taken in the menu remains valid.
  EXPECT_EQ(profile->Score(), 0);
  EXPECT_EQ(profile->HighScore(), 6);
  profile->SetScore(8);
  GameManager::singleton()->ReloadActiveScene();  // restart
  EXPECT_EQ(SceneAfterLoad(), "game_base");
  EXPECT_EQ(profile->Score(), 0);
  EXPECT_EQ(profile->HighScore(), 8);
}

TEST_F(GameManagerTest, FreeGameAfterANumberedLevelIsFreeModeBeforeTheSceneLoads) {
  LoadMenu();
  Frame();
  game::MyLevelManager::level_no = 37;
  game::MyLevelManager::level_level = 7;
  GameManager::singleton()->StartFreeGame();
  // Checked while the load is still pending: the number must already be 0 when the game scene is
  // built, or it would be built with 37 in place.
  EXPECT_EQ(game::MyLevelManager::level_no, 0);
  EXPECT_EQ(game::MyLevelManager::level_level, 7);  // free mode leaves it
  EXPECT_TRUE(engine::SceneManager::loadPending());
  EXPECT_EQ(SceneAfterLoad(), "game_base");
}

// Coins have to vanish in all three places, because a value left in the file would return at the
// next start.
TEST_F(GameManagerTest, DeleteAllCoinsClearsMemoryFileAndMenu) {
  LoadMenu();
  GameManager* m = GameManager::singleton();
  m->Profile()->SetCoins(40);
  ASSERT_TRUE(m->SaveProfile());
  EXPECT_EQ(TextOf(COINS), "40");
  ASSERT_TRUE(m->deleteAllCoins());
  EXPECT_EQ(m->Profile()->Coins(), 0);
  EXPECT_EQ(TextOf(COINS), "0");
  GameSaveManager::Load();  // what the file holds
  ASSERT_NE(StoredProfile(), nullptr);
  EXPECT_EQ(StoredProfile()->Coins(), 0);
}

// Stored flags are copied by position. With false, true, true stored, entries 0 to 2 take exactly
// those values, even where the catalogue was authored as unlocked, and entries from 3 on keep
// their authored state. Flags beyond the catalogue's end are ignored.
TEST_F(GameManagerTest, UnlockFlagsTravelBetweenProfileAndCatalogueIndexForIndex) {
  LoadMenu();
  game::InvestmentManager* catalogue = game::InvestmentManager::singleton();
  ASSERT_NE(catalogue, nullptr);
  auto& costumes = catalogue->UnlockableCostumes();
  ASSERT_GE(costumes.size(), 5u);
  std::vector<bool> authored;
  for (const auto& u : costumes) authored.push_back(u.Unlocked());

  struct Case {
    const char* what;
    std::vector<bool> stored;
  };
  const Case cases[] = {
      {"shorter than the catalogue", {false, true, true}},
      {"as long as the catalogue", std::vector<bool>(costumes.size(), true)},
      {"longer than the catalogue", std::vector<bool>(costumes.size() + 3, true)},
      {"empty", {}},
  };
  GameManager* m = GameManager::singleton();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one catalogue, so its authored flags are put back first; otherwise the flags
    // written by one case would pass for authored ones in the next.
    for (size_t i = 0; i < costumes.size(); ++i) costumes[i].SetUnlocked(authored[i]);
    m->Profile()->SetUnlockedCostumes(c.stored);
    m->PopulateUnlocks();
    for (size_t i = 0; i < costumes.size(); ++i)
      EXPECT_EQ(costumes[i].Unlocked(), i < c.stored.size() ? c.stored[i] : authored[i]) << i;
    // The next save stores one flag per catalogue entry.
    ASSERT_TRUE(m->SaveProfile());
    GameSaveManager::Load();
    ASSERT_NE(StoredProfile(), nullptr);
    // Holds whatever length was stored before: an empty or short list grows to the catalogue's
    // size and a longer one is cut to it.
    EXPECT_EQ(StoredProfile()->UnlockedCostumes().size(), costumes.size());
  }
}

TEST_F(GameManagerTest, AnUnlockSurvivesLeavingAndReloadingTheGame) {
  LoadMenu();
  // Only the catalogue is changed here, not the profile. Saving has to collect the flags from it,
  // and the next menu load has to write them back.
  game::InvestmentManager::singleton()->UnlockableCostumes()[3].SetUnlocked(true);
  game::InvestmentManager::singleton()->UnlockableEffects()[2].SetUnlocked(true);
  ASSERT_TRUE(GameManager::singleton()->SaveProfile());
  RestartProgram();
  LoadMenu();
  EXPECT_TRUE(game::InvestmentManager::singleton()->UnlockableCostumes()[3].Unlocked());
  EXPECT_TRUE(game::InvestmentManager::singleton()->UnlockableEffects()[2].Unlocked());
  EXPECT_FALSE(game::InvestmentManager::singleton()->UnlockableCostumes()[4].Unlocked());
}

// With no catalogue to collect from, a save must leave the profile's list alone; replacing it with
// an empty one would lose the player's unlocks.
TEST_F(GameManagerTest, WithoutACatalogueSavingKeepsTheStoredFlags) {
  engine::Scene* s = engine::SceneManager::CreateEmptyScene("bare");
  GameManager* m = s->CreateGameObject("GameManager")->AddComponent<GameManager>();
  m->Profile()->SetUnlockedCostumes({true, true});
  ASSERT_TRUE(m->SaveProfile());
  EXPECT_EQ(m->Profile()->UnlockedCostumes(), (std::vector<bool>{true, true}));
  m->PopulateUnlocks();  // nothing to write into: no crash, nothing changes
  EXPECT_EQ(m->Profile()->UnlockedCostumes(), (std::vector<bool>{true, true}));
}

TEST_F(GameManagerTest, AFailedWriteComesBackFromSaveProfile) {
  LoadMenu();
  GameManager* m = GameManager::singleton();
  // The data folder turns into a file: the save cannot be written.
  std::filesystem::path blocked = _dataDir / "blocked";
  { std::ofstream(blocked.string()) << "not a folder"; }
  engine::Application::SetPersistentDataPath((blocked / "data").string());
  m->Profile()->SetCoins(3);
  // The disk answers after the frame: the wait for it, the next save and the end of the run
  // (unsavedError) all hear of the failure.
  m->SaveProfile();
  // Waits for the write begun by the save above, whose own result is not checked because the disk
  // may not have answered yet.
  GameSaveManager::SaveResult waited = GameSaveManager::Flush();
  EXPECT_FALSE(waited.ok());
  GameSaveManager::SaveResult r = m->SaveProfile();
  EXPECT_FALSE(r.ok());
  // The second save reports the error of the first write, so a caller that never waits still
  // learns of it.
  EXPECT_EQ(r.error, waited.error);
  EXPECT_EQ(GameSaveManager::unsavedError(), r.error);
  EXPECT_EQ(m->Profile()->Coins(), 3);  // memory keeps the change
}

TEST_F(GameManagerTest, StartOptionsActOnceFromTheFirstMenu) {
  struct Case {
    bool freeMode;
    int level;
    int wantLevelNo, wantLevelLevel;
  };
  const Case cases[] = {{true, 0, 0, 0}, {false, 5, 5, 3}, {false, 100, 100, 40}, {false, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Start options act once per program run, so every case needs a run of its own, with the
    // options set before the menu's manager starts.
    RestartProgram();
    engine::Options::current().freeMode = c.freeMode;
    engine::Options::current().level = c.level;
    LoadMenu();
    Frame();  // the manager's start step asks for the game, which loads at the frame's end
    EXPECT_EQ(game::MyLevelManager::level_no, c.wantLevelNo);
    EXPECT_EQ(game::MyLevelManager::level_level, c.wantLevelLevel);
    bool wantsGame = c.freeMode || c.level != 0;
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(),
              wantsGame ? "game_base" : "title_menu");
    if (!wantsGame) continue;
    // Back in the menu, the options are not applied again.
    GameManager::singleton()->ReturnToMenu();
    EXPECT_EQ(SceneAfterLoad(), "title_menu");
    // Gives the new manager's start step time to run; options applied again would show up as a
    // pending load or as the game scene.
    Frames(2);
    EXPECT_FALSE(engine::SceneManager::loadPending());
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "title_menu");
  }
}

// The call is static because there is no manager here to ask; the menu then supplies one.
TEST_F(GameManagerTest, AGameSceneWithoutManagerGoesToTheMenu) {
  engine::SceneManager::CreateEmptyScene("game_base");
  GameManager::ForceReturnToMenu();
  EXPECT_EQ(SceneAfterLoad(), "title_menu");
  EXPECT_NE(GameManager::singleton(), nullptr);
}

TEST_F(GameManagerTest, ReportCarriesCoinsBestScoreAndTheLevelInTheGame) {
  // Each query fills a new report. The key starts out as null and keeps that value unless the fill
  // step has something to write.
  auto field = [](const char* key) {
    engine::Report r;
    r.Default(key);
    game::RunReport::Fill(r);
    return r.Get(key);
  };
  EXPECT_EQ(field("coins"), "null");  // no manager yet
  engine::Prefs::SetInt("score", 23);
  // Not the very first start, which clears the coins.
  engine::Prefs::SetInt("fsttime", 1);
  LoadMenu();
  GameManager::singleton()->Profile()->SetCoins(12);
  EXPECT_EQ(field("coins"), "12");
  EXPECT_EQ(field("highScore"), "23");
  EXPECT_EQ(field("levelNo"), "null");  // the menu plays no level
  game::MyLevelManager::level_no = 0;
  GameManager::singleton()->StartGame();
  EXPECT_EQ(SceneAfterLoad(), "game_base");
  // A level number of 0 is reported as 0 during a game, which keeps free mode distinct from the
  // menu, where the field stays null.
  EXPECT_EQ(field("levelNo"), "0");
  EXPECT_EQ(field("coins"), "12");
}
