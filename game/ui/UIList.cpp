/*
 * Places items end to end along one axis by keeping a running offset: each Add puts the item at
 * the offset, measures it, then advances the offset and resizes the list to match. The list's
 * rectangle is taken in Initialise, which Awake runs; an Add before that finds no rectangle and
 * does nothing. Clear sets the offset back to zero, so the next item starts at the beginning
 * again.
 */
#include "game/ui/UIList.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIListItem.h"

namespace game {

QT_DEFINE_COMPONENT(UIList)

void UIList::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_direction);
}

void UIList::Awake() {
  Initialise();
}

void UIList::Initialise() {
  _rect = engine::RectTransform::Of(transform());
}

void UIList::Add(UIListItem* item) {
  engine::RectTransform* list = _rect.Get();
  auto* itemRect = item ? engine::RectTransform::Of(item->transform()) : nullptr;
  if (!list || !itemRect) return;
  const bool horizontal = _direction == AxisDirection::Horizontal;
  const auto axis =
      horizontal ? engine::RectTransform::Axis::Horizontal : engine::RectTransform::Axis::Vertical;
  // The first item starts from zero length, which discards an authored size or the one left over
  // from before a Clear.
  if (_items.empty()) list->SetSizeWithCurrentAnchors(axis, 0.0f);
  _items.emplace_back(item);
  itemRect->SetParent(list, false);
  itemRect->SetLocalScale({1, 1, 1});
  itemRect->SetAnchoredPosition(horizontal ? engine::Vector2{_offset, 0}
                                           : engine::Vector2{0, _offset});
  // Only the extent along the list's axis counts: in a row, items 100 and 60 wide land at 0 and
  // 100 and leave the list 160 long.
  engine::Rect r = itemRect->rect();
  _offset += horizontal ? r.width : r.height;
  list->SetSizeWithCurrentAnchors(axis, _offset);
}

void UIList::Add(const std::vector<UIListItem*>& items) {
  for (UIListItem* item : items) Add(item);
}

void UIList::Clear() {
  _items.clear();
  _offset = 0.0f;
  if (engine::RectTransform* list = _rect.Get())
    for (engine::Transform* child : list->children()) Destroy(child->gameObject());
}

std::vector<UIListItem*> UIList::items() const {
  std::vector<UIListItem*> out;
  for (const auto& h : _items) out.push_back(h.Get());
  return out;
}

}  // namespace game
