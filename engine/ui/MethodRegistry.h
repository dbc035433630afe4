#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UIArg.h"

namespace engine {

/// Methods that authored UI actions may call, by "Type.Method". The registration lists name a
/// component type's callable operations beside the type (engine/runtime/Registry.h), so public
/// operations that no code calls are still reachable from scene files. "GameObject" is the
/// type of methods that act on the target object itself.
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

  /// Registers a method; false (and nothing changes) when the type already has one of that name.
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

/// The authored argument kind a method parameter takes.
template <class A>
constexpr UIArgType UIArgTypeOf() {
  using P = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<P, bool>)
    return UIArgType::Bool;
  else if constexpr (std::is_integral_v<P>)
    return UIArgType::Int;
  else if constexpr (std::is_floating_point_v<P>)
    return UIArgType::Float;
  else if constexpr (std::is_same_v<P, std::string>)
    return UIArgType::String;
  else
    static_assert(sizeof(P) == 0, "authored actions pass no argument of this type");
}

template <class A>
std::remove_cvref_t<A> FromUIArg(const UIArg& a) {
  using P = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<P, bool>)
    return a.boolValue;
  else if constexpr (std::is_integral_v<P>)
    return static_cast<P>(a.AsInt());
  else if constexpr (std::is_floating_point_v<P>)
    return static_cast<P>(a.AsFloat());
  else
    return a.stringValue;
}

}  // namespace detail

/// The argument kind and caller of a component method with no or one parameter.
template <class T, class R, class... A>
UIArgType MethodArgType(R (T::*)(A...)) {
  static_assert(sizeof...(A) <= 1, "authored actions pass at most one argument");
  if constexpr (sizeof...(A) == 0)
    return UIArgType::None;
  else
    return detail::UIArgTypeOf<A...>();
}

template <class T, class R, class... A>
MethodRegistry::Invoker MethodInvoker(R (T::*method)(A...)) {
  return [method](Object* o, const UIArg& a) {
    auto* self = static_cast<T*>(static_cast<Component*>(o));
    if constexpr (sizeof...(A) == 0)
      (self->*method)();
    else
      (self->*method)(detail::FromUIArg<A...>(a));
  };
}

}  // namespace engine
