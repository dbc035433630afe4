// The lists, the shop and the designer: the list layout on its own, and the real title menu's
// designer and unlock panel driven as a player would.

#include <string>
#include <vector>

#include "GameUiTestSupport.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/persistence/InvestmentManager.h"
#include "game/persistence/Unlockable.h"
#include "game/ui/UIBipedDesigner.h"
#include "game/ui/UIList.h"
#include "game/ui/UIListItem.h"
#include "game/ui/UIListItemBipedDesign.h"
#include "game/ui/UIListItemUnlockable.h"
#include "game/ui/UIListUnlockable.h"
#include "game/ui/UIOnScreenKeyboard.h"
#include "game/ui/UIUnlocker.h"
#include "tests/game/FlowTestSupport.h"

using engine::Vector2;
using game::AxisDirection;

namespace {

// ---- The list on its own ---------------------------------------------------------------------

class UIListTest : public gameui::GameUiTest {
 protected:
  // The object is inactive while the component is added and given its direction, so the list first
  // becomes active with the direction already set. The 500 by 90 size is what the tests expect to
  // find on any side the list leaves alone.
  game::UIList* MakeList(AxisDirection direction) {
    engine::GameObject* go = Element("List");
    Place(go, {0, 0}, {500, 90});
    go->SetActive(false);
    auto* list = go->AddComponent<game::UIList>();
    list->SetDirection(direction);
    go->SetActive(true);
    return list;
  }
  // Anchors and pivot sit in the lower left corner, so an anchored position is simply the offset
  // of the item's corner from the list's. The scale of 2 is there for Add to undo: the layout test
  // expects 1 afterwards.
  game::UIListItem* MakeItem(Vector2 size) {
    engine::GameObject* go = Element("Item");
    auto* rt = static_cast<engine::RectTransform*>(go->transform());
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta(size);
    go->transform()->SetLocalScale({2, 2, 2});
    return go->AddComponent<game::UIListItem>();
  }
  static engine::RectTransform* RT(engine::Component* c) {
    return engine::RectTransform::Of(c->transform());
  }
};

TEST_F(UIListTest, ItemsFollowEachOtherAndTheListSpansThem) {
  struct Case {
    AxisDirection direction;
    // Item sizes along the list's direction; each item is 30 across it.
    std::vector<float> lengths;
    // Where each item should start, the sum of the lengths before it: 100, 120, 80 gives 0, 100,
    // 220 and a total of 300.
    std::vector<float> at;
    float total;
  };
  const Case cases[] = {
      {AxisDirection::Horizontal, {100, 120, 80}, {0, 100, 220}, 300},
      {AxisDirection::Vertical, {40, 60}, {0, 40}, 100},
      {AxisDirection::Horizontal, {}, {}, 500},  // nothing added: the size stays as authored
  };
  for (const Case& c : cases) {
    // Each row builds its list in a new world, on top of the SetUp the framework has already run.
    SetUp();
    game::UIList* list = MakeList(c.direction);
    bool horizontal = c.direction == AxisDirection::Horizontal;
    std::vector<game::UIListItem*> items;
    for (float len : c.lengths)
      items.push_back(MakeItem(horizontal ? Vector2{len, 30} : Vector2{30, len}));
    list->Add(items);
    for (size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i]->transform()->parent(), list->transform());
      EXPECT_EQ(items[i]->transform()->localScale(), engine::Vector3(1, 1, 1));
      Vector2 want = horizontal ? Vector2{c.at[i], 0} : Vector2{0, c.at[i]};
      EXPECT_EQ(RT(items[i])->anchoredPosition(), want) << i;
    }
    Vector2 size = RT(list)->rect().size();
    EXPECT_EQ(horizontal ? size.x : size.y, c.total);
    // Only the side along the direction follows the items: a horizontal list keeps its height of
    // 90, a vertical one its width of 500.
    EXPECT_EQ(horizontal ? size.y : size.x, horizontal ? 90.0f : 500.0f) << "the other side stays";
    TearDown();
  }
}

TEST_F(UIListTest, ClearDestroysEveryChildAndTheNextAddStartsAgain) {
  game::UIList* list = MakeList(AxisDirection::Horizontal);
  list->Add(MakeItem({100, 30}));
  // This child is parented by hand and never passed to Add, so Clear must go through the children
  // and not just its own record of items.
  engine::GameObject* stray = Element("Stray", list->gameObject());
  // The handle can be asked after the object is gone and then gives null, where a raw pointer
  // would dangle.
  engine::Handle<engine::GameObject> strayHandle(stray);
  list->Clear();
  // The destruction is checked after a frame, not directly after Clear.
  Frame();
  EXPECT_EQ(strayHandle.Get(), nullptr);
  EXPECT_EQ(list->transform()->childCount(), 0u);
  EXPECT_EQ(RT(list)->rect().width, 100.0f) << "the size waits for the next Add";
  game::UIListItem* next = MakeItem({70, 30});
  list->Add(next);
  EXPECT_EQ(RT(next)->anchoredPosition(), Vector2(0, 0));
  // The length restarts from zero: 70, not the earlier 100 plus 70.
  EXPECT_EQ(RT(list)->rect().width, 70.0f);
}

TEST_F(UIListTest, AnEntryHandsItsValueToItsCallback) {
  game::UIListItem* item = MakeItem({10, 10});
  // A start value the callback is never handed here, so a call that does not happen shows up as
  // -1.
  int got = -1;
  item->Populate(7, nullptr, "Seven", [&](int32_t v) { got = v; });
  item->CallbackClick();
  EXPECT_EQ(got, 7);
}

// ---- The real title menu --------------------------------------------------------------------

class ShopDesignerTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    LoadMenu();
    Frames(2);
  }
  // Looks the profile up on every call, so it stays right after RestartProgram, where a reference
  // kept from before would not.
  static game::Profile& P() { return *game::GameManager::singleton()->Profile(); }
  static game::InvestmentManager& Catalogue() { return *game::InvestmentManager::singleton(); }
  template <class T>
  static T* Get(const std::string& path) {
    engine::GameObject* go = Find(path);
    return go ? go->GetComponent<T>() : nullptr;
  }
  static bool Shown(const std::string& path) {
    engine::GameObject* go = Find(path);
    return go && go->activeInHierarchy();
  }
  /// The entries of a list of the designer, in order.
  static std::vector<game::UIListItemUnlockable*> Entries(const std::string& panel) {
    std::vector<game::UIListItemUnlockable*> out;
    auto* list = Get<game::UIListUnlockable>(std::string(DESIGNER) + "/Window/" + panel + "/List");
    if (!list) return out;
    // Every item gives one element, null if it is of another type, so positions match the list on
    // screen. A list that is not found gives an empty vector, so callers that index need the panel
    // to exist.
    for (game::UIListItem* i : list->items())
      out.push_back(dynamic_cast<game::UIListItemUnlockable*>(i));
    return out;
  }
  /// Opens the designer for the one design, as its entry's click does.
  void OpenDesigner() {
    Press("Canvas/Menu/Band/Ninja");
    Frame();
    // Fetched after the press and a frame, when the design list is open. A failed check here
    // leaves only the helper, not the test that called it.
    auto* designs = Get<game::UIList>("Canvas/Designs/Window/List");
    ASSERT_NE(designs, nullptr);
    ASSERT_EQ(designs->items().size(), 1u);
    designs->items()[0]->CallbackClick();
    Frame();
  }
  // Gives an empty string when the image or its sprite is missing, so callers can compare names
  // without checking for null.
  static std::string SpritePath(engine::Image* image) {
    return image && image->sprite() ? image->sprite()->name() : "";
  }

  static constexpr const char* DESIGNER = "Canvas/Designer";
  static constexpr const char* UNLOCK = "Canvas/Unlock";
  static constexpr const char* NEED_COINS = "Canvas/NeedCoins";
};

TEST_F(ShopDesignerTest, BuyingTakesThePriceOrOpensTheCoinsPanel) {
  struct Case {
    int coins;
    bool bought;
    int coinsAfter;
    // The missing amount as shown on the coins panel; read only in rows where the purchase fails.
    const char* shortBy = "";
  };
  // Azure costs 40. A save file may hold any count, the lowest too: what is missing is still
  // counted right.
  const Case cases[] = {{40, true, 0},
                        {39, false, 39, "1"},
                        {100, true, 60},
                        {INT32_MIN, false, INT32_MIN, "2147483688"}};
  for (const Case& c : cases) {
    SetUp();
    P().SetCoins(c.coins);
    OpenDesigner();
    game::UIListItemUnlockable* azure = Entries("CostumePanel")[2];
    // Entries are picked by position, so the name is checked first; a reordered catalogue stops
    // the test here instead of giving a puzzling price.
    ASSERT_EQ(azure->unlockable()->Name(), "Azure");
    EXPECT_EQ(azure->text()->text(), "Use Coins");
    // Copied now, because the same text element is recoloured when the purchase succeeds.
    engine::Color locked = azure->text()->color();
    azure->CallbackClick();
    ASSERT_TRUE(Shown(UNLOCK));
    EXPECT_EQ(TextOf(std::string(UNLOCK) + "/Window/Price/Amount"), "40");
    // Calls the unlocker itself. It either takes the price and closes the offer, or leaves coins
    // and lock as they were and opens the coins panel over it.
    Get<game::UIUnlocker>(UNLOCK)->Unlock();
    EXPECT_EQ(P().Coins(), c.coinsAfter) << c.coins;
    EXPECT_EQ(azure->unlockable()->Unlocked(), c.bought) << c.coins;
    if (c.bought) {
      EXPECT_FALSE(Shown(UNLOCK));
      // The entry fetched before the purchase is read again: its label has to change in place,
      // without the list being opened anew.
      EXPECT_EQ(azure->text()->text(), "Azure");
      EXPECT_FALSE(azure->text()->color() == locked) << "the owned colour";
      EXPECT_FALSE(Shown(NEED_COINS));
      // Bought, not yet worn: the design keeps its costume until the entry is chosen.
      EXPECT_EQ(P().bipedDesigns[0].SpriteIndex(), 0);
    } else {
      EXPECT_TRUE(Shown(UNLOCK)) << "the offer stays open";
      EXPECT_TRUE(Shown(NEED_COINS));
      EXPECT_EQ(TextOf(std::string(NEED_COINS) + "/Window/Short/Amount"), c.shortBy);
      EXPECT_EQ(azure->text()->text(), "Use Coins");
    }
    TearDown();
  }
}

TEST_F(ShopDesignerTest, APurchaseAndTheWornCostumeSurviveARestart) {
  P().SetCoins(100);
  OpenDesigner();
  game::UIListItemUnlockable* crimson = Entries("CostumePanel")[1];
  // The entry is still locked, so this click opens the offer; the same click further down wears
  // the costume.
  crimson->CallbackClick();
  Get<game::UIUnlocker>(UNLOCK)->Unlock();
  crimson->CallbackClick();  // owned now: worn, and back to the design list
  Frame();
  EXPECT_FALSE(Shown(DESIGNER));
  EXPECT_TRUE(Shown("Canvas/Designs/Window/List"));
  auto* item = dynamic_cast<game::UIListItemBipedDesign*>(
      Get<game::UIList>("Canvas/Designs/Window/List")->items()[0]);
  // One index links the catalogue's costumes, their sprites and the design's SpriteIndex: Crimson
  // is 1 in all three.
  EXPECT_EQ(SpritePath(item->image()), Catalogue().CostumeSprites()[1]->name());

  RestartProgram();
  LoadMenu();
  // Crimson took 25 of the 100 coins. The values from here on are looked up anew and no pointer
  // from before the restart is used.
  EXPECT_EQ(P().Coins(), 75);
  EXPECT_TRUE(Catalogue().UnlockableCostumes()[1].Unlocked());
  EXPECT_EQ(P().bipedDesigns[0].SpriteIndex(), 1);
}

TEST_F(ShopDesignerTest, RenamingKeepsTypedNamesAndRefusesBlankOnes) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  const std::string old = "Kuro";
  const Case cases[] = {
      {"Ren", "Ren"},
      {"  Aki  ", "  Aki  "},               // stored as typed, spaces included
      {"   ", "Kuro"},                      // blank: the old name stays
      {"", "Kuro"},                         //
      {"Tomoyuki-Sanada", "Tomoyuki-San"},  // the field holds twelve characters
  };
  for (const Case& c : cases) {
    SetUp();
    // Holds for every row only because SetUp brings the default name back after the previous row's
    // rename.
    ASSERT_EQ(P().bipedDesigns[0].Name(), old);
    OpenDesigner();
    auto* field = Get<engine::InputField>(std::string(DESIGNER) + "/Window/Name");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), old);
    field->SetText(c.typed);
    // Leaving the designer is what stores the name, so the profile is read after Back and not
    // after SetText.
    Get<game::UIBipedDesigner>(DESIGNER)->Back();
    EXPECT_EQ(P().bipedDesigns[0].Name(), c.stored) << c.typed;
    TearDown();
  }
}

TEST_F(ShopDesignerTest, TextThatIsNotValidIsRefusedAndOnlySpacesAreBlank) {
  OpenDesigner();
  auto* field = Get<engine::InputField>(std::string(DESIGNER) + "/Window/Name");
  // The byte 0xff cannot occur in UTF-8. SetText reports the refusal and keeps the old text whole,
  // without taking over the valid part "Bad".
  EXPECT_FALSE(field->SetText("Bad\xff"));
  EXPECT_EQ(field->text(), "Kuro");
  EXPECT_TRUE(game::UIBipedDesigner::IsBlank("   "));
  EXPECT_TRUE(game::UIBipedDesigner::IsBlank(""));
  // A tab is not a space, so a name made of one is not blank.
  EXPECT_FALSE(game::UIBipedDesigner::IsBlank("\t"));
  EXPECT_FALSE(game::UIBipedDesigner::IsBlank(" a "));
}

TEST_F(ShopDesignerTest, TheDesignerShowsTheDesignsOwnCostumeAndEffect) {
  // Unlocked and put on directly, without the shop, and before the designer opens, so that opening
  // it has to show effect 2.
  Catalogue().UnlockableEffects()[2].SetUnlocked(true);
  P().bipedDesigns[0].SetEffectIndex(2);
  OpenDesigner();
  auto* effect = Get<engine::Image>(std::string(DESIGNER) + "/Window/Stage/EffectBadge/Effect");
  EXPECT_EQ(SpritePath(effect), Catalogue().UnlockableEffects()[2].Preview()->name());
  EXPECT_TRUE(Shown(std::string(DESIGNER) + "/Window/CostumePanel"));
  // The mark sits on what the design wears. The effect list fills when its tab first shows it.
  Press(std::string(DESIGNER) + "/Window/EffectsTab");
  EXPECT_FALSE(Shown(std::string(DESIGNER) + "/Window/CostumePanel"));
  std::vector<game::UIListItemUnlockable*> effects = Entries("EffectPanel");
  // Must stop the test on a mismatch, as the entries are indexed next.
  ASSERT_EQ(effects.size(), Catalogue().UnlockableEffects().size());
  engine::Transform* worn = effects[2]->transform()->Find("Card/Worn");
  engine::Transform* notWorn = effects[0]->transform()->Find("Card/Worn");
  ASSERT_NE(worn, nullptr);
  // Asks for the mark's own switch, so the result does not depend on whether the panels above it
  // are showing.
  EXPECT_TRUE(worn->gameObject()->activeSelf());
  EXPECT_FALSE(notWorn->gameObject()->activeSelf());
}

TEST_F(ShopDesignerTest, ChoosingAnOwnedEffectWearsItAndSaves) {
  OpenDesigner();
  Press(std::string(DESIGNER) + "/Window/EffectsTab");
  std::vector<game::UIListItemUnlockable*> effects = Entries("EffectPanel");
  // Unlocked after the entries were fetched, so the click has to look at the present state of the
  // unlockable and not at what held when the entry was filled.
  Catalogue().UnlockableEffects()[3].SetUnlocked(true);
  effects[3]->CallbackClick();
  EXPECT_EQ(P().bipedDesigns[0].EffectIndex(), 3);
  // Choosing closes the designer by itself; Back is not called, and the test makes no save call
  // before the restart.
  EXPECT_FALSE(Shown(DESIGNER));
  RestartProgram();
  LoadMenu();
  EXPECT_EQ(P().bipedDesigns[0].EffectIndex(), 3);
}

TEST_F(ShopDesignerTest, TheScreenKeyboardTypesWordsWithCapitals) {
  OpenDesigner();
  auto* field = Get<engine::InputField>(std::string(DESIGNER) + "/Window/Name");
  // Empties the default name, so the first letter typed begins a word.
  field->SetText("");
  Press(std::string(DESIGNER) + "/Window/Keyboard");
  Frame();
  ASSERT_TRUE(Shown("Canvas/Keyboard"));
  auto* keys = Get<game::UIOnScreenKeyboard>("Canvas/Keyboard");
  for (const char* k : {"A", "K", "I"}) keys->Type(k);
  keys->Space();
  for (const char* k : {"R", "E", "N", "N"}) keys->Type(k);
  keys->Backspace();
  EXPECT_EQ(field->text(), "Aki Ren");
  Frame();
  // The echo line is read after a frame and shows the field's text with an underscore as the
  // cursor; the field itself does not contain it.
  EXPECT_EQ(TextOf("Canvas/Keyboard/Sheet/Echo"), "Aki Ren_");
  keys->Done();
  EXPECT_FALSE(Shown("Canvas/Keyboard"));
  // Done closed only the keyboard; the name reaches the design when the designer is left.
  Get<game::UIBipedDesigner>(DESIGNER)->Back();
  EXPECT_EQ(P().bipedDesigns[0].Name(), "Aki Ren");
}

}  // namespace
