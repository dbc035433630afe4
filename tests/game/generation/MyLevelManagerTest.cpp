/*
 * Checks the level catalogue and the manager that serves it: the stored generator states and
 * chamber counts, the menu buttons that choose a level, and the labels shown in the menu and the
 * game scene. A click passes its choice on through two statics, level_no and level_level, which it
 * sets before the game scene loads. Other tests load damaged copies of the catalogue file or lay
 * out whole levels through ChainLayout. Statics, preferences and scenes outlive a single case, so
 * the loops set, reload or reset them between cases, and a pointer to the manager has to be
 * fetched again after a reload.
 */
#include "game/generation/MyLevelManager.h"

#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Scrollbar.h"
#include "game/generation/ChainLayout.h"
#include "game/generation/ChamberManager.h"
#include "game/generation/RandomGen.h"
#include "game/world/Beam.h"
#include "game/world/Machine.h"
#include "game/world/Water.h"
#include "game/world/Weapon.h"
#include "tests/game/FlowTestSupport.h"

using flowtest::FlowTest;
using game::MyLevelManager;

namespace {

/// The level manager of the active scene.
MyLevelManager* Levels() {
  return engine::Lifecycle::FindObjectOfType<MyLevelManager>(true);
}

float ScrollValue() {
  engine::GameObject* go =
      engine::SceneManager::GetActiveScene()->Find("Canvas/LevelsPanel/Window/Scrollbar");
  return go->GetComponent<engine::Scrollbar>()->value();
}

}  // namespace

class MyLevelManagerTest : public FlowTest {};

TEST_F(MyLevelManagerTest, TheCatalogueKeepsTheKnownLevelsAndTheirChamberCounts) {
  // The literal states pin what the levels are built from: a changed state means a different level
  // for the same number. StoredState gives compact JSON, whereas the catalogue file has blanks
  // after its colons.
  EXPECT_EQ(MyLevelManager::StoredState(1),
            R"({"s0":-407664753,"s1":1737326474,"s2":1728667520,"s3":-1870389615})");
  EXPECT_EQ(MyLevelManager::StoredState(2),
            R"({"s0":-1822426677,"s1":1633840369,"s2":1994285177,"s3":494021045})");
  EXPECT_EQ(MyLevelManager::StoredState(100),
            R"({"s0":-1628958701,"s1":188621414,"s2":-412090970,"s3":795323096})");
  // Level 99 repeats level 1 and level 10 repeats level 6, which leaves 98 distinct states among
  // the 100 counted below.
  EXPECT_EQ(MyLevelManager::StoredState(99), MyLevelManager::StoredState(1));
  EXPECT_EQ(MyLevelManager::StoredState(10), MyLevelManager::StoredState(6));
  for (int outside : {0, -1, 101, 1000}) EXPECT_EQ(MyLevelManager::StoredState(outside), "");

  // Every other state is its own, and each one is a generator state.
  std::set<std::string> distinct;
  for (int n = 1; n <= 100; ++n) {
    game::RandomGen probe;
    EXPECT_TRUE(probe.SetStateJson(MyLevelManager::StoredState(n))) << n;
    // The round trip shows that the generator takes in all four words unchanged and writes them in
    // the very same text form.
    EXPECT_EQ(probe.GetStateJson(), MyLevelManager::StoredState(n)) << n;
    distinct.insert(MyLevelManager::StoredState(n));
  }
  EXPECT_EQ(distinct.size(), 98u);

  // Indexed by level number, so it has 101 entries; entry 0 is not checked here. A value is the
  // number of the level's last chamber, not the count of chambers.
  const std::vector<int>& t = MyLevelManager::level_level_table();
  ASSERT_EQ(t.size(), 101u);
  struct Row {
    int from, to, levelLevel;
  };
  // The ranges are inclusive and together cover 1 to 100 without a gap. Level 99 falls back to 2,
  // the value of level 1, whose state it also repeats.
  const Row rows[] = {{1, 4, 2},     {5, 12, 3},   {13, 20, 4},  {21, 28, 5},  {29, 36, 6},
                      {37, 44, 7},   {45, 52, 8},  {53, 56, 9},  {57, 60, 10}, {61, 64, 11},
                      {65, 68, 12},  {69, 72, 13}, {73, 76, 14}, {77, 80, 15}, {81, 84, 16},
                      {85, 88, 17},  {89, 89, 20}, {90, 94, 25}, {95, 98, 30}, {99, 99, 2},
                      {100, 100, 40}};
  for (const Row& r : rows)
    for (int n = r.from; n <= r.to; ++n) EXPECT_EQ(t[static_cast<size_t>(n)], r.levelLevel) << n;
}

TEST_F(MyLevelManagerTest, LevelButtonsSetTheLevelAndItsLastChamberBeforeTheGameLoads) {
  LoadMenu();
  Frame();
  MyLevelManager* m = Levels();
  ASSERT_NE(m, nullptr);
  struct Case {
    const char* what;
    int levelNo;  // level being played before the click
    int reached;  // the preference; 0 leaves it unset
    // A plain function pointer, so the lambdas capture nothing and get the manager passed in; the
    // manager is a new object in each round.
    void (*click)(MyLevelManager&);
    int wantLevelNo, wantLevelLevel;
  };
  // Next counts from level_no, so 4 gives 5, while 100 and free mode both give 1. Claim ignores
  // level_no and plays the stored progress: unset gives 1, and 101, everything done, gives 100.
  // levelNextClicked(101) is likewise held to 100.
  const Case cases[] = {
      {"next after 4", 4, 0, [](MyLevelManager& l) { l.nextClicked(); }, 5, 3},
      {"next after 88", 88, 0, [](MyLevelManager& l) { l.nextClicked(); }, 89, 20},
      {"next after 100 wraps", 100, 0, [](MyLevelManager& l) { l.nextClicked(); }, 1, 2},
      {"next in free mode", 0, 0, [](MyLevelManager& l) { l.nextClicked(); }, 1, 2},
      {"claim on a fresh install", 9, 0, [](MyLevelManager& l) { l.levelClaimClicked(); }, 1, 2},
      {"claim after level 100", 9, 101, [](MyLevelManager& l) { l.levelClaimClicked(); }, 100, 40},
      {"claim level 99", 9, 99, [](MyLevelManager& l) { l.levelClaimClicked(); }, 99, 2},
      {"claim level 36", 9, 36, [](MyLevelManager& l) { l.levelClaimClicked(); }, 36, 6},
      {"next 101", 9, 0, [](MyLevelManager& l) { l.levelNextClicked(101); }, 100, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MyLevelManager::level_no = c.levelNo;
    // No level has -7 as its last chamber, so the expected value can only come from the click.
    MyLevelManager::level_level = -7;
    if (c.reached)
      engine::Prefs::SetInt(MyLevelManager::PREF_LEVEL_REACHED, c.reached);
    else
      engine::Prefs::DeleteKey(MyLevelManager::PREF_LEVEL_REACHED);
    c.click(*m);
    EXPECT_EQ(MyLevelManager::level_no, c.wantLevelNo);
    EXPECT_EQ(MyLevelManager::level_level, c.wantLevelLevel);
    EXPECT_TRUE(engine::SceneManager::loadPending());
    engine::SceneManager::CreateEmptyScene("title_menu");  // drops the pending load
    LoadMenu();
    Frame();
    // The reload replaced the scene, so the old pointer must not be used in the next round.
    m = Levels();
  }
}

// Damaged progress must not leave the play button doing nothing: it plays the nearest level,
// and the log says once what was read.
TEST_F(MyLevelManagerTest, OutOfRangeProgressPlaysTheNearestLevel) {
  LoadMenu();
  Frame();
  MyLevelManager* m = Levels();
  struct Case {
    int reached;
    int levelNo, levelLevel;
  } cases[] = {{0, 1, 2},      {-3, 1, 2},        {102, 100, 40},
               {500, 100, 40}, {INT32_MIN, 1, 2}, {INT32_MAX, 100, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reached);
    engine::LogCapture log;
    engine::Prefs::SetInt(MyLevelManager::PREF_LEVEL_REACHED, c.reached);
    // A valid pair that none of the rows expects, so a click that changed nothing would fail the
    // checks.
    MyLevelManager::level_no = 12;
    MyLevelManager::level_level = 3;
    m->levelClaimClicked();
    // The second click is there for the log count: both clicks meet the bad value, yet one message
    // is expected.
    m->levelClaimClicked();
    EXPECT_EQ(MyLevelManager::level_no, c.levelNo);
    EXPECT_EQ(MyLevelManager::level_level, c.levelLevel);
    EXPECT_TRUE(engine::SceneManager::loadPending());
    EXPECT_EQ(log.Count("the stored level_reached " + std::to_string(c.reached) + " is outside"),
              1u);
    EXPECT_EQ(engine::Prefs::GetInt(MyLevelManager::PREF_LEVEL_REACHED), c.reached)
        << "the stored value stays as it was";
    RestartProgram();
    LoadMenu();
    Frame();
    m = Levels();
  }
  // A number passed in directly is not moved to the nearest level the way stored progress is:
  // apart from 101, which the test above sees played as 100, values outside 1 to 100 must request
  // no load.
  for (int next : {0, -1, 102, INT32_MIN}) {
    m->levelNextClicked(next);
    EXPECT_FALSE(engine::SceneManager::loadPending()) << next;
  }
}

TEST_F(MyLevelManagerTest, TheMenuShowsTheReachedLevelAndScrollsToIt) {
  struct Case {
    int reached;  // 0: never played; below 1 or above 101: a damaged preference
    const char* shown;
    float scroll;
  };
  // The expected scroll is 1 - level / 100 for the level shown: 37 gives 0.63, 1 gives 0.99 and
  // 100 gives 0. Damaged values are first brought to the nearest level, so 500 scrolls like 100.
  const Case cases[] = {{0, "1", 0.99f},    {1, "1", 0.99f},    {37, "37", 0.63f},
                        {100, "100", 0.0f}, {101, "100", 0.0f}, {500, "100", 0.0f},
                        {-3, "1", 0.99f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reached);
    RestartProgram();
    if (c.reached) engine::Prefs::SetInt(MyLevelManager::PREF_LEVEL_REACHED, c.reached);
    LoadMenu();
    Frame();
    EXPECT_EQ(TextOf(REACHED), c.shown);
    EXPECT_NEAR(ScrollValue(), c.scroll, 1e-4f);
    EXPECT_FALSE(Find(LEVELS)->activeSelf());  // the list opens on demand
    // Opening the list keeps the scroll position.
    Find(LEVELS)->SetActive(true);
    Frames(2);
    // The tolerance is wider once the list is open; 0.02 is the distance of two levels.
    EXPECT_NEAR(ScrollValue(), c.scroll, 0.02f);
  }
}

TEST_F(MyLevelManagerTest, TheGameSceneLabelsTheLevelAndHidesTheFlagInFreeMode) {
  struct Case {
    int levelNo;
    const char* label;
    bool flag;
  };
  const Case cases[] = {
      {0, "", false}, {1, "Level 1", true}, {64, "Level 64", true}, {100, "Level 100", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levelNo);
    // The scene is loaded without a click, so level_no alone must be enough for the label and the
    // flag.
    MyLevelManager::level_no = c.levelNo;
    engine::SceneManager::LoadSceneNow("game_base");
    Frame();
    EXPECT_EQ(TextOf("Canvas/Level"), c.label);
    EXPECT_EQ(Find("Flag")->activeSelf(), c.flag);
  }
}

TEST_F(MyLevelManagerTest, GetCurrentLevelRngIsTheLevelsStateAndEmptyInFreeMode) {
  LoadMenu();
  MyLevelManager* m = Levels();
  struct Case {
    int levelNo;
    std::string want;
  };
  // Level 99 expects the state of level 1, its twin. Numbers outside 1 to 100 give the same empty
  // text as free mode instead of a neighbour's state.
  const Case cases[] = {{0, ""},
                        {1, MyLevelManager::StoredState(1)},
                        {99, MyLevelManager::StoredState(1)},
                        {57, MyLevelManager::StoredState(57)},
                        {101, ""},
                        {-4, ""}};
  for (const Case& c : cases) {
    MyLevelManager::level_no = c.levelNo;
    EXPECT_EQ(m->getCurrentLevelRNG(), c.want) << c.levelNo;
    // The chamber generator asks through LevelContext rather than the manager, so both ways must
    // give the same answer for the same level_no.
    EXPECT_EQ(game::LevelContext::getCurrentLevelRNG(),
              c.levelNo >= 1 && c.levelNo <= 100 ? c.want : "")
        << c.levelNo;
  }
}

TEST_F(MyLevelManagerTest, AMalformedCatalogueNamesTheFileAndTheEntry) {
  struct Case {
    const char* what;
    std::string from, to;
    const char* field;
  };
  // Each row makes one edit and names the entry the error must mention. The comma row keeps the
  // text's length, so a parser that cuts by position would quietly read red as 0. 4294967296 is
  // 2^32, one more than 32 bits can hold. Dropping the first 0 of level_level_table leaves 100
  // entries and would shift every level by one.
  const Case cases[] = {
      {"a colour with a comma for a point", "rgb(0.75,0.50,1.00)", "rgb(0,75,0.50,1.00)",
       "camera_colors[1]"},
      {"a colour above 1", "rgb(0.26,0.88,0.69)", "rgb(1.26,0.88,0.69)", "water_colors[0]"},
      {"a state of four zeros",
       R"({"s0": -1822426677, "s1": 1633840369, "s2": 1994285177, "s3": 494021045})",
       R"({"s0": 0, "s1": 0, "s2": 0, "s3": 0})", "levels_RNG[2]"},
      {"a state word beyond 32 bits", R"("s0": -1822426677)", R"("s0": 4294967296)",
       "levels_RNG[2]"},
      {"a table one short", "\"level_level_table\": [\n    0,", "\"level_level_table\": [",
       "level_level_table"},
      {"an unknown table", "\"camera_colors\"", "\"kamera_colors\"", "camera_colors"},
  };
  std::ifstream in(std::string(QT_ASSETS_DIR) + "/" + MyLevelManager::LEVELS_FILE);
  std::string original((std::istreambuf_iterator<char>(in)), {});
  // The settings directory is a link to the real one, so writing through it would change the
  // original file. The link is replaced by a directory of links to the other files, with
  // levels.json left out so it can be written here. The target must be read before the link is
  // removed; removing a symlink leaves its target alone.
  std::filesystem::path settings = _dataDir / "assets" / "settings";
  std::filesystem::path real = std::filesystem::read_symlink(settings);
  std::filesystem::remove(settings);
  std::filesystem::create_directories(settings);
  for (const auto& e : std::filesystem::directory_iterator(real))
    if (e.path().filename() != "levels.json")
      std::filesystem::create_symlink(e.path(), settings / e.path().filename());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string edited = original;
    size_t at = edited.find(c.from);
    // If the catalogue's wording changes, the edit would find nothing and the row would test an
    // undamaged file; this stops the test instead.
    ASSERT_NE(at, std::string::npos) << c.from;
    edited.replace(at, c.from.size(), c.to);
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before LoadCatalogue reads it.
    std::ofstream(settings / "levels.json", std::ios::trunc) << edited;
    try {
      MyLevelManager::LoadCatalogue();
      ADD_FAILURE() << "loaded";
    } catch (const engine::AssetError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("settings/levels.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.field), std::string::npos) << what;
    }
    // The chamber generator learns the level is unknown rather than crash.
    EXPECT_FALSE(game::LevelContext::SelectLevel(5));
  }
  // After six failed loads a good file must load normally, and level 5, refused a moment ago, must
  // be known again.
  std::ofstream(settings / "levels.json", std::ios::trunc) << original;
  EXPECT_NO_THROW(MyLevelManager::LoadCatalogue());
  EXPECT_TRUE(game::LevelContext::SelectLevel(5));
}

// Every level must lay out with the shipped chamber templates without the layout giving up on
// a batch, and the repeated levels must give the very same chains.
TEST_F(MyLevelManagerTest, EveryLevelLaysOutWithTheShippedChambers) {
  engine::Log::SetEchoToStderr(false);
  // One slot per level number; slot 0 stays empty.
  std::vector<std::string> chains(101);
  for (int n = 1; n <= 100; ++n) {
    SCOPED_TRACE(n);
    engine::LogCapture log;
    std::string chain, error;
    int spawned = 0, lastNumber = -1;
    // Run hands over the chain entry by entry. All of them go into the text that is compared
    // later, but entries with a negative number are not numbered chambers and stay out of the
    // count.
    bool ok = game::ChainLayout::Run(
        {n, "", -1},
        [&](const game::ChainLayout::Entry& e) {
          chain += game::ChainLayout::ToJsonLine(e) + "\n";
          if (e.number >= 0) {
            ++spawned;
            lastNumber = e.number;
          }
        },
        error);
    ASSERT_TRUE(ok) << error;
    game::ChamberManager* manager = game::ChamberManager::singleton();
    ASSERT_NE(manager, nullptr);
    // Staying below the limit means that no retries ran out in the batch counted last. The manager
    // is read here, before the scenes are unloaded.
    EXPECT_LT(manager->lastReplanCount(), game::ChamberManager::MAX_REPLANS_PER_BATCH);
    EXPECT_FALSE(log.Contains("gave up"));
    EXPECT_FALSE(log.Contains("[generation]"));
    int levelLevel = MyLevelManager::level_level_table()[static_cast<size_t>(n)];
    // Numbering starts at 0, so a level whose last chamber is 2, such as level 1, has three
    // chambers: 0, 1 and 2.
    EXPECT_EQ(spawned, levelLevel + 1);
    EXPECT_EQ(lastNumber, levelLevel);
    chains[static_cast<size_t>(n)] = chain;
    // Clears scenes and lifecycle state so that a chain depends on its level alone; the equalities
    // after the loop rely on that.
    engine::SceneManager::UnloadAll();
    engine::Lifecycle::ResetAll();
  }
  engine::Log::SetEchoToStderr(true);
  // Equal chains need both an equal state and an equal last chamber: levels 1 and 99 both end at
  // 2, levels 6 and 10 at 3. The inequality after them shows that the comparison can tell levels
  // apart.
  EXPECT_EQ(chains[99], chains[1]);
  EXPECT_EQ(chains[10], chains[6]);
  EXPECT_NE(chains[2], chains[1]);
}

// The first levels stay gentle: only chambers rated Easy come before the level's end. And a
// player going through the first twenty meets every kind of hazard.
TEST_F(MyLevelManagerTest, TheFirstLevelsAreGentleAndTheFirstTwentyShowEveryHazard) {
  engine::Log::SetEchoToStderr(false);
  std::set<std::string> met;
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE(n);
    std::string error;
    ASSERT_TRUE(game::ChainLayout::Run(
        {n, "", -1},
        [&](const game::ChainLayout::Entry& e) {
          // Entries without a number or a template have nothing to inspect, and the template is
          // dereferenced on the next line.
          if (e.number < 0 || !e.chamberTemplate) return;
          const engine::GameObject& go = *e.chamberTemplate->gameObject();
          if (n <= 5 && e.choice != game::ChamberManager::Choice::LevelEnd &&
              e.choice != game::ChamberManager::Choice::StartingCap) {
            EXPECT_EQ(e.chamberTemplate->Difficulty(), game::Difficulty::Easy) << e.templateName;
          }
          std::vector<game::Beam*> beams;
          std::vector<game::Machine*> machines;
          std::vector<game::Weapon*> weapons;
          std::vector<game::Water*> waters;
          // The searches run on the chamber's template, so a hazard counts as met as soon as a
          // chamber holding it is chosen for the level.
          go.GetComponentsInChildren(beams, true);
          go.GetComponentsInChildren(machines, true);
          go.GetComponentsInChildren(weapons, true);
          go.GetComponentsInChildren(waters, true);
          if (!beams.empty()) met.insert("beam");
          if (!weapons.empty()) met.insert("turret");
          if (!waters.empty()) met.insert("water");
          // Saws and crushers share the Machine type; a rotation speed other than 0 marks a saw.
          for (const game::Machine* m : machines)
            met.insert(m->RotationSpeed() != 0 ? "saw" : "crusher");
        },
        error))
        << error;
    engine::SceneManager::UnloadAll();
    engine::Lifecycle::ResetAll();
  }
  engine::Log::SetEchoToStderr(true);
  // Finds are gathered over all twenty levels, so no single level needs every hazard. Comparing
  // whole sets also fails on a kind that is not listed, and the order of the names does not
  // matter.
  EXPECT_EQ(met, (std::set<std::string>{"beam", "crusher", "saw", "turret", "water"}));
}
