/*
 * Supplies the components that the core tests put on their objects. Recorder turns each lifecycle
 * call into an entry such as "r.Awake" in the shared Trace(), so a test can check order across
 * objects in one list. Linker carries fields of many kinds and passes them to a visitor in
 * Reflect, through which the loader fills them by name.
 */
#pragma once

#include <string>

#include "CoreTestSupport.h"
#include "engine/core/Component.h"

namespace coretest {

/// Records each step it receives in Trace().
class Recorder : public engine::Component {
  QT_COMPONENT(Recorder, engine::Component)

 public:
  std::string tag = "r";
  int updates = 0, fixedUpdates = 0;
  // Only the tag can be set from a scene file; the counters are not reflected.
  void Reflect(engine::FieldVisitor& v) override { QT_FIELD(tag); }
  void Awake() override { Trace().push_back(tag + ".Awake"); }
  void OnEnable() override { Trace().push_back(tag + ".OnEnable"); }
  void Start() override { Trace().push_back(tag + ".Start"); }
  void FixedUpdate() override {
    ++fixedUpdates;
    Trace().push_back(tag + ".FixedUpdate");
  }
  void Update() override {
    ++updates;
    Trace().push_back(tag + ".Update");
  }
  void LateUpdate() override { Trace().push_back(tag + ".LateUpdate"); }
  void OnDisable() override { Trace().push_back(tag + ".OnDisable"); }
  void OnDestroy() override { Trace().push_back(tag + ".OnDestroy"); }
};

enum class Side { Left = 0, Right = 1 };

/// Holds references of every kind the loader and Instantiate handle.
class Linker : public engine::Component {
  QT_COMPONENT(Linker, engine::Component)

 public:
  engine::Handle<engine::GameObject> target;
  engine::Handle<Recorder> recorder;
  std::vector<engine::Handle<engine::GameObject>> list;
  struct Inner {
    engine::Handle<engine::GameObject> ref;
    float value = 0;
    // Inner reflects its own fields, which is why errors name them as inner.ref or inner.value.
    void Reflect(engine::FieldVisitor& v) {
      QT_FIELD(ref);
      QT_FIELD(value);
    }
  } inner;
  int count = 0;
  float speed = 0;
  bool flag = false;
  std::string label;
  engine::Vector3 offset;
  engine::Color tint;
  Side side = Side::Left;
  uint8_t small = 0;
  float share = 0;  ///< authored within 0..1
  void Reflect(engine::FieldVisitor& v) override {
    QT_FIELD(target);
    QT_FIELD(recorder);
    QT_FIELD(list);
    QT_FIELD(inner);
    QT_FIELD(count);
    QT_FIELD(speed);
    QT_FIELD(flag);
    QT_FIELD(label);
    QT_FIELD(offset);
    QT_FIELD(tint);
    QT_FIELD(side);
    QT_FIELD(small);
    // Both ends are allowed: the loader takes 1 and refuses 1.5.
    QT_FIELD_RANGE(share, 0, 1);
  }
};

}  // namespace coretest

// The names stand in the order of the enum's values, 0 and 1, so a new value needs its name at the
// same position.
QT_ENUM_NAMES(coretest::Side, "Left", "Right")
