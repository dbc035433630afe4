/*
 * Finds changes by comparing the text with a remembered copy once a frame in LateUpdate, so
 * several writes between two checks give one event.
 */
#include "game/ui/UITextWatch.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace game {

QT_DEFINE_COMPONENT(UITextWatch)

void UITextWatch::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_text);
  QT_FIELD(onChange);
  QT_FIELD(whileNotEmpty);
}

void UITextWatch::SetText(engine::Text* text) {
  _text = text;
}

void UITextWatch::OnEnable() {
  if (engine::Text* t = _text.Get()) _seen = t->text();
}

void UITextWatch::LateUpdate() {
  engine::Text* t = _text.Get();
  if (!t) return;
  // Active while the text is empty, or inactive while it is not, is the mismatch; SetActive runs
  // only then.
  if (engine::GameObject* backing = whileNotEmpty.Get())
    if (backing->activeSelf() == t->text().empty()) backing->SetActive(!t->text().empty());
  if (t->text() == _seen) return;
  // Remembered before the event runs, so text written by a handler counts as a new change next
  // frame.
  _seen = t->text();
  onChange.Invoke();
}

}  // namespace game
