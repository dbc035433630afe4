/*
 * Loads, saves, checks and runs lists of calls that scene files make on game objects. The Field
 * overload at the end is the way in from reflection: an ordinary visitor reads or writes the list
 * as an array, while the visitor started by CheckAuthored validates it instead. A surplus argument
 * found while loading is only remembered in its listener and becomes an AssetError when the check
 * runs, so CheckAuthored has to follow loading. Invoke later finds each method by name through
 * MethodRegistry.
 */
#include "engine/ui/UIAction.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/ui/MethodRegistry.h"

namespace engine {

namespace {

/// "[i]" for field paths.
std::string Index(size_t i) {
  std::string s(1, '[');
  s.append(std::to_string(i)).push_back(']');
  return s;
}

// A loading visitor only writes fields the file has, so visiting a key twice from two
// different starting values tells whether it is present, whatever its type.
template <class T>
bool ReadIfPresent(FieldVisitor& v, const char* name, T a, T b, T& out) {
  // The two starting values must differ. With "int": 5 in the file both become 5, so the key is
  // present; without it they stay 0 and 1, so it is absent and out is left alone.
  v.Visit(name, a);
  v.Visit(name, b);
  if (!(a == b)) return false;
  out = a;
  return true;
}

}  // namespace

void UIAction::Listener::Reflect(FieldVisitor& v) {
  QT_FIELD(target);
  QT_FIELD(call);
  if (v.IsLoading()) {
    // Starts from an empty argument, so a reload keeps nothing of the old one. If several keys are
    // present the last one probed sets the type, and fileError makes Validate refuse the listener.
    UIArg a;
    int found = 0;
    if (ReadIfPresent<int64_t>(v, "int", 0, 1, a.intValue)) {
      a.type = UIArgType::Int;
      ++found;
    }
    if (ReadIfPresent<float>(v, "float", 0.0f, 1.0f, a.floatValue)) {
      a.type = UIArgType::Float;
      ++found;
    }
    if (ReadIfPresent<std::string>(v, "string", std::string(), std::string("-"), a.stringValue)) {
      a.type = UIArgType::String;
      ++found;
    }
    if (ReadIfPresent<bool>(v, "bool", false, true, a.boolValue)) {
      a.type = UIArgType::Bool;
      ++found;
    }
    arg = a;
    fileError =
        found > 1 ? "a listener takes at most one of \"int\", \"float\", \"string\", \"bool\"" : "";
    return;
  }
  // Only the key matching the type is written, so a saved listener loads back with a single
  // argument, or with none.
  switch (arg.type) {
    case UIArgType::None:
      break;
    case UIArgType::Int:
      v.Visit("int", arg.intValue);
      break;
    case UIArgType::Float:
      v.Visit("float", arg.floatValue);
      break;
    case UIArgType::String:
      v.Visit("string", arg.stringValue);
      break;
    case UIArgType::Bool:
      v.Visit("bool", arg.boolValue);
      break;
  }
}

void UIAction::ReflectAs(FieldVisitor& v, const char* name) {
  size_t n = _listeners.size();
  // n goes in as the current count and, when loading, comes back as the file's count, which sizes
  // the list before its records are read.
  if (!v.BeginArray(name, n)) return;
  if (v.IsLoading()) _listeners.resize(n);
  for (Listener& l : _listeners) {
    if (!v.BeginRecord(nullptr)) continue;
    l.Reflect(v);
    v.EndRecord();
  }
  v.EndArray();
}

void UIAction::AddPersistentListener(GameObject* target, std::string call, UIArg arg) {
  Listener l;
  l.target = target;
  l.call = std::move(call);
  l.arg = std::move(arg);
  _listeners.push_back(std::move(l));
}

void UIAction::Invoke() const {
  // A listener may destroy the action's owner; work from a copy.
  std::vector<Listener> list = _listeners;
  for (const Listener& l : list) {
    GameObject* go = l.target.Get();
    // A missing target is skipped quietly, while a failed call is logged; in both cases the
    // remaining listeners still run.
    if (!go) continue;
    std::string error;
    if (!MethodRegistry::Invoke(go, l.call, l.arg, error)) Log::Error("ui", error);
  }
  _code.Invoke();
}

Connection UIAction::AddListener(std::function<void()> fn) {
  return _code.Add(std::move(fn));
}

bool UIAction::Validate(std::string& field, std::string& error) const {
  for (size_t i = 0; i < _listeners.size(); ++i) {
    const Listener& l = _listeners[i];
    std::string at = Index(i);
    if (!l.fileError.empty()) {
      field = at;
      error = l.fileError;
      return false;
    }
    if (!l.target.IsSet()) {
      field = at + ".target";
      error = "a listener needs a target object";
      return false;
    }
    // The handle was set but no longer leads to an object, which is reported apart from a target
    // that was never given.
    if (!l.target) {
      field = at + ".target";
      error = "the target object no longer exists";
      return false;
    }
    if (!MethodRegistry::Resolve(l.call, l.target.Get(), l.arg, nullptr, error)) {
      field = at + ".call";
      return false;
    }
  }
  return true;
}

namespace {

/// Walks a component's fields and checks every action it meets; other fields are skipped.
class ActionCheckVisitor final : public FieldVisitor {
 public:
  ActionCheckVisitor(const std::string& file, std::string objectPath)
      : _file(file), _objectPath(std::move(objectPath)) {}

  void Check(const char* name, const UIAction& a) {
    std::string field, error;
    std::string at = Enter(name);
    // Joins the path to the action with the path inside it: "onClick" and "[1].call" give
    // "onClick[1].call".
    if (!a.Validate(field, error)) throw AssetError(_file, _objectPath, Path(at) + field, error);
  }

  // The values are ignored, but Enter must still be called: inside an array it advances the index
  // that labels the next element.
  void Visit(const char* n, bool&) override { Enter(n); }
  void Visit(const char* n, int64_t&) override { Enter(n); }
  void Visit(const char* n, float&) override { Enter(n); }
  void Visit(const char* n, std::string&) override { Enter(n); }
  void Visit(const char* n, Vector2&) override { Enter(n); }
  void Visit(const char* n, Vector3&) override { Enter(n); }
  void Visit(const char* n, Quaternion&) override { Enter(n); }
  void Visit(const char* n, Color&) override { Enter(n); }
  void Visit(const char* n, Bounds&) override { Enter(n); }
  void VisitRef(const char* n, ObjectId&, const RefType&) override { Enter(n); }
  void VisitAsset(const char* n, AssetSlot&, const char*) override { Enter(n); }
  bool BeginRecord(const char* n) override {
    _stack.push_back({Enter(n), false, 0});
    return true;
  }
  void EndRecord() override { _stack.pop_back(); }
  bool BeginArray(const char* n, size_t&) override {
    _stack.push_back({Enter(n), true, 0});
    return true;
  }
  void EndArray() override { _stack.pop_back(); }

 private:
  struct Frame {
    std::string label;
    bool isArray;
    size_t index;
  };

  /// The label of the field being entered: its name, or its index inside an array.
  std::string Enter(const char* name) {
    if (!_stack.empty() && _stack.back().isArray) return Index(_stack.back().index++);
    return name ? name : "";
  }
  std::string Path(const std::string& last) const {
    std::string s;
    // Dots go before names but not before indices: "items", "[2]" and "onClick" give
    // "items[2].onClick". Empty labels add nothing.
    auto add = [&s](const std::string& p) {
      if (p.empty()) return;
      if (!s.empty() && p[0] != '[') s += '.';
      s += p;
    };
    for (const Frame& f : _stack) add(f.label);
    add(last);
    return s;
  }

  // Held by reference, so the caller's string must outlive the visitor.
  const std::string& _file;
  std::string _objectPath;
  std::vector<Frame> _stack;
};

}  // namespace

void UIAction::CheckAuthored(const std::string& file, const std::string& objectPath, Component& c) {
  ActionCheckVisitor v(file, objectPath + " (" + c.GetType().name + ")");
  c.Reflect(v);
}

void Field(FieldVisitor& v, const char* name, UIAction& action) {
  // This test has to come first: ReflectAs would walk the listeners as plain fields and validate
  // nothing.
  if (auto* check = dynamic_cast<ActionCheckVisitor*>(&v)) {
    check->Check(name, action);
    return;
  }
  action.ReflectAs(v, name);
}

}  // namespace engine
