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
  }
};

}  // namespace coretest
