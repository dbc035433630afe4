// The scene and template loader: any bytes as a scene file and as a template file. A file is
// either refused with one AssetError (leaving nothing half-made) or built; a template that
// builds is copied into the scene as the game would.

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

/// An asset whose loader reads a file of the assets folder.
struct Blob {
  // The registration in LLVMFuzzerInitialize uses this same constant, which ties the blob field to
  // its loader.
  static constexpr const char* AssetKind = "blob";
  std::string bytes;
};

// The seed gives this enum both ways, as the name "Busy" and as the number 2.
enum class Mood { Calm = 0, Busy = 1, Wild = 2 };

}  // namespace

QT_ENUM_NAMES(Mood, "Calm", "Busy", "Wild")

namespace {

/// A component with a field of every kind the loader reads.
class Everything : public engine::Component {
  QT_COMPONENT(Everything, engine::Component)

 public:
  // A record with a handle and a list of its own. It is used both as a single field and as a list
  // element, so handles are also read at depth.
  struct Part {
    engine::Handle<engine::GameObject> ref;
    float weight = 0;
    std::vector<int> counts;
    void Reflect(engine::FieldVisitor& v) {
      QT_FIELD(ref);
      QT_FIELD(weight);
      QT_FIELD(counts);
    }
  };

  bool flag = false;
  int count = 0;
  // The seed's 200 fits in eight unsigned bits but would not fit in a signed byte.
  uint8_t small = 0;
  // The seed's 9007199254740993 is 2^53 + 1, which a double cannot hold. A reader that went
  // through double would lose the last unit.
  int64_t big = 0;
  float speed = 0, share = 0;
  std::string label;
  engine::Vector2 v2;
  engine::Vector3 v3;
  engine::Quaternion turn;
  engine::Color tint;
  engine::Bounds box;
  Mood mood = Mood::Calm;
  engine::Handle<engine::GameObject> target;
  engine::Handle<Everything> peer;
  engine::AssetRef<Blob> blob;
  Part part;
  std::vector<Part> parts;
  std::vector<std::string> words;

  // The base class fields are visited first, then these. A field left out here would not be
  // reached by the loader through this class.
  void Reflect(engine::FieldVisitor& v) override {
    Super::Reflect(v);
    QT_FIELD(flag);
    QT_FIELD(count);
    QT_FIELD(small);
    QT_FIELD(big);
    QT_FIELD(speed);
    // The one field here with a declared range, 0 to 1. The seed's 0.25 lies inside it.
    QT_FIELD_RANGE(share, 0, 1);
    QT_FIELD(label);
    QT_FIELD(v2);
    QT_FIELD(v3);
    QT_FIELD(turn);
    QT_FIELD(tint);
    QT_FIELD(box);
    QT_FIELD(mood);
    QT_FIELD(target);
    QT_FIELD(peer);
    QT_FIELD(blob);
    QT_FIELD(part);
    QT_FIELD(parts);
    QT_FIELD(words);
  }
};
QT_DEFINE_COMPONENT(Everything)

const char* SEED_OBJECT = R"({"name": "Root", "layer": 3, "active": true,
  "position": [1, 2, 0], "rotation": 90, "scale": [2, 2, 1],
  "components": [{"type": "Everything", "flag": true, "count": -5, "small": 200,
    "big": 9007199254740993, "speed": 1.5, "share": 0.25, "label": "h\u00e9", "v2": [1, 2],
    "v3": [1, 2, 3], "turn": [0, 0, 45], "tint": "#ff8000cc",
    "box": {"center": [0, 0], "size": [2, 2]}, "mood": "Busy", "target": "Child",
    "peer": "Child", "blob": "blobs/a.txt",
    "part": {"ref": null, "weight": 2, "counts": [1, 2, 3]},
    "parts": [{"weight": 1}, {"counts": []}], "words": ["a", ""]}],
  "children": [{"name": "Child", "components": [{"type": "Everything", "enabled": false,
    "mood": 2, "target": "@templates/fuzz.json"}]}]})";

// The seeds cover both file shapes: a bare object as a template has it, and a list under "objects"
// as a scene has it.
void WriteSeeds(const std::string& dir) {
  std::ofstream(dir + "/template.json") << SEED_OBJECT;
  std::ofstream(dir + "/scene.json")
      << R"({"objects": [)" << SEED_OBJECT << R"(, {"name": "Other", "transform": "Transform"}]})";
  // Each input is also written to templates/fuzz.json, so this target names the very file that is
  // being loaded and the loader meets a template that refers to itself.
  std::ofstream(dir + "/self_reference.json")
      << R"({"name": "Loop", "components": [{"type": "Everything", "target": "@templates/fuzz.json#Loop"}]})";
  // A number where a name belongs, as a start for inputs that are refused.
  std::ofstream(dir + "/bad_name.json") << R"({"objects": [{"name": 5}]})";
}

// Loads into a fresh empty scene, so any root found after a refusal must come from the refused
// file. Just AssetError is caught. Another exception leaves the function and ends the run, which
// the fuzzer reports.
void Load(void (*load)(engine::Scene&, const std::string&), const std::string& rel) {
  engine::Scene* scene = engine::SceneManager::CreateEmptyScene("fuzz");
  try {
    load(*scene, rel);
  } catch (const engine::AssetError&) {
    // A refused file leaves nothing of itself.
    if (!scene->roots().empty()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  fuzz::WriteSeedsIfAsked(WriteSeeds);
  // The component types and the blob loader are registered once, before the first input, since the
  // seeds name them by text.
  engine::ComponentRegistry::Register(&engine::Transform::StaticType());
  engine::ComponentRegistry::Register(&Everything::StaticType());
  engine::AssetDatabase::RegisterLoader(
      Blob::AssetKind, [](const std::string&, const std::string& rel, std::string&) {
        auto b = std::make_shared<Blob>();
        b->bytes = engine::AssetDatabase::ReadFile(rel, 1 << 16);
        // The cast to void keeps the shared ownership record, so the Blob is still destroyed as a
        // Blob when the last owner lets go.
        return std::static_pointer_cast<void>(b);
      });
  const std::string& dir = fuzz::Folder();
  // The result of mkdir is ignored, so a folder left from an earlier run does no harm. The folders
  // must exist before files are put into them.
  for (const char* sub : {"/scenes", "/templates", "/blobs"}) mkdir((dir + sub).c_str(), 0700);
  // The file that the seed's "blobs/a.txt" points to.
  fuzz::Put(dir + "/blobs/a.txt", "blob");
  engine::Application::SetDataPath(dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::Folder();
  std::string text = fuzz::Text(data, size);
  // The same text goes to both places, so one input is tried as a scene and as a template, and a
  // reference to templates/fuzz.json inside it leads back to itself.
  fuzz::Put(dir + "/scenes/fuzz.json", text);
  fuzz::Put(dir + "/templates/fuzz.json", text);
  Load([](engine::Scene& s, const std::string& rel) { engine::SceneLoader::LoadInto(s, rel); },
       "scenes/fuzz.json");
  // Made before the template is copied, because Instantiate is expected to place the copy in this
  // scene. The check below aborts if it lands elsewhere.
  engine::Scene* scene = engine::SceneManager::CreateEmptyScene("fuzz copies");
  try {
    engine::GameObject* root = engine::AssetDatabase::LoadTemplate("templates/fuzz.json");
    engine::GameObject* copy = engine::Instantiate(root, {1, 2, 0}, engine::Quaternion::identity());
    if (!copy || copy->scene() != scene) std::abort();
  } catch (const engine::AssetError&) {
  }
  // The file paths are the same for each input, so scenes, loaded assets and lifecycle state are
  // dropped here. Otherwise a template kept from this input could answer for the next one.
  engine::SceneManager::UnloadAll();
  engine::AssetDatabase::Clear();
  engine::Lifecycle::ResetAll();
  return 0;
}
