/*
 * Tests text from markup to draw commands: parsing rich text into styled runs, breaking those runs
 * into lines, and placing them on the screen. The parser is tested on its own, without a canvas,
 * while the other tests build a label and let the canvas lay it out. Line results are read from
 * the Text component, drawn results from the current DrawList after a frame.
 */
#include "UiTestSupport.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;
using uitest::UiTest;

namespace {

// Writes each run in brackets, with "b:" for bold first and then the colour as bytes, so run
// boundaries show in the expected strings. Adding 0.5 rounds to the nearest byte, which brings a
// parsed alpha of 80 hex back as 128.
std::string Describe(const std::vector<Text::Run>& runs) {
  std::string s;
  for (const Text::Run& r : runs) {
    s += "[";
    if (r.bold) s += "b:";
    if (r.hasColor)
      s += "c" + std::to_string(static_cast<int>(r.color.r * 255 + 0.5f)) + "," +
           std::to_string(static_cast<int>(r.color.g * 255 + 0.5f)) + "," +
           std::to_string(static_cast<int>(r.color.b * 255 + 0.5f)) + "," +
           std::to_string(static_cast<int>(r.color.a * 255 + 0.5f)) + ":";
    s += r.text + "]";
  }
  return s;
}

// Nested bold tags are counted, so the first closing tag leaves "y" bold, and neighbouring runs of
// equal style merge into "xy". The parser's second argument sets whether the text starts out bold.
TEST(TextRichTest, TagsBecomeRunsAndMalformedTagsStayText) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"plain", "[plain]"},
      {"a <b>bold</b> c", "[a ][b:bold][ c]"},
      {"<color=#ff0000>red</color>", "[c255,0,0,255:red]"},
      {"<color=#00FF0080>half</color>", "[c0,255,0,128:half]"},
      {"<color=yellow><b>Coins</b> 12</color>!", "[b:c255,255,0,255:Coins][c255,255,0,255: 12][!]"},
      {"<color=\"blue\">q</color>", "[c0,0,255,255:q]"},
      {"</b>stray <i>x</i>", "[</b>stray <i>x</i>]"},
      {"<color=#12>bad</color>", "[<color=#12>bad</color>]"},
      {"a < b > c", "[a < b > c]"},
      {"<b>never closed", "[b:never closed]"},
      {"<b><b>x</b>y</b>z", "[b:xy][z]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(Text::ParseRichText(c.in, false)), c.want) << c.in;
  EXPECT_EQ(Describe(Text::ParseRichText("x", true)), "[b:x]");
}

class TextTest : public UiTest {
 protected:
  // Creates the canvas on first use, so later labels in the same test share it.
  Text* Label(const std::string& s, Vector2 size, int fontSize = 20) {
    if (!canvas) canvas = MakeCanvas();
    GameObject* go = Element("Label", canvas);
    Place(go, {0, 0}, size);
    auto* t = go->AddComponent<Text>();
    t->SetText(s);
    t->SetFontSize(fontSize);
    return t;
  }
  static std::string Joined(const Text::Line& l) {
    std::string s;
    for (const Text::Run& r : l.runs) s += r.text;
    return s;
  }
  // Keeps only commands that carry a font, in drawing order. Fetch them again after each frame,
  // since they belong to the current draw list.
  std::vector<const DrawList::Command*> TextCommands() {
    std::vector<const DrawList::Command*> out;
    for (const DrawList::Command* c : DrawList::Current().Sorted())
      if (c->font) out.push_back(c);
    return out;
  }
  GameObject* canvas = nullptr;
};

TEST_F(TextTest, WrapsAtWordsInsideItsWidthAndKeepsWholeLines) {
  Text* t = Label("The quick brown fox jumps over the lazy dog\nSupercalifragilistic", {160, 400});
  ASSERT_NE(t->font(), nullptr) << "the default font must load";
  Canvas::ForceUpdateCanvases();
  std::vector<Text::Line> lines = t->GetLines();
  ASSERT_GE(lines.size(), 4u);
  std::string all;
  for (const Text::Line& l : lines) {
    EXPECT_LE(l.width, 160.0f) << Joined(l);
    std::string j = Joined(l);
    EXPECT_FALSE(j.empty());
    EXPECT_NE(j.front(), ' ') << j;
    EXPECT_NE(j.back(), ' ') << j;
    all += j + "|";
  }
  // Words stay whole (only the one longer than the line is cut), and the break stays.
  for (const char* w : {"quick", "brown", "jumps", "lazy"})
    EXPECT_NE(all.find(w), std::string::npos) << all;
  EXPECT_NE(all.find("dog|Super"), std::string::npos) << all;

  float lineHeight = t->font()->LineHeight(20);
  // Room for two lines and half a unit more, so rounding cannot drop the second one.
  RT(t->gameObject())->SetSizeDelta({160, lineHeight * 2 + 0.5f});
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(t->GetLines().size(), 2u);
  t->SetVerticalOverflow(Text::VerticalOverflow::Overflow);
  EXPECT_EQ(t->GetLines().size(), lines.size());
  t->SetHorizontalOverflow(Text::HorizontalOverflow::Overflow);
  EXPECT_EQ(t->GetLines().size(), 2u);  // only the authored break
}

// Glyphs are asked for at the screen's pixel size and placed on whole pixels, so a high-DPI
// surface gets sharp text rather than scaled-up pixels.
TEST_F(TextTest, DrawsAlignedTextAtTheScreensPixelSize) {
  Text* t = Label("Play <color=#ff0000>now</color>", {400, 100}, 30);
  t->SetAlignment(Text::Anchor::MiddleCenter);
  t->SetColor({1, 1, 1, 0.5f});
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    Screen::Set(1280 * scale, 720 * scale);
    Frame();
    auto cmds = TextCommands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0]->pixelSize, 30 * scale);
    EXPECT_EQ(cmds[0]->text, "Play ");
    EXPECT_EQ(cmds[1]->text, "now");
    // The tag supplies opaque red and the component's alpha of 0.5 still fades it.
    EXPECT_EQ(cmds[1]->color, (Color{1, 0, 0, 0.5f}));
    // The two runs are measured separately and added up, because centring applies to the whole
    // line: the first run starts half the total width left of the middle.
    float width =
        t->font()->Measure("Play ", 30 * scale).x + t->font()->Measure("now", 30 * scale).x;
    float cx = 640.0f * static_cast<float>(scale);
    EXPECT_NEAR(cmds[0]->topLeft.x, cx - width / 2, 1.0f);
    EXPECT_EQ(cmds[0]->topLeft.x, std::round(cmds[0]->topLeft.x));
    float lh = t->font()->LineHeight(30 * scale);
    // With y pointing up, the top of a centred line is half a line height above the middle.
    EXPECT_NEAR(cmds[0]->topLeft.y, 360.0f * static_cast<float>(scale) + lh / 2, 1.0f);
    EXPECT_EQ(cmds[0]->topLeft.y, cmds[1]->topLeft.y);
  }
}

}  // namespace
