#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/runtime/Options.h"
#include "engine/runtime/Report.h"
#include "engine/ui/MethodRegistry.h"

namespace engine {

class Registry;

/// One component type in a registration list, and the operations authored actions may call on
/// it: `r.Component<Player>().Method("stopGame", &Player::stopGame);`
template <class T>
class ComponentEntry {
 public:
  explicit ComponentEntry(Registry& registry) : _registry(registry) {}
  /// `method` takes no argument or one int, float, bool or string; its result is dropped.
  template <class R, class... A>
  ComponentEntry& Method(const char* name, R (T::*method)(A...));

 private:
  Registry& _registry;
};

/// What a library makes known at start, read from its one registration list
/// (engine/runtime/EngineRegistration.cpp, game/GameRegistration.cpp), top to bottom: component
/// types and their authored-action methods, asset loaders, scene checks, start-up steps and the
/// report. A name registered twice is an error at start, never a silent replacement.
class Registry {
 public:
  /// Runs after the options are parsed and before the first scene loads, in list order. A step
  /// returning a value >= 0 ends the program with that exit code (tools such as --dump-chain);
  /// -1 goes on.
  using StartUpStep = std::function<int(const Options&)>;
  /// Writes the run's fields into the --report summary.
  using ReportBuilder = std::function<void(Report&)>;
  /// Asked once the run is over and the engine shut down: an output the run promised that
  /// did not reach its file (preferences, the save file), as one line; empty when all is well.
  using ExitCheckStep = std::function<std::string()>;

  /// The registry of the running program (what the lists fill).
  static Registry& instance();

  template <class T>
  ComponentEntry<T> Component() {
    if (!ComponentRegistry::Register(&T::StaticType()))
      Fail(std::string("component type \"") + T::StaticType().name + "\" registered twice");
    return ComponentEntry<T>(*this);
  }
  /// A method of a type that is not a component (GameObject) or of the Component base.
  void Method(const char* typeName, const char* methodName, UIArgType argType,
              MethodRegistry::Invoker invoke);
  void AssetLoader(const std::string& kind, AssetDatabase::Loader loader);
  void SceneCheck(SceneLoader::Validator validator);
  void StartUp(const char* name, StartUpStep step);
  void ExitCheck(const char* name, ExitCheckStep check);
  /// The one builder of the report's fields beyond "frames", "scene" and "timeScale".
  void Report(ReportBuilder builder);
  /// Keeps a subscription for the whole run: how a lower folder's event reaches a listener in
  /// a higher one that need not exist as an object.
  void Keep(Connection connection) { _kept += std::move(connection); }

  /// One line per problem found while registering; empty when all is well.
  const std::vector<std::string>& errors() const { return _errors; }
  /// Every problem, one per line.
  std::string ErrorText() const;

  /// Runs the start-up steps in list order; the first exit code >= 0, or -1.
  int RunStartUp(const Options& o) const;
  /// Runs every exit check in list order; the lines of those that found something.
  std::vector<std::string> RunExitChecks() const;
  /// Fills `r` through the report builder, when there is one.
  void BuildReport(engine::Report& r) const;
  /// The start-up steps' names in the order they run.
  std::vector<std::string> StartUpNames() const;

 private:
  void Fail(std::string problem) { _errors.push_back(std::move(problem)); }

  struct Step {
    std::string name;
    StartUpStep run;
  };
  std::vector<Step> _steps;
  std::vector<std::pair<std::string, ExitCheckStep>> _exitChecks;
  ReportBuilder _report;
  std::vector<std::string> _errors;
  Connections _kept;
};

template <class T>
template <class R, class... A>
ComponentEntry<T>& ComponentEntry<T>::Method(const char* name, R (T::*method)(A...)) {
  _registry.Method(T::StaticType().name, name, MethodArgType(method), MethodInvoker(method));
  return *this;
}

/// Registrations that belong to one test or benchmark program rather than to a library (the
/// components a test defines for itself). They run after the libraries' lists; add them with
/// QT_TEST_COMPONENT or QT_TEST_REGISTRATION, never from engine/ or game/.
using ProgramRegistration = void (*)(Registry&);
bool AddProgramRegistration(ProgramRegistration registration);
void RegisterProgramExtras(Registry& r);

}  // namespace engine

/// In a test or benchmark program: `void Fn(engine::Registry&)` runs after the libraries' lists.
#define QT_TEST_REGISTRATION(Fn)                                    \
  [[maybe_unused]] static const bool qt_program_registration_##Fn = \
      ::engine::AddProgramRegistration(&Fn);

/// In a test or benchmark program, instead of QT_DEFINE_COMPONENT: defines the component's type
/// and registers it for this program only.
#define QT_TEST_COMPONENT(Class)                           \
  QT_DEFINE_COMPONENT(Class)                               \
  static void qt_register_##Class(::engine::Registry& r) { \
    r.Component<Class>();                                  \
  }                                                        \
  QT_TEST_REGISTRATION(qt_register_##Class)
