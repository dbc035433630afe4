/*
 * Drives the costume and effect catalogue that comes with the menu scene, from its contents to
 * saving through it. The tests load the menu before they ask for the singleton, as the catalogue
 * lives in that scene and later outlasts it. An index found in one of its lists is also what a
 * BipedDesign stores, so the lookup, the clamping and the list sizes checked here belong together.
 * The save test goes on through a program restart and ends with a catalogue that stands alone in a
 * bare scene.
 */
#include "game/persistence/InvestmentManager.h"

#include <filesystem>
#include <vector>

#include "game/persistence/BipedDesign.h"
#include "game/persistence/GameSaveManager.h"
#include "game/persistence/Profile.h"
#include "tests/game/FlowTestSupport.h"

using flowtest::FlowTest;
using game::BipedDesign;
using game::InvestmentManager;
using game::Unlockable;

class InvestmentManagerTest : public FlowTest {};

TEST_F(InvestmentManagerTest, TheMenuCatalogueSellsCostumesAndEffectsWithTheirArt) {
  LoadMenu();
  InvestmentManager* c = InvestmentManager::singleton();
  ASSERT_NE(c, nullptr);
  ASSERT_GE(c->UnlockableCostumes().size(), 6u);
  // The two lists run in parallel: an index looked up among the unlockable costumes is stored as a
  // sprite index, so a difference in length would let a bought costume point at no art or at the
  // wrong one.
  ASSERT_EQ(c->CostumeSprites().size(), c->UnlockableCostumes().size());
  ASSERT_GE(c->UnlockableEffects().size(), 4u);
  ASSERT_EQ(c->Effects().size(), c->UnlockableEffects().size());
  for (const auto& s : c->CostumeSprites()) EXPECT_TRUE(s) << s.path();
  for (const auto& e : c->Effects()) {
    // Stops the test on a null effect, because the next line dereferences it.
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->isTemplate()) << e->name();
  }
  // A new player owns the first of each and must earn the rest.
  for (const auto* list : {&c->UnlockableCostumes(), &c->UnlockableEffects()}) {
    EXPECT_TRUE((*list)[0].Unlocked());
    for (size_t i = 0; i < list->size(); ++i) {
      const Unlockable& u = (*list)[i];
      EXPECT_TRUE(u.Preview()) << u.Name();
      EXPECT_FALSE(u.Name().empty());
      if (i > 0) {
        EXPECT_FALSE(u.Unlocked()) << u.Name();
        // Prices must rise strictly along the list, so two neighbours of equal price fail as well.
        EXPECT_GT(u.Price(), (*list)[i - 1].Price()) << u.Name();
      }
    }
  }
}

TEST_F(InvestmentManagerTest, TheFirstCatalogueStaysForTheWholeRun) {
  LoadMenu();
  InvestmentManager* first = InvestmentManager::singleton();
  ASSERT_NE(first, nullptr);
  // Entry 2 starts locked, so its flag marks this very catalogue: if the menu's fresh one took
  // over later, the last check of the flag would find it locked again.
  first->UnlockableCostumes()[2].SetUnlocked(true);  // bought in this run, as the shop does
  ASSERT_TRUE(game::GameManager::singleton()->SaveProfile());
  engine::SceneManager::LoadSceneNow("game_base");
  EXPECT_EQ(InvestmentManager::singleton(), first);
  LoadMenu();  // the menu's own catalogue removes itself
  // Gives the second catalogue a frame to go away before the objects are counted.
  Frame();
  EXPECT_EQ(InvestmentManager::singleton(), first);
  std::vector<InvestmentManager*> all;
  engine::Lifecycle::FindObjectsOfType(all, true);
  // The singleton could be right while a duplicate still lingers in a scene; counting the objects
  // rules that out.
  EXPECT_EQ(all.size(), 1u);
  EXPECT_TRUE(first->UnlockableCostumes()[2].Unlocked());
  engine::SceneManager::UnloadAll();
  // From here on `first` points at a destroyed object and must not be used.
  EXPECT_EQ(InvestmentManager::singleton(), nullptr);
}

TEST_F(InvestmentManagerTest, EntriesAreFoundByIdentityNotByName) {
  LoadMenu();
  InvestmentManager* c = InvestmentManager::singleton();
  const auto& costumes = c->UnlockableCostumes();
  Unlockable lookalike = costumes[1];  // same name and price, another object
  struct Case {
    const Unlockable* entry;
    int32_t want;
  };
  // Position comes from the address of the entry. The copy of entry 1 equals it in name and price
  // and still gives -1, as do an effect looked up among the costumes and a null pointer.
  const Case cases[] = {{&costumes[0], 0},
                        {&costumes[1], 1},
                        {&costumes.back(), static_cast<int32_t>(costumes.size() - 1)},
                        {&lookalike, -1},
                        {&c->UnlockableEffects()[1], -1},
                        {nullptr, -1}};
  for (const Case& k : cases)
    EXPECT_EQ(InvestmentManager::GetUnlockableIndex(k.entry, costumes), k.want);
  // An empty list holds no entry, so even a real costume gives -1.
  EXPECT_EQ(InvestmentManager::GetUnlockableIndex(&costumes[0], {}), -1);
}

TEST_F(InvestmentManagerTest, DesignIndicesAreClampedToTheCatalogue) {
  LoadMenu();
  const auto sprites =
      static_cast<int32_t>(InvestmentManager::singleton()->CostumeSprites().size());
  const auto effects = static_cast<int32_t>(InvestmentManager::singleton()->Effects().size());
  struct Case {
    int32_t set, wantSprite, wantEffect;
  };
  // The upper limits come from the loaded lists, while the row with 2 needs at least three entries
  // in both. With 6 costumes, 99 becomes 5; the two extreme integers show that clamping does not
  // overflow.
  const Case cases[] = {{99, sprites - 1, effects - 1},
                        {-3, 0, 0},
                        {2, 2, 2},
                        {INT32_MIN, 0, 0},
                        {INT32_MAX, sprites - 1, effects - 1}};
  for (const Case& k : cases) {
    BipedDesign d("Kuro", 0, 0);
    d.SetSpriteIndex(k.set);
    d.SetEffectIndex(k.set);
    EXPECT_EQ(d.SpriteIndex(), k.wantSprite) << k.set;
    EXPECT_EQ(d.EffectIndex(), k.wantEffect) << k.set;
  }
  // Not found in the catalogue stores the first entry.
  BipedDesign d("Kuro", 3, 3);
  Unlockable stranger;
  // The lookup gives -1 for the stranger and the setter clamps that to 0, so the design moves from
  // sprite 3 to the first costume instead of keeping its old one.
  d.SetSpriteIndex(InvestmentManager::GetUnlockableIndex(
      &stranger, InvestmentManager::singleton()->UnlockableCostumes()));
  EXPECT_EQ(d.SpriteIndex(), 0);
}

TEST_F(InvestmentManagerTest, SaveStoresTheProfileThroughTheApplicationManager) {
  LoadMenu();
  game::GameManager::singleton()->Profile()->bipedDesigns[0].SetName("Aya");
  InvestmentManager::singleton()->Save();
  // Save may leave the write on its way, so it is flushed before the file is measured.
  ASSERT_TRUE(game::GameSaveManager::Flush());
  ASSERT_GT(std::filesystem::file_size(SavePath()), 0u);
  // Dropping the running state forces the new name to come back out of the save file.
  RestartProgram();
  LoadMenu();
  EXPECT_EQ(game::GameManager::singleton()->Profile()->bipedDesigns[0].Name(), "Aya");

  // Without an application manager there is nobody to save through: nothing happens.
  engine::SceneManager::UnloadAll();
  engine::Scene* s = engine::SceneManager::CreateEmptyScene("bare");
  auto* lone = s->CreateGameObject("Catalogue")->AddComponent<InvestmentManager>();
  auto before = std::filesystem::last_write_time(SavePath());
  lone->Save();
  EXPECT_EQ(std::filesystem::last_write_time(SavePath()), before);
}
