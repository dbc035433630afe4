/*
 * Keeps the start-up steps, exit checks and report builder that the registration lists declare and
 * runs them later; methods, asset loaders and scene checks are handed on to their own registries.
 * A refused registration only adds a line to the errors, so ErrorText can show several problems
 * from one start.
 */
#include "engine/runtime/Registry.h"

namespace engine {

namespace {

// A static inside a function is built on first use, so QT_TEST_REGISTRATION variables in other
// source files can add to it during static initialisation, whichever file starts first.
std::vector<ProgramRegistration>& Extras() {
  static std::vector<ProgramRegistration> extras;
  return extras;
}

}  // namespace

// The constant result gives the macro's static bool a value to start from, which is what makes the
// call run.
bool AddProgramRegistration(ProgramRegistration registration) {
  Extras().push_back(registration);
  return true;
}

void RegisterProgramExtras(Registry& r) {
  for (ProgramRegistration registration : Extras()) registration(r);
}

Registry& Registry::instance() {
  static Registry r;
  return r;
}

void Registry::Method(const char* typeName, const char* methodName, UIArgType argType,
                      MethodRegistry::Invoker invoke) {
  if (!MethodRegistry::Register(typeName, methodName, argType, std::move(invoke)))
    Fail(std::string("method \"") + typeName + "." + methodName + "\" registered twice");
}

void Registry::AssetLoader(const std::string& kind, AssetDatabase::Loader loader) {
  if (!AssetDatabase::RegisterLoader(kind, std::move(loader)))
    Fail("asset loader for \"" + kind + "\" registered twice");
}

void Registry::SceneCheck(SceneLoader::Validator validator) {
  SceneLoader::AddValidator(validator);
}

void Registry::StartUp(const char* name, StartUpStep step) {
  for (const Step& s : _steps)
    if (s.name == name) return Fail(std::string("start-up step \"") + name + "\" listed twice");
  _steps.push_back({name, std::move(step)});
}

void Registry::ExitCheck(const char* name, ExitCheckStep check) {
  for (const auto& c : _exitChecks)
    if (c.first == name) return Fail(std::string("exit check \"") + name + "\" listed twice");
  _exitChecks.emplace_back(name, std::move(check));
}

std::vector<std::string> Registry::RunExitChecks() const {
  std::vector<std::string> found;
  for (const auto& c : _exitChecks)
    if (std::string line = c.second(); !line.empty()) found.push_back(std::move(line));
  return found;
}

void Registry::Report(ReportBuilder builder) {
  if (_report) return Fail("a second report builder");
  _report = std::move(builder);
}

std::string Registry::ErrorText() const {
  std::string text;
  for (const std::string& e : _errors) text += (text.empty() ? "" : "\n") + e;
  return text;
}

// Steps that return -1, 0, -1 stop at the second: 0 is an exit code too, and the third does not
// run.
int Registry::RunStartUp(const Options& o) const {
  for (const Step& s : _steps) {
    int rc = s.run(o);
    if (rc >= 0) return rc;
  }
  return -1;
}

void Registry::BuildReport(engine::Report& r) const {
  if (_report) _report(r);
}

std::vector<std::string> Registry::StartUpNames() const {
  std::vector<std::string> names;
  for (const Step& s : _steps) names.push_back(s.name);
  return names;
}

}  // namespace engine
