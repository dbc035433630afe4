// The game's scenes and templates build the same objects, field for field, whether their files
// are read by the scene loader's compact reader or through nlohmann's DOM.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Transform.h"
#include "tests/support/WorldReset.h"

namespace {

using namespace engine;

/// Every field of a component as text: floats by their bits, references by the path of what
/// they point at (ids differ from one load to the next).
class FieldDump final : public FieldVisitor {
 public:
  // The visitor appends to the caller's string, so the dumps of many components run together in
  // one text. The string must outlive the visitor.
  explicit FieldDump(std::string& out) : _out(out) {}
  void Visit(const char* name, bool& v) override { Put(name, v ? "true" : "false"); }
  void Visit(const char* name, int64_t& v) override { Put(name, std::to_string(v)); }
  void Visit(const char* name, float& v) override { Put(name, Float(v)); }
  void Visit(const char* name, std::string& v) override { Put(name, "\"" + v + "\""); }
  void Visit(const char* name, Vector2& v) override { Put(name, Float(v.x) + "," + Float(v.y)); }
  void Visit(const char* name, Vector3& v) override {
    Put(name, Float(v.x) + "," + Float(v.y) + "," + Float(v.z));
  }
  void Visit(const char* name, Quaternion& v) override {
    Put(name, Float(v.x) + "," + Float(v.y) + "," + Float(v.z) + "," + Float(v.w));
  }
  void Visit(const char* name, Color& v) override {
    Put(name, Float(v.r) + "," + Float(v.g) + "," + Float(v.b) + "," + Float(v.a));
  }
  void Visit(const char* name, Bounds& v) override {
    Vector3 c = v.center, s = v.extents;
    Put(name, Float(c.x) + "," + Float(c.y) + "," + Float(c.z) + "/" + Float(s.x) + "," +
                  Float(s.y) + "," + Float(s.z));
  }
  // An id that resolves to nothing stays "null", since a dynamic_cast of a null pointer gives
  // null. A component is named by its type and its owner's path, so a handle to the wrong
  // component on the right object still shows up as a difference.
  void VisitRef(const char* name, ObjectId& id, const RefType&) override {
    Object* o = Object::Resolve(id);
    std::string where = "null";
    if (auto* go = dynamic_cast<GameObject*>(o))
      where = "object " + go->scene()->name() + ":" + go->Path();
    else if (auto* c = dynamic_cast<Component*>(o))
      where = "component " + std::string(c->GetType().name) + " of " +
              c->gameObject()->scene()->name() + ":" + c->gameObject()->Path();
    Put(name, where);
  }
  // Both the path and whether an asset is held go into the text, so a slot with the right path but
  // no asset differs from a filled one.
  void VisitAsset(const char* name, AssetSlot& slot, const char* kind) override {
    Put(name, std::string(kind) + " " + slot.path + (slot.ptr ? "" : " (none)"));
  }
  // Returning true asks for the fields inside to be visited as well, so nested values are part of
  // the comparison.
  bool BeginRecord(const char* name) override {
    Put(name, "{");
    return true;
  }
  void EndRecord() override { _out += "}\n"; }
  // The count is a reference that a visitor could change. It is only printed here, so the array
  // keeps its length, and two arrays of different length already differ on this line.
  bool BeginArray(const char* name, size_t& count) override {
    Put(name, "[" + std::to_string(count));
    return true;
  }
  void EndArray() override { _out += "]\n"; }

 private:
  // The %a format writes the exact value in hexadecimal: 1.5 becomes 0x1.8p+0. Decimal text with
  // few digits could make two neighbouring floats look equal. The longest finite float needs about
  // 16 characters, well within the buffer.
  static std::string Float(float f) {
    char b[32];
    std::snprintf(b, sizeof b, "%a", static_cast<double>(f));
    return b;
  }
  void Put(const char* name, const std::string& value) {
    // A visit without a name is written as "-". Wrapping "=" in a std::string makes the whole
    // chain a string addition instead of pointer arithmetic.
    _out += (name ? name : "-") + std::string("=") + value + "\n";
  }
  std::string& _out;
};

// Writes the object, then its components, then its children depth first, all in stored order. A
// reader that built the right objects in another order would therefore be caught.
void Dump(GameObject* go, std::string& out) {
  out += go->Path() + " layer " + std::to_string(go->layer()) +
         (go->activeSelf() ? "" : " inactive") + "\n";
  for (const auto& c : go->components()) {
    out += "  " + std::string(c->GetType().name) + (c->enabled() ? "" : " disabled") + "\n";
    FieldDump d(out);
    c->Reflect(d);
  }
  Transform* t = go->transform();
  for (size_t i = 0; i < t->childCount(); ++i) Dump(t->GetChild(i)->gameObject(), out);
}

/// The scene or template built from `relPath`, as text, read one way or the other.
std::string Build(const std::string& relPath, bool throughNlohmann) {
  // Scenes left by an earlier build are dropped first, so both builds start from the same state.
  testsupport::DropScenes();
  // This switch outlives the call, so it is set back below the catch block, which is reached after
  // a refusal too.
  SceneLoader::ReadThroughNlohmannForTests(throughNlohmann);
  // Both builds use the same scene name, because VisitRef writes it into the text of each
  // reference.
  auto scene = std::make_unique<Scene>("reading", -1);
  std::string out;
  try {
    // A template yields one root, returned by the loader. A scene may hold several, so its roots
    // are walked in order.
    if (relPath.starts_with("templates/")) {
      Dump(SceneLoader::LoadTemplateInto(*scene, relPath), out);
    } else {
      SceneLoader::LoadInto(*scene, relPath);
      for (Transform* r : scene->roots()) Dump(r->gameObject(), out);
    }
  } catch (const AssetError& e) {
    // The message replaces whatever was dumped so far, so the result is either a whole build or a
    // refusal.
    out = std::string("refused: ") + e.what();
  }
  SceneLoader::ReadThroughNlohmannForTests(false);
  // The objects are taken down while the Scene is still alive. The unique_ptr frees it only when
  // the function returns.
  Lifecycle::DestroyScene(scene.get());
  testsupport::DropScenes();
  return out;
}

}  // namespace

TEST(SceneReading, BothReadersBuildTheSameObjects) {
  namespace fs = std::filesystem;
  testsupport::DropWorld();
  Application::SetDataPath(QT_ASSETS_DIR);
  std::vector<std::string> files = {"scenes/title_menu.json", "scenes/game_base.json"};
  // Template paths are made relative to the assets folder, which gives them the "templates/"
  // prefix that Build uses to choose the loader.
  for (const auto& e : fs::recursive_directory_iterator(fs::path(QT_ASSETS_DIR) / "templates"))
    if (e.path().extension() == ".json")
      files.push_back(fs::relative(e.path(), QT_ASSETS_DIR).string());
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    std::string compact = Build(f, false);
    // Searching backwards from position 0 can match only at the start, so npos means the text does
    // not begin with "refused".
    EXPECT_EQ(compact.rfind("refused", 0), std::string::npos) << compact;
    // Two empty builds would be equal as well, so a minimum size shows that something was really
    // built.
    EXPECT_GT(compact.size(), 100u);
    std::string generic = Build(f, true);
    if (compact == generic) continue;
    // Name the first line that differs rather than print both builds whole.
    size_t at =
        std::mismatch(compact.begin(), compact.end(), generic.begin(), generic.end()).first -
        compact.begin();
    // Goes back from the first difference to the start of its line. For "a\nbcd" against "a\nbxd"
    // the texts part at 3, the newline is at 1, and the line starts at 2.
    size_t line = compact.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    ADD_FAILURE() << "the builds differ at\n  compact: " << compact.substr(line, 160)
                  << "\n  generic: " << generic.substr(line, 160);
  }
  Application::SetDataPath("");
  testsupport::DropWorld();
}
