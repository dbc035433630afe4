/*
 * Shows one of the two word lists as a single rich text and marks the word used in the stored user
 * name. Start fills the text, and Update fills it again whenever the stored name differs from the
 * one last shown. Fill also sizes the scroll content and moves the view to the marked word.
 */
#include "game/ui/RandomNameList.h"

#include <cstdio>

#include "engine/core/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/services/RandomNameTest.h"

namespace game {

QT_DEFINE_COMPONENT(RandomNameList)

void RandomNameList::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_names);
  QT_FIELD(_list);
  QT_FIELD(_text);
  QT_FIELD(_content);
  QT_FIELD(_current);
  QT_FIELD(_scroll);
  QT_FIELD(_lineHeight);
  QT_FIELD(_highlight);
}

void RandomNameList::Start() {
  Fill();
}

void RandomNameList::Update() {
  if (engine::Prefs::GetString(RandomNameTest::PREF_NAME) != _shownFor) Fill();
}

void RandomNameList::Fill() {
  RandomNameTest* names = _names.Get();
  engine::Text* text = _text.Get();
  // Leaves _shownFor untouched, so Update tries again while a stored name is still waiting to be
  // shown.
  if (!names || !text) return;
  _shownFor = engine::Prefs::GetString(RandomNameTest::PREF_NAME);
  if (engine::Text* current = _current.Get()) current->SetText(_shownFor);
  const auto& words = _list == 2 ? names->names_2 : names->names_1;
  const auto& other = _list == 2 ? names->names_1 : names->names_2;
  char colour[16];
  // Each channel from 0 to 1 becomes two hex digits, cut down rather than rounded: 0.85, 0.45 and
  // 0.05 give 216, 114 and 12, written "#D8720C".
  std::snprintf(colour, sizeof colour, "#%02X%02X%02X", static_cast<int>(_highlight.r * 255),
                static_cast<int>(_highlight.g * 255), static_cast<int>(_highlight.b * 255));
  std::string out;
  int mineAt = -1;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // The current name is a first word followed directly by a second word.
    bool mine = false;
    // The stored name has no separator to split at, so each word is tried with every word of the
    // other list and the whole result compared.
    for (const std::string& o : other) {
      std::string whole = _list == 2 ? o + w : w + o;
      if (whole == _shownFor) mine = true;
    }
    if (mine) mineAt = static_cast<int>(i);
    if (i) out += "\n";
    out += mine ? std::string("<b><color=") + colour + ">" + w + "</color></b>" : w;
  }
  text->SetRichText(true);
  text->SetText(out);
  if (engine::RectTransform* content = _content.Get()) {
    engine::Vector2 size = content->sizeDelta();
    size.y = _lineHeight * static_cast<float>(words.size()) + 24;
    content->SetSizeDelta(size);
  }
  // The list's top is 1, its bottom 0: put the current word about a third down the view.
  if (engine::ScrollRect* scroll = _scroll.Get(); scroll && mineAt >= 0 && words.size() > 1) {
    // The check for more than one word keeps this divisor above zero. Index 3 of 11 words gives t
    // = 0.3 and a scroll position of 0.7.
    float t = static_cast<float>(mineAt) / static_cast<float>(words.size() - 1);
    scroll->SetVerticalNormalizedPosition(1.0f - t);
  }
}

}  // namespace game
