/*
 * Checks the buttons of the menu's level list: what they show for a given stored progress, what a
 * click does, and how a button gets its level number from its object's name. OpenList puts a
 * progress value in place and brings the list up, and LookOf then reads a button's state from the
 * live scene. The click test zeroes the statics level_no and level_level before each press, so a
 * button that starts its level can be told from one that does nothing.
 */
#include "game/generation/ChooseMyLevel.h"

#include <cstdint>
#include <string>

#include "engine/ui/Image.h"
#include "game/generation/MyLevelManager.h"
#include "tests/game/FlowTestSupport.h"

using flowtest::FlowTest;
using game::ChooseMyLevel;
using game::MyLevelManager;

namespace {

// The lock flag and the padlock object are kept apart so that a button which is locked but does
// not look it, or the reverse, fails.
struct Look {
  bool completed, locked, padlock;
};

// The object names end in a blank, as in "(5) ", and the path must match it. The first child has
// to be the mark that carries the Image; nothing here checks for a missing object.
Look LookOf(int n) {
  engine::GameObject* go = engine::SceneManager::GetActiveScene()->Find(
      "Canvas/LevelsPanel/Window/Scroll View/Content/(" + std::to_string(n) + ") ");
  auto* button = go->GetComponent<ChooseMyLevel>();
  auto* mark = go->transform()->GetChild(0)->gameObject()->GetComponent<engine::Image>();
  engine::Color c = mark->color();
  // Pure opaque white on the mark is what counts as completed; any other tint reads as not
  // completed.
  bool white = c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1;
  return {white, button->isLevelLocked, button->lockedLook->activeSelf()};
}

}  // namespace

class ChooseMyLevelTest : public FlowTest {
 protected:
  /// The menu as a player sees it with the given progress (0: never played), list open.
  void OpenList(int reached) {
    RestartProgram();
    // The value is stored before the menu loads, so the menu starts with it in place. Zero writes
    // no key at all, which is how a game never played looks.
    if (reached) engine::Prefs::SetInt(MyLevelManager::PREF_LEVEL_REACHED, reached);
    LoadMenu();
    Frame();
    Find(LEVELS)->SetActive(true);
    Frame();
  }
};

TEST_F(ChooseMyLevelTest, ButtonsShowCompletedOpenAndLockedLevels) {
  struct Case {
    int reached;
    int level;
    Look want;
  };
  // A level below the reached one is completed, the reached one is open, and those above are
  // locked: with 5 stored, 4 is completed, 5 open and 6 locked. That is why 101, one past the last
  // level, stands for everything done.
  const Case cases[] = {
      // A fresh install: level 1 open, not completed; the rest locked.
      {0, 1, {false, false, false}},
      {0, 2, {false, true, true}},
      {0, 100, {false, true, true}},
      {5, 4, {true, false, false}},
      {5, 5, {false, false, false}},
      {5, 6, {false, true, true}},
      // After level 100 every button shows completed.
      {101, 1, {true, false, false}},
      {101, 100, {true, false, false}},
      // Damaged progress reads as the nearest end: level 1 stays open, or all are done.
      {500, 100, {true, false, false}},
      {-3, 1, {false, false, false}},
      {-3, 2, {false, true, true}},
      {INT32_MIN, 1, {false, false, false}},
      {INT32_MAX, 100, {true, false, false}},
  };
  int shown = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.reached) + " / " + std::to_string(c.level));
    // Rows with the same progress stand together, so the menu is rebuilt only when the value
    // changes. The start value -1 is no row's progress, so the first row opens the list.
    if (c.reached != shown) OpenList(c.reached);
    shown = c.reached;
    Look got = LookOf(c.level);
    EXPECT_EQ(got.completed, c.want.completed);
    EXPECT_EQ(got.locked, c.want.locked);
    EXPECT_EQ(got.padlock, c.want.padlock);
  }
}

TEST_F(ChooseMyLevelTest, ClickingAnOpenLevelStartsItAndALockedOneDoesNothing) {
  struct Case {
    int reached, level;
    bool starts;
    int wantLevelLevel;
  };
  // The last number is the level's entry in level_level_table, such as 3 for level 12 and 4 for
  // level 13. It stays 0 where the click must do nothing. A completed level can be played again,
  // as 12 is with 13 reached.
  const Case cases[] = {{0, 1, true, 2},     {0, 2, false, 0},   {13, 12, true, 3},
                        {13, 13, true, 4},   {13, 14, false, 0}, {101, 99, true, 2},
                        {101, 100, true, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.reached) + " / " + std::to_string(c.level));
    OpenList(c.reached);
    MyLevelManager::level_no = 0;
    MyLevelManager::level_level = 0;
    Press(LevelButton(c.level));
    EXPECT_EQ(MyLevelManager::level_no, c.starts ? c.level : 0);
    EXPECT_EQ(MyLevelManager::level_level, c.wantLevelLevel);
    if (c.starts) {
      EXPECT_EQ(SceneAfterLoad(), "game_base");
    } else {
      EXPECT_FALSE(engine::SceneManager::loadPending());
    }
  }
}

TEST_F(ChooseMyLevelTest, TheLevelNumberComesFromTheButtonName) {
  struct Case {
    const char* name;
    bool readable;
    int number;
  };
  // The rows fit a digit count of the name's length minus three, for two brackets and one blank on
  // either side. "(12)" with a leading blank has 5 characters and gives two digits, while "(45)"
  // has 4 and gives only the 4.
  const Case cases[] = {
      {"(1) ", true, 1},    {" (12)", true, 12}, {"(100) ", true, 100},
      {"(7)", false, 0},  // no blank: the rule takes one digit too few
      {"(45)", true, 4},  // ... and so reads the wrong number
      {"", false, 0},       {"  ", false, 0},    {"(x) ", false, 0},
      {"(1 2) ", false, 0}, {"()  ", false, 0},  {"Level 3", false, 0},
  };
  for (const Case& c : cases) {
    int n = -1;
    EXPECT_EQ(ChooseMyLevel::ReadLevelNumber(c.name, n), c.readable) << '"' << c.name << '"';
    if (c.readable) {
      EXPECT_EQ(n, c.number) << '"' << c.name << '"';
    }
  }
}

TEST_F(ChooseMyLevelTest, AButtonWithoutANumberIsLockedAndClicksDoNothing) {
  LoadMenu();
  Frame();
  engine::Scene* s = engine::SceneManager::GetActiveScene();
  engine::GameObject* go = s->CreateGameObject("Level one");
  auto* button = go->AddComponent<ChooseMyLevel>();
  // The capture has to exist before the next frame, since that is when the button reads its name
  // and logs the message.
  engine::LogCapture log;
  Frame();
  EXPECT_TRUE(button->isLevelLocked);
  EXPECT_TRUE(log.Contains("a level button's name holds no level number"));
  button->isLevelLocked = false;  // even unlocked, a name matching no level starts nothing
  button->levelClicked();
  EXPECT_FALSE(engine::SceneManager::loadPending());
}
