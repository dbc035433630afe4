/*
 * Stores callable methods under their type and method names and runs them from a "Type.Method"
 * string. Resolve checks the form, type, method, argument, target and component in that order, and
 * stops at the first failure with its reason. Invoke calls the stored function only after Resolve
 * succeeds.
 */
#include "engine/ui/MethodRegistry.h"

#include <map>

#include "engine/core/GameObject.h"

namespace engine {

namespace {

using Key = std::pair<std::string, std::string>;

std::map<Key, MethodRegistry::Method>& Methods() {
  // Built on first use, so a Register call during static initialisation finds it ready. Map
  // entries stay put as others are added, so pointers from Find remain valid.
  static std::map<Key, MethodRegistry::Method> methods;
  return methods;
}

bool ArgFits(UIArgType wanted, UIArgType given) {
  if (wanted == given) return true;
  // An authored 3 may go to a float parameter, but a Float is refused for an Int one.
  return wanted == UIArgType::Float && given == UIArgType::Int;
}

}  // namespace

bool MethodRegistry::Register(const char* typeName, const char* methodName, UIArgType argType,
                              Invoker invoke) {
  Method m{typeName, methodName, argType, std::move(invoke)};
  // The key copies the names before m is moved into the map.
  Key key{m.typeName, m.methodName};
  return Methods().emplace(std::move(key), std::move(m)).second;
}

const MethodRegistry::Method* MethodRegistry::Find(const std::string& typeName,
                                                   const std::string& methodName) {
  auto& all = Methods();
  if (typeName == "GameObject") {
    auto it = all.find({typeName, methodName});
    return it == all.end() ? nullptr : &it->second;
  }
  // Searches from the named type up through its bases, so a method registered for the nearer type
  // wins over one of the same name on a base.
  for (const ComponentType* t = ComponentRegistry::Find(typeName); t; t = t->base) {
    auto it = all.find({t->name, methodName});
    if (it != all.end()) return &it->second;
  }
  return nullptr;
}

const MethodRegistry::Method* MethodRegistry::Resolve(const std::string& call, GameObject* target,
                                                      const UIArg& arg, Component** component,
                                                      std::string& error) {
  if (component) *component = nullptr;
  size_t dot = call.find('.');
  // Refuses ".Show", "Image." and "A.B.C", as well as a string without a dot.
  if (dot == std::string::npos || dot == 0 || dot + 1 == call.size() ||
      call.find('.', dot + 1) != std::string::npos) {
    error = "\"" + call + "\" is not of the form \"Type.Method\"";
    return nullptr;
  }
  std::string typeName = call.substr(0, dot), methodName = call.substr(dot + 1);
  const ComponentType* type = nullptr;
  if (typeName != "GameObject") {
    type = ComponentRegistry::Find(typeName);
    if (!type) {
      error = "unknown type \"" + typeName + "\" in \"" + call + "\"";
      return nullptr;
    }
  }
  const Method* m = Find(typeName, methodName);
  if (!m) {
    error = "unknown method \"" + call + "\"";
    return nullptr;
  }
  if (!ArgFits(m->argType, arg.type)) {
    error = "\"" + call + "\" takes " + UIArg::TypeName(m->argType) + ", not " +
            UIArg::TypeName(arg.type);
    return nullptr;
  }
  // Tested after the names and argument, so a misspelt call is reported as such even without a
  // target.
  if (!target) {
    error = "\"" + call + "\" has no target object";
    return nullptr;
  }
  if (type) {
    // Looks for the type named in the call, even if Find took the method from a base.
    Component* c = target->GetComponent(*type);
    if (!c) {
      error = std::string("\"").append(target->Path()).append("\" has no ").append(typeName);
      error.append(" component for \"").append(call).append("\"");
      return nullptr;
    }
    if (component) *component = c;
  }
  return m;
}

bool MethodRegistry::Invoke(GameObject* target, const std::string& call, const UIArg& arg,
                            std::string& error) {
  Component* c = nullptr;
  const Method* m = Resolve(call, target, arg, &c, error);
  if (!m) return false;
  // MethodInvoker casts the Object pointer back through Component, so a component method must get
  // the component and not its GameObject.
  m->invoke(c ? static_cast<Object*>(c) : static_cast<Object*>(target), arg);
  return true;
}

std::vector<std::string> MethodRegistry::All() {
  std::vector<std::string> out;
  // Names come out in the map's order, by type and then by method.
  for (auto& [k, m] : Methods()) out.push_back(k.first + "." + k.second);
  return out;
}

}  // namespace engine
