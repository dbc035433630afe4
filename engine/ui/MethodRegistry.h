#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UIArg.h"

namespace engine {

/// Methods that authored UI actions may call, by "Type.Method". A component type registers its
/// callable operations next to its definition (QT_METHOD and friends in its .cpp file), so
/// public operations that no code calls are still reachable from scene files. "GameObject" is
/// the type of methods that act on the target object itself.
class MethodRegistry {
 public:
  /// `target` is the component of the named type on the listener's object, or the object
  /// itself for "GameObject" methods.
  using Invoker = std::function<void(Object* target, const UIArg& arg)>;

  struct Method {
    std::string typeName;
    std::string methodName;
    UIArgType argType = UIArgType::None;
    Invoker invoke;
  };

  /// Registers (or replaces) a method; returns true so it can run from a static initialiser.
  static bool Register(const char* typeName, const char* methodName, UIArgType argType,
                       Invoker invoke);
  /// The method registered for `typeName` or, for a component type, for one of its bases.
  static const Method* Find(const std::string& typeName, const std::string& methodName);

  /// Everything needed to call `call` ("Type.Method") on `target` with `arg`, or null with a
  /// one-line reason in `error`. `component` receives the component the call acts on (null for
  /// GameObject methods).
  static const Method* Resolve(const std::string& call, GameObject* target, const UIArg& arg,
                               Component** component, std::string& error);
  /// Resolves and calls; false (with `error`) when the call cannot be made.
  static bool Invoke(GameObject* target, const std::string& call, const UIArg& arg,
                     std::string& error);

  /// "Type.Method" names of every registered method (for tools and error hints).
  static std::vector<std::string> All();
};

namespace detail {
template <UIArgType K, class F>
void CallWithUIArg(F&& f, const UIArg& a) {
  if constexpr (K == UIArgType::None)
    f();
  else if constexpr (K == UIArgType::Int)
    f(a.AsInt());
  else if constexpr (K == UIArgType::Float)
    f(a.AsFloat());
  else if constexpr (K == UIArgType::String)
    f(a.stringValue);
  else
    f(a.boolValue);
}
}  // namespace detail

}  // namespace engine

/// Makes `Class::Method` callable from authored actions as "Class.Name" with an argument of
/// kind `Kind` (None, Int, Float, String or Bool). Place at namespace scope in the class's .cpp.
#define QT_METHOD_AS(Class, Name, Method, Kind)                                             \
  [[maybe_unused]] static const bool qt_method_##Class##_##Name =                           \
      ::engine::MethodRegistry::Register(                                                   \
          #Class, #Name, ::engine::UIArgType::Kind,                                         \
          [](::engine::Object* o, const ::engine::UIArg& a) {                               \
            auto* self = static_cast<Class*>(static_cast<::engine::Component*>(o));         \
            ::engine::detail::CallWithUIArg<::engine::UIArgType::Kind>(                     \
                [self](auto&&... x) { self->Method(std::forward<decltype(x)>(x)...); }, a); \
          });

/// "Class.Method" without an argument.
#define QT_METHOD(Class, Method) QT_METHOD_AS(Class, Method, Method, None)
#define QT_METHOD_INT(Class, Method) QT_METHOD_AS(Class, Method, Method, Int)
#define QT_METHOD_FLOAT(Class, Method) QT_METHOD_AS(Class, Method, Method, Float)
#define QT_METHOD_STRING(Class, Method) QT_METHOD_AS(Class, Method, Method, String)
#define QT_METHOD_BOOL(Class, Method) QT_METHOD_AS(Class, Method, Method, Bool)
