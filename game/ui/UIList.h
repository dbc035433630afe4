#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "game/Enums.h"

namespace engine {
class RectTransform;
}

namespace game {

class UIListItem;

/// A list that lays its items out in a row (left to right) or a column (up the vertical axis),
/// each after the one before, and sizes itself along its axis to their sum. The derived lists
/// fill themselves when they are created.
class UIList : public engine::Component {
  QT_COMPONENT(UIList, engine::Component)

 public:
  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;

  /// Lays the item out after the last one.
  void Add(UIListItem* item);
  void Add(const std::vector<UIListItem*>& items);
  /// Empties the list and destroys every child object of its rectangle. The list's size stays
  /// until the next Add.
  void Clear();

  AxisDirection direction() const { return _direction; }
  void SetDirection(AxisDirection d) { _direction = d; }
  /// The items added, in order (an item destroyed since reads as null).
  std::vector<UIListItem*> items() const;
  /// Running length of the items laid out so far, canvas units.
  float offset() const { return _offset; }

 protected:
  /// The creation step of the list: takes the list's rectangle. Derived lists run it first,
  /// then add their items.
  virtual void Initialise();

 private:
  AxisDirection _direction = AxisDirection::Horizontal;
  std::vector<engine::Handle<UIListItem>> _items;
  engine::Handle<engine::RectTransform> _rect;
  float _offset = 0.0f;
};

}  // namespace game
