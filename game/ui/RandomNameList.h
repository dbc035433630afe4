#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {
class RectTransform;
class ScrollRect;
class Text;
}  // namespace engine

namespace game {

class RandomNameTest;

/// One of the two word lists user names are made from, as a scrolling column of text; the
/// words of the player's current name stand out.
class RandomNameList : public engine::Component {
  QT_COMPONENT(RandomNameList, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

 private:
  void Fill();

  engine::Handle<RandomNameTest> _names;
  int32_t _list = 1;  ///< 1: first words, 2: second words
  engine::Handle<engine::Text> _text;
  engine::Handle<engine::RectTransform> _content;
  /// Scrolled so that the current name's word is in view, when set.
  engine::Handle<engine::ScrollRect> _scroll;
  /// Shows the current name whole, when set.
  engine::Handle<engine::Text> _current;
  float _lineHeight = 30;
  engine::Color _highlight{0.85f, 0.45f, 0.05f, 1};
  std::string _shownFor;
};

}  // namespace game
