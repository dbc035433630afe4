#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace game {

/// One entry of a list: a picture, a caption and a value handed to its callback when the
/// entry's button runs CallbackClick.
class UIListItem : public engine::Component {
  QT_COMPONENT(UIListItem, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;

  /// Stores the value and the callback, shows the sprite in the image and the text.
  void Populate(int32_t value, std::shared_ptr<engine::Sprite> sprite, const std::string& text,
                std::function<void(int32_t)> callback);
  /// Run by the entry's button.
  virtual void CallbackClick();

  int32_t value() const { return _value; }
  engine::Image* image() const;
  engine::Text* text() const;

 protected:
  void ShowSprite(const std::shared_ptr<engine::Sprite>& sprite);
  void ShowText(const std::string& text);

 private:
  int32_t _value = 0;
  engine::Handle<engine::Image> _image;
  engine::Handle<engine::Text> _text;
  std::function<void(int32_t)> _callback;
};

}  // namespace game
