#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace game::Development {

/// The development overlay. For now it keeps the named values that game code publishes; the
/// overlay drawing builds on these lists.
class Debug : public engine::Component {
  QT_COMPONENT(Debug, engine::Component)

 public:
  struct Value {
    std::string title;
    std::string message;
    /// Extra space above the line, GUI pixels.
    float padding = 0;
  };

  void Awake() override;
  void OnDestroy() override;

  /// The overlay of this run, or null.
  static Debug* singleton() { return _singleton.Get(); }

  /// Publishes a value under a title; nothing happens while no overlay exists.
  static void ShowValue(const std::string& title, const std::string& message);
  /// Replaces the text of the value with this exact title (keeping its padding), or appends a
  /// new value.
  static void ShowValue(const std::string& title, const std::string& message, float topPadding);

  static const std::vector<Value>& values() { return _values; }
  /// The text published under a title, or null.
  static const std::string* FindValue(const std::string& title);
  static void ClearValues() { _values.clear(); }

 private:
  static inline engine::Handle<Debug> _singleton;
  static inline std::vector<Value> _values;
};

}  // namespace game::Development
