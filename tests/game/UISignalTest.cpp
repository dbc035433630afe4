/*
 * Checks how UISignal turns a game event into actions on panels and a game value into text. The
 * fixture puts one UISignal into a scene and fills its lists from code: Bind adds a value entry,
 * BindHide an event entry that switches a panel off. The tests then call Invoke or Output and read
 * the panel's active flag or the text. Entries are kept in the order they were bound, which
 * matters because the first match is the one used. The format table calls FormatComposite directly
 * and needs no scene.
 */
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/UISignal.h"
#include "tests/game/ui/GameUiTestSupport.h"

using game::SandboxEvent;
using game::SandboxValue;
using game::UISignal;

namespace {

class UISignalTest : public gameui::GameUiTest {
 protected:
  void SetUp() override {
    GameUiTest::SetUp();
    // The base set-up has to run first, as the scene used here comes from it.
    signal = scene->CreateGameObject("Signal")->AddComponent<UISignal>();
  }
  engine::Text* MakeText(const std::string& name) {
    return Element(name)->AddComponent<engine::Text>();
  }
  // The text may be null, and the entry is stored all the same. An empty format shows the value as
  // it is.
  void Bind(SandboxValue value, engine::Text* text, std::string format = "") {
    UISignal::Value v;
    v.sandboxValue = value;
    v.stringFormat = std::move(format);
    v.text = text;
    signal->values().push_back(v);
  }
  engine::GameObject* BindHide(SandboxEvent event, const std::string& panelName) {
    engine::GameObject* panel = scene->CreateGameObject(panelName);
    UISignal::Event e;
    e.sandboxEvent = event;
    // The action is bound by its name with the fixed argument false, so a panel that has become
    // inactive shows that its entry ran. The listener is added before the entry is copied into the
    // list.
    e.uiAction.AddPersistentListener(panel, "GameObject.SetActive", engine::UIArg::Bool(false));
    signal->events().push_back(e);
    return panel;
  }
  UISignal* signal = nullptr;
};

TEST(UISignalFormatTest, CompositeFormatsWithOneArgument) {
  struct Case {
    const char* format;
    const char* expected;  // null: not a valid format
  };
  // Doubled braces stand for one literal brace, so "{{{0}}}" is an opening brace, the value 12 and
  // a closing brace. A width of 5 pads "12" with three spaces, on the left if positive and on the
  // right if negative, and a width of 1 cuts nothing. With a single argument, index 1 is already
  // invalid.
  const Case cases[] = {
      {"{0}", "12"},
      {"Score: {0}", "Score: 12"},
      {"{0} / {0}", "12 / 12"},
      {"{{{0}}}", "{12}"},
      {"{{0}}", "{0}"},
      {"{0,5}|", "   12|"},
      {"{0,-5}|", "12   |"},
      {"{0,1}", "12"},
      {"{0:00}", "12"},
      {"{0 }", "12"},
      {"no placeholder", "no placeholder"},
      {"{1}", nullptr},
      {"{", nullptr},
      {"}", nullptr},
      {"{0", nullptr},
      {"{x}", nullptr},
      {"{0,}", nullptr},
      {"a}b", nullptr},
      {"{0:{}", nullptr},
  };
  for (const Case& c : cases) {
    std::string out;
    bool ok = UISignal::FormatComposite(c.format, "12", out);
    EXPECT_EQ(ok, c.expected != nullptr) << c.format;
    // The output is compared only for valid formats, so the table makes no demand on its content
    // after a failure.
    if (ok && c.expected) {
      EXPECT_EQ(out, c.expected) << c.format;
    }
  }
}

TEST_F(UISignalTest, InvokeRunsOnlyTheFirstEntryForAnEvent) {
  // Two panels share one event and the third has another, which tells "first match" apart from
  // "all matches" and from "any entry".
  engine::GameObject* first = BindHide(SandboxEvent::GameOver, "First");
  engine::GameObject* second = BindHide(SandboxEvent::GameOver, "Second");
  engine::GameObject* nausea = BindHide(SandboxEvent::Nauseous, "Nausea");
  signal->Invoke(SandboxEvent::Coin);  // nothing bound
  EXPECT_TRUE(first->activeSelf() && second->activeSelf() && nausea->activeSelf());
  signal->Invoke(SandboxEvent::GameOver);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_TRUE(second->activeSelf());
  EXPECT_TRUE(nausea->activeSelf());
}

TEST_F(UISignalTest, OutputWritesTheFirstEntrysTextInItsFormat) {
  engine::Text* score = MakeText("Score");
  engine::Text* shadow = MakeText("Shadow");
  engine::Text* ninjas = MakeText("Ninjas");
  Bind(SandboxValue::Score, score);
  // Had the second entry been served too, this text would read "never 12" instead of staying
  // empty.
  Bind(SandboxValue::Score, shadow, "never {0}");
  Bind(SandboxValue::NinjaCount, ninjas, "Ninjas {0}");
  signal->Output(SandboxValue::Score, "12");
  // The value arrives as text, so the leading zero is kept.
  signal->Output(SandboxValue::NinjaCount, "01");
  signal->Output(SandboxValue::CoinCount, "5");  // no entry
  EXPECT_EQ(score->text(), "12");
  EXPECT_EQ(shadow->text(), "");
  EXPECT_EQ(ninjas->text(), "Ninjas 01");
}

TEST_F(UISignalTest, AMissingOrDestroyedTextIsSkippedWithoutFallingThrough) {
  engine::Text* gone = MakeText("Gone");
  engine::Text* later = MakeText("Later");
  Bind(SandboxValue::DeadNinjaCount, gone);
  Bind(SandboxValue::DeadNinjaCount, later);
  // An entry that never had a text, next to one whose text is destroyed below. Output must get
  // past both.
  Bind(SandboxValue::Score, nullptr);
  // The entry stays in the list after its text is gone. It still counts as the first match, so the
  // later text must remain empty.
  engine::Object::DestroyImmediate(gone->gameObject());
  signal->Output(SandboxValue::DeadNinjaCount, "3");
  signal->Output(SandboxValue::Score, "4");
  EXPECT_EQ(later->text(), "");
}

TEST_F(UISignalTest, AnInvalidFormatIsReportedAndTheValueStillShown) {
  engine::Text* score = MakeText("Score");
  // The index 1 asks for a second argument that does not exist, so the plain "7" is expected
  // without the word "Score".
  Bind(SandboxValue::Score, score, "Score {1}");
  // The capture must exist before Output is called, or the message would be missed.
  engine::LogCapture log;
  signal->Output(SandboxValue::Score, "7");
  EXPECT_EQ(score->text(), "7");
  EXPECT_TRUE(log.Contains("invalid format"));
}

TEST_F(UISignalTest, BindingsLoadFromAScene) {
  // The authored form the game scene uses, through a copy as templates are copied.
  engine::Text* score = MakeText("Score");
  Bind(SandboxValue::Score, score, "{0} pts");
  // The label is not on the copied object, so the copy's entry must still point to the original
  // label, and the output of the copy appears there.
  engine::GameObject* copy = engine::Instantiate(signal->gameObject());
  copy->GetComponent<UISignal>()->Output(SandboxValue::Score, "9");
  EXPECT_EQ(score->text(), "9 pts");
}

}  // namespace
