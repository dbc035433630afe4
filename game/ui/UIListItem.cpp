/*
 * Holds an entry's value and callback, and passes its picture and caption to the image and text,
 * skipping either one that is unset. Populate stores the value that CallbackClick later hands
 * back, so a single callback can serve many entries and tell them apart by value.
 */
#include "game/ui/UIListItem.h"

#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

QT_DEFINE_COMPONENT(UIListItem)

void UIListItem::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_image);
  QT_FIELD(_text);
}

engine::Image* UIListItem::image() const {
  return _image.Get();
}

engine::Text* UIListItem::text() const {
  return _text.Get();
}

void UIListItem::Populate(int32_t value, std::shared_ptr<engine::Sprite> sprite,
                          const std::string& text, std::function<void(int32_t)> callback) {
  _value = value;
  _callback = std::move(callback);
  ShowSprite(sprite);
  ShowText(text);
}

void UIListItem::ShowSprite(const std::shared_ptr<engine::Sprite>& sprite) {
  if (engine::Image* i = _image.Get()) i->SetSprite(sprite);
}

void UIListItem::ShowText(const std::string& text) {
  if (engine::Text* t = _text.Get()) t->SetText(text);
}

void UIListItem::CallbackClick() {
  // The callback is empty until this class's Populate has run, and calling an empty std::function
  // throws.
  if (_callback) _callback(_value);
}

}  // namespace game
