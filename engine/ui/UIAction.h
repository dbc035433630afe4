#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UIArg.h"

namespace engine {

class Component;
class GameObject;

/// An engine event whose listeners are authored in the scene file: an ordered list of
/// {target object, "Type.Method", optional argument}. Usable as a reflected field of any
/// component; in a file it is an array:
///
///   "onClick": [{"target": "Canvas/Menu/FreePlay", "call": "GameManager.StartFreeGame"},
///               {"target": "Canvas/Menu", "call": "GameObject.SetActive", "bool": false}]
///
/// with at most one of "int", "float", "string" or "bool". Every listener is checked when its
/// file loads (unknown type or method, a target without that component, a wrong argument), so
/// a broken action never waits for a click to fail. Code may add listeners too; they run after
/// the authored ones and are not copied with the action.
class UIAction {
 public:
  struct Listener {
    Handle<GameObject> target;
    std::string call;  ///< "Type.Method"
    UIArg arg;
    std::string fileError;  ///< what was wrong in the file (reported by the load check)
    void Reflect(FieldVisitor& v);
  };

  /// Runs every listener in order. A listener whose target has been destroyed is skipped.
  void Invoke() const;

  void AddPersistentListener(GameObject* target, std::string call, UIArg arg = {});
  const std::vector<Listener>& listeners() const { return _listeners; }
  size_t persistentCount() const { return _listeners.size(); }

  /// A code listener, called while the connection lives.
  Connection AddListener(std::function<void()> fn);
  size_t listenerCount() const { return _code.Count(); }

  /// Checks every listener against the method registry; false with the listener's field path
  /// (relative to the action, e.g. "[1].call") and the reason.
  bool Validate(std::string& field, std::string& error) const;

  /// The scene check: every action among the component's fields is valid, or AssetError names
  /// the file, the object and the listener's field.
  static void CheckAuthored(const std::string& file, const std::string& objectPath,
                            Component& component);

  /// Reads or writes the listener list as the array `name` (used by Field below).
  void ReflectAs(FieldVisitor& v, const char* name);

 private:
  std::vector<Listener> _listeners;
  /// Code listeners belong to the action they were added to: a copy starts without them.
  Event<> _code;
};

/// Lets QT_FIELD(onClick) read an action as an array of listeners.
void Field(FieldVisitor& v, const char* name, UIAction& action);

}  // namespace engine
