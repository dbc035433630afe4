#pragma once

#include <cstdint>
#include <string>

namespace engine {

/// Kind of the one optional argument an authored UI action passes to its method.
enum class UIArgType { None = 0, Int = 1, Float = 2, String = 3, Bool = 4 };

/// The argument of one authored listener, as written in the scene file.
struct UIArg {
  UIArgType type = UIArgType::None;
  int64_t intValue = 0;
  float floatValue = 0.0f;
  std::string stringValue;
  bool boolValue = false;

  static UIArg None() { return {}; }
  static UIArg Int(int64_t v) {
    UIArg a;
    a.type = UIArgType::Int;
    a.intValue = v;
    return a;
  }
  static UIArg Float(float v) {
    UIArg a;
    a.type = UIArgType::Float;
    a.floatValue = v;
    return a;
  }
  static UIArg String(std::string v) {
    UIArg a;
    a.type = UIArgType::String;
    a.stringValue = std::move(v);
    return a;
  }
  static UIArg Bool(bool v) {
    UIArg a;
    a.type = UIArgType::Bool;
    a.boolValue = v;
    return a;
  }

  /// A float method also accepts an authored integer.
  float AsFloat() const {
    return type == UIArgType::Int ? static_cast<float>(intValue) : floatValue;
  }
  int AsInt() const { return static_cast<int>(intValue); }

  static const char* TypeName(UIArgType t) {
    switch (t) {
      case UIArgType::None:
        return "no argument";
      case UIArgType::Int:
        return "int";
      case UIArgType::Float:
        return "float";
      case UIArgType::String:
        return "string";
      case UIArgType::Bool:
        return "bool";
    }
    return "?";
  }
};

}  // namespace engine
