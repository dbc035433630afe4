#include "game/diagnostics/Debug.h"

namespace game::Development {

QT_DEFINE_COMPONENT(Debug)

void Debug::Awake() {
  if (_singleton && _singleton.Get() != this) {
    // One overlay per run: a second one removes itself.
    engine::Object::Destroy(gameObject());
    return;
  }
  _singleton = this;
  gameObject()->DontDestroyOnLoad();
}

void Debug::OnDestroy() {
  if (_singleton.Get() == this) _singleton.Reset();
}

void Debug::ShowValue(const std::string& title, const std::string& message) {
  if (!_singleton) return;
  ShowValue(title, message, 0.0f);
}

void Debug::ShowValue(const std::string& title, const std::string& message, float topPadding) {
  for (Value& v : _values)
    if (v.title == title) {
      v.message = message;
      return;
    }
  _values.push_back({title, message, topPadding});
}

const std::string* Debug::FindValue(const std::string& title) {
  for (const Value& v : _values)
    if (v.title == title) return &v.message;
  return nullptr;
}

}  // namespace game::Development
