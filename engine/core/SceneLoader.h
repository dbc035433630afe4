#pragma once

#include <string>

namespace engine {

class Component;
class GameObject;
class Scene;

/// Reads scene and template files (JSON under assets/):
///
///   {"objects": [ OBJECT, ... ]}                      a scene
///   OBJECT                                            a template (one root object)
///   OBJECT = {"name": "Player", "layer": 0, "active": true,
///             "position": [x, y, z], "rotation": zDeg or [x, y, z], "scale": [x, y, z],
///             "transform": "RectTransform",            (optional transform type and its fields)
///             "components": [{"type": "Player", "_field": value, ...}],
///             "children": [ OBJECT, ... ]}
///
/// A reference is written as a path: "Canvas/Menu/Play" from the file's roots (in a template,
/// "." is the template's root and other paths start below it), or "@templates/biped.json"
/// (optionally "@file.json#Child/Path") for a template. The field's type says whether the
/// object or one of its components is meant. Assets are paths under assets/.
/// Every error names the file, the object path and the field, and nothing is left half-made.
class SceneLoader {
 public:
  /// Builds the file's objects into `scene`, not yet active (no Awake). Throws AssetError.
  static void LoadInto(Scene& scene, const std::string& relPath);
  /// Builds a template's root object into `scene`. Throws AssetError.
  static GameObject* LoadTemplateInto(Scene& scene, const std::string& relPath);

  /// A check of authored data that needs resolved references (e.g. UI actions). Called for
  /// every component of a loaded scene or template, after references resolve and before any
  /// creation step, with the file and the object's path; it throws AssetError to refuse the file.
  using Validator = void (*)(const std::string& file, const std::string& objectPath,
                             Component& component);
  static void AddValidator(Validator validator);

  /// Files are read into a compact tree of their own; with this on they go through nlohmann's
  /// DOM first, as they once did, so that tests can compare what the two build.
  static void ReadThroughNlohmannForTests(bool on);
};

}  // namespace engine
