// The chamber manager: the first batch in free and level mode, the template and direction
// rules, overlaps and re-planning, streaming as chambers are entered, and the entry triggers.

#include <set>
#include <sstream>

#include "WorldTestSupport.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/generation/ChainLayout.h"
#include "game/generation/Trigger.h"
#include "game/world/Weapon.h"

namespace worldtest {
namespace {

using game::ChamberManager;
using Choice = ChamberManager::Choice;

// Writes a placement as template, entrance and turn in degrees, then position, as in "s_offset B
// 180 (12, 3)". The pinned chain below compares these strings, so a change of format breaks it as
// surely as a change of generation.
std::string Describe(const Placement& p) {
  std::ostringstream s;
  s << p.ChamberTemplate()->gameObject()->name() << (p.entranceIsA() ? " A " : " B ")
    << static_cast<int>(p.rotation()) * 90 << " (" << p.Position.x << ", " << p.Position.y << ")";
  return s.str();
}

std::string NameOf(const Placement& p) {
  return p.ChamberTemplate()->gameObject()->name();
}

class ChamberManagerTest : public WorldTest {};

TEST_F(ChamberManagerTest, FreeModeFirstBatchStartsAtTheOriginFacingLeftOrRight) {
  std::set<game::Direction> seen;
  for (int32_t seed : {1, 2, 3, 4, 5, 6}) {
    Reset();
    // The seed must be set before Load, since the first batch is already placed when Load returns.
    // The log capture is opened before it for the same reason.
    engine::Random::InitState(seed);
    engine::LogCapture log;
    ChamberManager* m = Load("chain_test.json");
    ASSERT_TRUE(m->valid());
    const auto& w = m->placedChambers();
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(m->chambersAtOnce(), 3);
    // Chambers 0 to 2 are placed, so the next number is 3. The current number stays at -1 until a
    // chamber is entered.
    EXPECT_EQ(m->nextChamberNumber(), 3);
    EXPECT_EQ(m->currentChamberNumber(), -1);
    EXPECT_FALSE(m->placedProgressiveCapChamber().has_value());
    EXPECT_TRUE(log.Contains("MYTAG StartingCap i = 0"));

    EXPECT_EQ(w[0].choice, Choice::StartingCap);
    EXPECT_EQ(NameOf(w[0]), "start_box");
    EXPECT_EQ(w[0].EntrancePoint(), Vector2(0, 0));
    game::Direction d = w[0].EntranceDirection();
    EXPECT_TRUE(d == game::Direction::Left || d == game::Direction::Right);
    seen.insert(d);

    engine::Transform* container = scene->Find("Chambers")->transform();
    for (int i = 0; i < 3; ++i) {
      const Placement& p = w[static_cast<size_t>(i)];
      ASSERT_TRUE(p.RuntimeChamber && p.RuntimeTrigger);
      EXPECT_EQ(p.RuntimeTrigger->ChamberNumber(), i);
      EXPECT_EQ(p.RuntimeTrigger->Chamber(), p.RuntimeChamber.Get());
      EXPECT_EQ(p.RuntimeChamber->transform()->parent(), container);
      EXPECT_EQ(p.RuntimeChamber->transform()->position().xy(), p.Position);
      // In free mode a trigger covers its whole chamber, upright in the world.
      engine::Transform* tt = p.RuntimeTrigger->transform();
      // The trigger hangs under a chamber that may be turned by quarter turns, so its own rotation
      // has to cancel the parent's. Only then can its box size equal the size of the chamber's
      // world bounds.
      EXPECT_EQ(tt->parent(), p.RuntimeChamber->transform());
      EXPECT_NEAR(tt->position().x, p.Bounds().center.x, 1e-4f);
      EXPECT_NEAR(tt->position().y, p.Bounds().center.y, 1e-4f);
      EXPECT_NEAR(tt->rotation().RollDegrees(), 0.0f, 1e-3f);
      EXPECT_EQ(p.RuntimeTrigger->GetComponent<engine::BoxCollider2D>()->size(),
                p.Bounds().size().xy());
    }
    ExpectSoundWindow(*m);
  }
  EXPECT_EQ(seen.size(), 2u) << "both sides should come up over these seeds";
}

// Level 4 places five chambers at once, one more than the level number, and the whole level exists
// before anything is entered.
TEST_F(ChamberManagerTest, LevelModeSpawnsTheWholeLevelEndingWithTheLastTemplate) {
  int levelEnds = 0;
  for (const char* state :
       {"{\"s0\":-407664753,\"s1\":1737326474,\"s2\":1728667520,\"s3\":-1870389615}",
        "{\"s0\":-1822426677,\"s1\":1633840369,\"s2\":1994285177,\"s3\":494021045}",
        "{\"s0\":-1628958701,\"s1\":188621414,\"s2\":-412090970,\"s3\":795323096}",
        "{\"s0\":11,\"s1\":-22,\"s2\":33,\"s3\":-44}"}) {
    Reset();
    SelectLevel(4, state);
    ChamberManager* m = Load("chain_test.json");
    EXPECT_EQ(m->initialChamberRNGState(), state);
    EXPECT_EQ(m->chambersAtOnce(), 5);
    const auto& w = m->placedChambers();
    ASSERT_EQ(w.size(), 5u);
    const Placement& last = w[4];
    // The last slot may come out as a tunnel instead, which these checks then skip. The count of
    // level ends proves that at least one of the four states really reached them.
    if (last.choice != Choice::Tunnel) {
      EXPECT_EQ(last.choice, Choice::LevelEnd);
      std::string name = NameOf(last);
      EXPECT_TRUE(name == "s_end" || name == "t_end") << name;
      ++levelEnds;
    }
    for (size_t i = 0; i < 5; ++i) {
      engine::Vector2 box = w[i].Bounds().size().xy();
      // In level mode the last chamber's trigger is a ninth of the chamber's width at full height:
      // a box 18 wide would get a trigger 2 wide. The four before it cover their whole chambers.
      engine::Vector2 expected = i < 4 ? box : engine::Vector2(box.x / 9, box.y);
      EXPECT_EQ(w[i].RuntimeTrigger->GetComponent<engine::BoxCollider2D>()->size(), expected) << i;
    }
    ExpectSoundWindow(*m);
  }
  EXPECT_GT(levelEnds, 0);
}

TEST_F(ChamberManagerTest, TheSameStateGivesTheSameChainBatchByBatch) {
  const std::string state = "{\"s0\":123456,\"s1\":-654321,\"s2\":42,\"s3\":-7}";
  // Plays 40 entries from the same chamber state and returns the placements as text. The shared
  // seed and the extra draws differ between the two runs, so equal results show that the chain
  // draws from its own generator alone.
  auto run = [&](int32_t sharedSeed, bool disturb) {
    Reset();
    engine::Random::InitState(sharedSeed);
    game::LevelContext::freeModeState = state;
    std::vector<std::string> chain;
    // The listener is set in Load's callback, before planning begins, so it hears the first batch
    // too. It refers to the local chain, so no chamber may be spawned from this manager once run
    // has returned.
    ChamberManager* m = Load("chain_test.json", [&](ChamberManager& cm) {
      cm.SetSpawnListener([&](const Placement& p) { chain.push_back(Describe(p)); });
    });
    for (int k = 0; k < 40; ++k) {
      if (disturb) engine::Random::Range(0, 1000);  // others use the shared generator meanwhile
      Enter(*m, k);
      // Marks the end of each entry's batch, so the comparison covers when a chamber appeared as
      // well as the order.
      chain.push_back("--");
    }
    return chain;
  };
  std::vector<std::string> a = run(1, false), b = run(987654, true);
  EXPECT_EQ(a, b);
  // Pinned so a change of arithmetic or draw order on any machine shows up here.
  std::vector<std::string> head(a.begin(), a.begin() + 6);
  // Three chambers from loading, then two bare marks because entering chambers 0 and 1 spawns
  // nothing, then the chamber that entering number 2 brings in.
  std::vector<std::string> expected = {
      "start_box A 0 (-3, 0)", "s_offset A 0 (4, 1)", "s_offset B 180 (12, 3)", "--", "--",
      "t_square A 0 (20, 4)"};
  EXPECT_EQ(head, expected);
}

// Random draws leave out the last two templates of each direction's list. The very last one is
// instead fetched by GetLastChamberWithDirection, as s_end is here.
TEST_F(ChamberManagerTest, TemplateDrawsKeepTheLastTwoOfEachListBack) {
  ChamberManager* m = Load("chain_test.json");
  std::set<std::string> straight, turn;
  for (int i = 0; i < 200; ++i) {
    straight.insert(
        m->GetRandomChamberWithDirection(game::ChamberDirection::Straight)->gameObject()->name());
    turn.insert(
        m->GetRandomChamberWithDirection(game::ChamberDirection::Turn)->gameObject()->name());
  }
  EXPECT_EQ(straight, (std::set<std::string>{"s_wide", "s_offset"}));
  EXPECT_EQ(turn, (std::set<std::string>{"t_square", "t_big"}));

  // A copy of the generator taken before the call, to be advanced by hand and compared with the
  // manager's afterwards.
  game::RandomGen reference = m->chamberRNG();
  EXPECT_EQ(m->GetLastChamberWithDirection(game::ChamberDirection::Straight)->gameObject()->name(),
            "s_end");
  // Picking the last template has only one possible answer yet still uses up a draw. If it stopped
  // doing so, each later choice from the same state would shift.
  reference.Range(3, 3);  // still one draw
  EXPECT_EQ(m->chamberRNG().state(), reference.state());
}

// With the probability at 0 or 1 the draw cannot go either way, so each free slot has one right
// answer.
TEST_F(ChamberManagerTest, ProbabilityOfTurnDecidesEveryFreeSlot) {
  for (float probability : {0.0f, 1.0f}) {
    Reset();
    std::vector<std::pair<Choice, game::ChamberDirection>> chain;
    ChamberManager* m = Load("chain_test.json", [&](ChamberManager& cm) {
      SetField(cm, "_probabilityOfTurn", probability);
      // A minimum of 0 switches off the rule about straight chambers before a turn, which would
      // otherwise force some slots straight even at probability 1.
      SetField(cm, "_minimumConsecutiveStraightChambers", 0);
      cm.SetSpawnListener([&](const Placement& p) {
        chain.push_back({p.choice, p.ChamberTemplate()->ChamberDirection()});
      });
    });
    for (int k = 0; k < 30; ++k) Enter(*m, k);
    int free = 0;
    for (auto [choice, direction] : chain) {
      // Only the Continuous choice is governed by the probability; the other kinds of placement
      // are passed over.
      if (choice != Choice::Continuous) continue;
      ++free;
      EXPECT_EQ(direction, probability == 1.0f ? game::ChamberDirection::Turn
                                               : game::ChamberDirection::Straight);
    }
    // Guards against a run in which hardly any slot was free and the loop above checked next to
    // nothing.
    EXPECT_GE(free, 10);
  }
}

TEST_F(ChamberManagerTest, AturnComesOnlyAfterEnoughStraightChambers) {
  for (int least : {1, 2, 3}) {
    Reset();
    std::vector<Placement> chain;
    ChamberManager* m = Load("chain_test.json", [&](ChamberManager& cm) {
      SetField(cm, "_probabilityOfTurn", 1.0);
      SetField(cm, "_minimumConsecutiveStraightChambers", least);
      cm.SetSpawnListener([&](const Placement& p) {
        // A progressive cap closes the tail of the window and is not a link of the chain. Left in
        // the list, it would stand between two neighbours and spoil the count of straights.
        if (p.choice != Choice::ProgressiveCap) chain.push_back(p);
      });
    });
    for (int k = 0; k < 40; ++k) Enter(*m, k);
    for (size_t i = 1; i < chain.size(); ++i) {
      if (chain[i].choice != Choice::Continuous) continue;
      int straight = 0;
      // Walks back from the slot before i until a chamber that is not straight. The test reads j
      // before lowering it, so the unsigned index ends at the front of the list instead of
      // wrapping round.
      for (size_t j = i; j-- > 0 && chain[j].ChamberTemplate()->ChamberDirection() ==
                                        game::ChamberDirection::Straight;)
        ++straight;
      // With every allowed slot turning, a slot turns exactly when enough straights precede.
      EXPECT_EQ(chain[i].ChamberTemplate()->ChamberDirection() == game::ChamberDirection::Turn,
                straight >= least)
          << "slot " << i << " with " << straight << " straight before it, least " << least;
    }
  }
}

TEST_F(ChamberManagerTest, BoxesThatOnlyTouchOverlapUnlessTheyAreNeighbours) {
  // The third chamber comes back beside the first: sharing an edge with it is a conflict
  // (planning keeps failing until the bound ends it), staying clear of it is not. The first
  // and second chamber touch all along their joint, which is allowed.
  struct Case {
    const char* file;
    bool touching;
  } cases[] = {{"touch_test.json", true}, {"gap_test.json", false}};
  for (const Case& c : cases) {
    Reset();
    // Just one chamber is spawned, but the two looked ahead must fit as well, so a conflict at the
    // third already blocks the first.
    SelectLevel(0);  // one chamber to spawn, two to look ahead
    engine::LogCapture log;
    ChamberManager* m = Load(c.file);
    ASSERT_EQ(m->placedChambers().size(), 1u) << c.file;
    // The conflict sends planning back to slot 0, which makes a starting chamber again.
    EXPECT_EQ(log.Count("MYTAG StartingCap i = 0") > 1, c.touching) << c.file;
    EXPECT_EQ(log.Contains("gave up re-planning"), c.touching) << c.file;
    // The count ends exactly at the bound when the boxes touch and stays at 0 when there is a gap,
    // so the gap case succeeds at the first attempt.
    EXPECT_EQ(m->lastReplanCount(), c.touching ? ChamberManager::MAX_REPLANS_PER_BATCH : 0);
  }
}

TEST_F(ChamberManagerTest, EnteringChamberTwoOfThreeStreamsOneAndMovesTheCap) {
  ChamberManager* m = Load("chain_test.json");
  Enter(*m, 0);
  Enter(*m, 1);
  // Entering chambers 0 and 1 only places their pick-ups.
  ASSERT_EQ(m->placedChambers().size(), 3u);
  EXPECT_EQ(m->nextChamberNumber(), 3);
  EXPECT_FALSE(m->placedProgressiveCapChamber().has_value());
  EXPECT_TRUE(m->placedChambers()[0].RuntimePickup);
  EXPECT_TRUE(m->placedChambers()[1].RuntimePickup);
  EXPECT_EQ(m->currentChamberNumber(), 1);

  // Handles, not plain pointers, because they are asked after the chamber has been removed; a
  // handle then tests false.
  engine::Handle<game::Chamber> zero = m->placedChambers()[0].RuntimeChamber;
  engine::Handle<game::Pickup> zeroPickup = m->placedChambers()[0].RuntimePickup;
  Enter(*m, 2);
  const auto& w = m->placedChambers();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(m->nextChamberNumber(), 4);
  // The window has moved from chambers 0, 1, 2 to 1, 2, 3: one added in front, one dropped behind,
  // still three in all.
  EXPECT_EQ(w[0].RuntimeTrigger->ChamberNumber(), 1);
  EXPECT_EQ(w[2].RuntimeTrigger->ChamberNumber(), 3);
  EXPECT_FALSE(zero) << "chamber 0 is removed";
  EXPECT_FALSE(zeroPickup) << "with its pick-up";
  ASSERT_TRUE(m->placedProgressiveCapChamber().has_value());
  const Placement& cap = *m->placedProgressiveCapChamber();
  EXPECT_EQ(cap.choice, Choice::ProgressiveCap);
  // The cap closes the hole left by the removed chamber. Its opening lies on the entrance of the
  // oldest chamber still standing and faces the opposite way: if that chamber is entered from its
  // left side, the cap opens to the right.
  EXPECT_EQ(cap.EntrancePoint(), w[0].EntrancePoint());
  EXPECT_EQ(cap.EntranceDirection(), game::ExtensionMethods::Inverse(w[0].EntranceDirection()));
  EXPECT_TRUE(cap.RuntimeChamber);
  EXPECT_FALSE(cap.RuntimeTrigger.IsSet());
  EXPECT_EQ(m->currentChamberNumber(), 2);
  ExpectSoundWindow(*m);

  // Taken before the next entry, because the manager replaces the cap's placement then and the
  // reference above would no longer describe the old one.
  engine::Handle<game::Chamber> oldCap = cap.RuntimeChamber;
  Enter(*m, 3);
  EXPECT_FALSE(oldCap) << "the cap moves up";
  EXPECT_EQ(m->placedProgressiveCapChamber()->EntrancePoint(),
            m->placedChambers()[0].EntrancePoint());
}

// A trigger does two jobs with different rules. Points and streaming happen once, at the first
// entry of a biped, while the chamber's weapons are switched on and off each time an active biped
// comes or goes.
TEST_F(ChamberManagerTest, OnlyTheFirstEntryOfABipedCountsButWeaponsFollowEveryOne) {
  ChamberManager* m = Load("chain_test.json");
  int points = 0;
  engine::Connection scoring =
      game::Trigger::OnAddPoints.Add([&](engine::GameObject&, game::PointType t) {
        EXPECT_EQ(t, game::PointType::Chamber);
        ++points;
      });
  // Chamber 2 stays in the window when it is entered, since only chamber 0 is dropped, so this
  // plain pointer remains good for the whole test.
  game::Trigger* t2 = Find(*m, 2)->RuntimeTrigger.Get();
  auto* weapon = Find(*m, 2)->RuntimeChamber->gameObject()->AddComponent<game::Weapon>();
  std::vector<bool> weapons;

  engine::GameObject* stone = scene->CreateGameObject("Stone");  // not a biped: ignored
  t2->ProcessEntry(*stone, true);
  EXPECT_EQ(points, 0);
  EXPECT_FALSE(weapon->AllowFire);

  t2->ProcessEntry(*Biped(), true);
  weapons.push_back(weapon->AllowFire);
  EXPECT_EQ(points, 1);
  EXPECT_EQ(m->nextChamberNumber(), 4);
  EXPECT_TRUE(t2->HasBeenEntered());
  t2->ProcessEntry(*Biped(), false);
  weapons.push_back(weapon->AllowFire);
  t2->ProcessEntry(*Biped(), true);
  weapons.push_back(weapon->AllowFire);
  EXPECT_EQ(points, 1) << "a second entry scores nothing";
  EXPECT_EQ(m->nextChamberNumber(), 4) << "and streams nothing";
  // The leave that follows is ignored because the biped is inactive, so the weapon keeps its last
  // state. That is why the final recorded value is true and not false.
  Biped()->SetActive(false);  // a biped switched off on death leaves no trace
  t2->ProcessEntry(*Biped(), false);
  weapons.push_back(weapon->AllowFire);
  EXPECT_EQ(weapons, (std::vector<bool>{true, false, true, true}));
}

TEST_F(ChamberManagerTest, TheWindowStaysSoundOverALongRun) {
  ChamberManager* m = Load("chain_test.json");
  for (int k = 0; k < 400; ++k) {
    Enter(*m, k);
    ASSERT_EQ(m->placedChambers().size(), 3u);
    ExpectSoundWindow(*m);
    // Stops at the first unsound window, since later ones would follow from it and bury the first
    // message.
    if (HasFailure()) return;
  }
  // Entries 0 and 1 add nothing and the other 398 add one chamber each, so 3 + 398 = 401.
  EXPECT_EQ(m->nextChamberNumber(), 401);
}

TEST_F(ChamberManagerTest, TheShippedChambersMakeSoundChains) {
  // The game's own templates and setup, in free mode and streaming.
  engine::Application::SetDataPath(QT_ASSETS_DIR);
  engine::Log::SetEchoToStderr(false);
  for (const char* seed :
       {"{\"s0\":1,\"s1\":2,\"s2\":3,\"s3\":4}", "{\"s0\":-9,\"s1\":8,\"s2\":-7,\"s3\":6}"}) {
    Reset();
    game::ChainLayout::Settings s;
    s.seedJson = seed;
    s.chambers = 1500;
    std::vector<game::ChainLayout::Entry> chain;
    game::ChainLayout::Stats stats;
    std::string error;
    ASSERT_TRUE(game::ChainLayout::Run(
        s,
        [&](const game::ChainLayout::Entry& e) {
          // Entries with a negative number do not belong to the numbered chain and are left out,
          // so that index and number agree below.
          if (e.number >= 0) chain.push_back(e);
        },
        error, &stats))
        << error;
    ASSERT_EQ(chain.size(), 1500u);
    for (size_t i = 0; i < chain.size(); ++i) {
      ASSERT_EQ(chain[i].number, static_cast<int>(i));
      if (i >= 1) {
        // Compared exactly, not within a tolerance: each chamber must begin on the very point
        // where the one before ends, or small gaps could add up over 1500 chambers.
        ASSERT_EQ(chain[i].entrancePoint, chain[i - 1].exitPoint) << i;
        ASSERT_EQ(chain[i].entranceDirection,
                  game::ExtensionMethods::Inverse(chain[i - 1].exitDirection));
      }
      // Window of three: a chamber never meets the one two before it.
      if (i >= 2) {
        // Direct neighbours are not compared, as they touch at their joint. Chambers further apart
        // than two are never in the window together, so they may cross.
        ASSERT_FALSE(chain[i].bounds.Intersects(chain[i - 2].bounds)) << i;
      }
    }
    // Staying below a tenth of the bound shows that the shipped templates fit together with room
    // to spare, not merely that planning ended.
    EXPECT_LT(stats.maxReplans, ChamberManager::MAX_REPLANS_PER_BATCH / 10);
  }
  engine::Log::SetEchoToStderr(true);
}

TEST_F(ChamberManagerTest, ASceneWithoutTemplatesMakesNoChainAndDoesNotCrash) {
  engine::LogCapture log;
  ChamberManager* m = Load("bad_setup.json");
  EXPECT_FALSE(m->valid());
  EXPECT_TRUE(m->placedChambers().empty());
  EXPECT_TRUE(log.Contains("_startingChambers is empty"));
  // Both ways of driving the manager are tried, the direct call and a whole frame. Neither may
  // start a chain from a setup that was refused.
  m->UpdateAutoGeneration(0);
  engine::Engine::instance().RunFrame(0.02f);
  EXPECT_TRUE(m->placedChambers().empty());
}

TEST_F(ChamberManagerTest, TheOverlayShowsTheCurrentChamber) {
  ChamberManager* m = Load("chain_test.json");
  scene->CreateGameObject("Debug")->AddComponent<game::Development::Debug>();
  engine::Engine::instance().RunFrame(0.02f);
  ASSERT_NE(game::Development::Debug::FindValue("Current Chamber"), nullptr);
  // The overlay shows the current number plus one: 0 while nothing has been entered and the number
  // is -1, and 2 once chamber 1 is entered.
  EXPECT_EQ(*game::Development::Debug::FindValue("Current Chamber"), "0");
  Enter(*m, 0);
  Enter(*m, 1);
  engine::Engine::instance().RunFrame(0.02f);
  EXPECT_EQ(*game::Development::Debug::FindValue("Current Chamber"), "2");
  // The later frame must overwrite the value under its name. A size of 2 would mean that each
  // update adds an entry.
  EXPECT_EQ(game::Development::Debug::values().size(), 1u);
}

}  // namespace
}  // namespace worldtest
