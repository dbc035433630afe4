/*
 * Checks what a registry does with clashing names and how it runs start-up steps. Two tests fill a
 * local Registry, while the last one reads the shared instance that holds the program's own lists.
 * A clash does not stop registration: it adds a text to errors() and the earlier entry stays in
 * force. Component type names are kept outside the Registry object, so even a fresh one can clash
 * with a type registered elsewhere.
 */
#include "engine/runtime/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Transform.h"

namespace engine {
namespace {

/// A second type that claims an existing type's name, as a copied component might.
class Impostor : public Component {
  QT_COMPONENT(Impostor, Component)

 public:
  void Poke() {}
};

const ComponentType& Impostor::StaticType() {
  static const ComponentType t = MakeComponentType<Impostor>("Transform");
  return t;
}

TEST(RegistryTest, EveryNameRegisteredTwiceIsAnErrorAndKeepsTheFirst) {
  Registry r;
  // The type clashes with the engine's Transform, not with anything in r. The method error is
  // built from the claimed name, hence "Transform.Poke".
  r.Component<Impostor>().Method("Poke", &Impostor::Poke).Method("Poke", &Impostor::Poke);
  r.AssetLoader("texture", [](const std::string&, const std::string&, std::string&) {
    return std::shared_ptr<void>();
  });
  r.StartUp("step", [](const Options&) { return -1; });
  r.StartUp("step", [](const Options&) { return -1; });
  r.Report([](Report&) {});
  r.Report([](Report&) {});

  // The texts come in the order of the calls above, one for each clash.
  EXPECT_EQ(r.errors(), (std::vector<std::string>{
                            "component type \"Transform\" registered twice",
                            "method \"Transform.Poke\" registered twice",
                            "asset loader for \"texture\" registered twice",
                            "start-up step \"step\" listed twice",
                            "a second report builder",
                        }));
  EXPECT_EQ(ComponentRegistry::Find("Transform"), &Transform::StaticType());
}

TEST(RegistryTest, StartUpRunsInListOrderUntilAStepEndsTheProgram) {
  Registry r;
  std::vector<std::string> ran;
  // The comma expression records the name, then yields the step's result: -1 lets the run go on,
  // while the 2 below ends it and becomes the result of RunStartUp.
  r.StartUp("first", [&](const Options&) { return ran.push_back("first"), -1; });
  r.StartUp("ends", [&](const Options&) { return ran.push_back("ends"), 2; });
  r.StartUp("never", [&](const Options&) { return ran.push_back("never"), -1; });
  EXPECT_EQ(r.RunStartUp(Options{}), 2);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "ends"}));
  EXPECT_TRUE(r.errors().empty());
}

TEST(RegistryTest, TheProgramsListsRegisteredCleanlyInStartOrder) {
  const Registry& program = Registry::instance();
  EXPECT_EQ(program.ErrorText(), "");
  EXPECT_EQ(program.StartUpNames(), (std::vector<std::string>{"stale temporaries", "platform",
                                                              "chain", "ghosts", "autoplay"}));
  EXPECT_NE(MethodRegistry::Find("Button", "set_enabled"), nullptr) << "methods of the base";
}

}  // namespace
}  // namespace engine
