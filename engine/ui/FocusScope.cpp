/*
 * Keeps a shared list of the ids of enabled scopes, in the order they were shown. Enabling
 * appends, disabling removes, and Top searches from the newest end.
 */
#include "engine/ui/FocusScope.h"

#include <algorithm>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/Selectable.h"

namespace engine {

QT_DEFINE_COMPONENT(FocusScope)

namespace {

/// Shown scopes, oldest first.
std::vector<ObjectId>& Shown() {
  static std::vector<ObjectId> list;
  return list;
}

}  // namespace

void FocusScope::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD_AS("firstSelected", _firstSelected);
  QT_FIELD(onBack);
  QT_FIELD_AS("submitDelaySec", _submitDelaySec);
}

void FocusScope::OnEnable() {
  auto& list = Shown();
  // Dropping this scope's own id before appending keeps one entry per scope and moves a reshown
  // one to the top; ids that no longer resolve go too.
  std::erase_if(list, [this](ObjectId id) { return id == GetInstanceID() || !Resolve(id); });
  list.push_back(GetInstanceID());
  _openedAt = Time::unscaledTime();
}

void FocusScope::OnDisable() {
  std::erase(Shown(), GetInstanceID());
}

FocusScope* FocusScope::Top() {
  auto& list = Shown();
  for (size_t i = list.size(); i-- > 0;) {
    auto* s = static_cast<FocusScope*>(Resolve(list[i]));
    if (s && s->isActiveAndEnabled() && !s->IsDestroyRequested()) return s;
  }
  return nullptr;
}

bool FocusScope::Contains(const GameObject* go) const {
  // Walks up the parents, so the cost is the depth of `go`; null gives false.
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (t == transform()) return true;
  return false;
}

}  // namespace engine
