/*
 * Exercises a one-line text field in two ways: directly through its editing calls, and through
 * frames of pointer and keyboard input. The fixture builds the field with its text and placeholder
 * in the middle of the screen and runs one frame. The input tests first press on the field to
 * focus it, since typed text is ignored until then, and afterwards compare the field's text, the
 * caret on the text component and the listeners' records.
 */
#include "UiTestSupport.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

using namespace engine;
using uitest::UiTest;

namespace {

class InputFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    GameObject* canvas = MakeCanvas();
    GameObject* go = Element("Name", canvas);
    Place(go, {0, 0}, {300, 60});
    go->AddComponent<Image>();
    GameObject* label = Element("Text", go);
    // The anchors stretch the label over the field and the size delta takes 20 off its width, so
    // the text area is 280 of the field's 300 wide.
    RT(label)->SetAnchorMin({0, 0});
    RT(label)->SetAnchorMax({1, 1});
    RT(label)->SetSizeDelta({-20, 0});
    text = label->AddComponent<Text>();
    GameObject* hint = Element("Placeholder", go);
    placeholder = hint->AddComponent<Text>();
    placeholder->SetText("Your name");
    field = go->AddComponent<InputField>();
    field->SetTextComponent(text);
    field->SetPlaceholder(placeholder);
    Frame();
  }
  /// One frame with typed text and keys held.
  void Keys(const std::string& typed, std::vector<std::string> held = {}) {
    // Each call starts from an empty state, so a key missing from the list is released. The same
    // key in consecutive calls is one long hold, not several presses.
    Input::FrameState s;
    s.text = typed;
    s.keysHeld = std::move(held);
    Frame(s);
  }

  InputField* field = nullptr;
  Text* text = nullptr;
  Text* placeholder = nullptr;
};

TEST_F(InputFieldTest, EditingInsertsAndDeletesWholeCodePointsWithinTheLimit) {
  EXPECT_TRUE(field->Insert("abc"));
  // The caret goes from 3 to 2, X lands before the c and leaves it at 3, and Backspace then takes
  // the X out again. DeleteForward removes the c behind the caret without moving it.
  field->MoveCaret(-1);
  field->Insert("X");
  EXPECT_EQ(field->text(), "abXc");
  field->Backspace();
  EXPECT_EQ(field->text(), "abc");
  EXPECT_EQ(field->caretPosition(), 2);
  field->DeleteForward();
  EXPECT_EQ(field->text(), "ab");
  field->SetCaretPosition(0);
  field->Insert("\xC3\xA9");  // é, two bytes
  EXPECT_EQ(field->text(),
            "\xC3\xA9"
            "ab");
  EXPECT_EQ(field->caretPosition(), 1);
  field->Insert("a\n\tb\x7F");  // one line, no control characters
  EXPECT_EQ(field->text(),
            "\xC3\xA9"
            "abab");

  // Lowering the limit cuts text that is already there, from the end: five code points become
  // four.
  field->SetCharacterLimit(4);  // counted in code points: é is one
  EXPECT_EQ(field->text(),
            "\xC3\xA9"
            "aba");
  field->SetCaretPosition(1);
  field->Backspace();  // removes both bytes of é
  EXPECT_EQ(field->text(), "aba");
  field->Insert(
      "\xF0\x9F\x98\x80"
      "xyz");  // room for one more: the emoji
  EXPECT_EQ(field->text(),
            "\xF0\x9F\x98\x80"
            "aba");
  EXPECT_EQ(Utf8::Length(field->text()), 4u);
  field->Insert("q");
  EXPECT_EQ(field->text(),
            "\xF0\x9F\x98\x80"
            "aba");
  EXPECT_TRUE(field->SetText("123456789"));
  EXPECT_EQ(field->text(), "1234");

  const char* invalid[] = {"\xFF",
                           "ab\xC3",
                           "\xC0\xAF",
                           "\xED\xA0\x80",
                           "\xF4\x90\x80\x80",
                           "\x80"
                           "a"};
  // A malformed string is refused whole: even its valid start, such as the "ab" of the second
  // entry, is not taken over. Both calls report this by returning false.
  for (const char* bad : invalid) {
    EXPECT_FALSE(Utf8::IsValid(bad)) << bad;
    EXPECT_FALSE(field->Insert(bad));
    EXPECT_FALSE(field->SetText(bad));
    EXPECT_EQ(field->text(), "1234");
  }
}

TEST_F(InputFieldTest, ClickFocusesAndTheKeyboardEditsUntilReturn) {
  int ended = 0;
  std::vector<std::string> changes;
  engine::Connection endedEdit = field->onEndEdit.AddListener([&] { ++ended; });
  engine::Connection changed =
      field->textChanged.Add([&](const std::string& t) { changes.push_back(t); });
  EXPECT_TRUE(placeholder->enabled());
  Time::SetTimeScale(0);  // menus take text while the game is paused

  Keys("ignored");  // not focused yet
  EXPECT_EQ(field->text(), "");
  Finger({640, 360}, true);
  Finger({640, 360}, false);
  EXPECT_TRUE(field->isFocused());
  Keys("Ninja");
  EXPECT_EQ(field->text(), "Ninja");
  EXPECT_FALSE(placeholder->enabled());
  EXPECT_EQ(text->text(), "Ninja");
  EXPECT_EQ(text->caretIndex(), 5);
  Keys("", {"Backspace"});
  EXPECT_EQ(field->text(), "Ninj");
  // Backspace has been down since the call before, which deleted one letter at once. The four
  // letters left can go only through the repeat.
  for (int i = 0; i < 60; ++i) Keys("", {"Backspace"});  // held for a second: repeats
  EXPECT_EQ(field->text(), "");
  EXPECT_TRUE(placeholder->enabled());
  // Typing without Backspace in the list also releases it. Home then puts the caret at 0 and Right
  // at 1, so the dash falls between the two letters.
  Keys("Ab");
  Keys("", {"Home"});
  Keys("", {"Right"});
  Keys("-");
  EXPECT_EQ(field->text(), "A-b");
  Keys("", {"Return"});
  EXPECT_FALSE(field->isFocused());
  // An index of -1 on the text component means that no caret is shown.
  EXPECT_EQ(text->caretIndex(), -1);
  EXPECT_EQ(ended, 1);
  Keys("more");
  EXPECT_EQ(field->text(), "A-b");
  // The first change on record is "Ninja" and the last is "A-b", so neither the text typed before
  // the focus nor that typed after Return raised one.
  EXPECT_EQ(changes.front(), "Ninja");
  EXPECT_EQ(changes.back(), "A-b");

  // Focus again, then a press elsewhere ends the edit.
  Finger({640, 360}, true);
  Finger({640, 360}, false);
  EXPECT_TRUE(field->isFocused());
  Finger({100, 100}, true);
  // The edit ends with the press itself, before the finger is lifted.
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, 2);
  Finger({100, 100}, false);
  Time::SetTimeScale(1);
}

TEST_F(InputFieldTest, ThePressPutsTheCaretNearestThePointer) {
  field->SetText("WWWW");
  Frame();
  Rect box = RT(text->gameObject())->screenRect();
  // One pixel inside either edge of the text's box is still a press on the field, and the caret
  // goes to the nearest place between letters.
  Finger({box.xMin() + 1, 360}, true);
  Finger({box.xMin() + 1, 360}, false);
  EXPECT_EQ(field->caretPosition(), 0);
  Finger({box.xMax() - 1, 360}, true);
  Finger({box.xMax() - 1, 360}, false);
  EXPECT_EQ(field->caretPosition(), 4);  // past the end of the text: the end
}

}  // namespace
