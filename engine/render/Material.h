#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

/// Shared drawing settings: named colours (the main one is "_Color") and a texture. Renderers
/// multiply their vertex colours by "_Color". Asset kind "material": a JSON file under assets/
/// ({"color": [r, g, b, a], "texture": "art/x.png" or null}); materials made in code are shared
/// by name through Get.
class Material {
 public:
  static constexpr const char* AssetKind = "material";
  static constexpr const char* COLOR = "_Color";

  explicit Material(std::string name = "");
  /// The shared material of this name: a loaded asset path ("materials/geometry.json") or a
  /// code-made name, created white on first use.
  static std::shared_ptr<Material> Get(const std::string& name);
  /// Forgets the code-made materials (tests; loaded assets live in the AssetDatabase).
  static void ClearShared();

  const std::string& name() const { return _name; }
  void SetName(std::string n) { _name = std::move(n); }

  void SetColor(const std::string& property, Color c) { _colors[property] = c; }
  /// White when the property was never set.
  Color GetColor(const std::string& property) const;
  bool HasProperty(const std::string& property) const { return _colors.count(property) > 0; }
  Color color() const { return GetColor(COLOR); }
  void SetColor(Color c) { SetColor(COLOR, c); }

  const std::shared_ptr<Texture>& mainTexture() const { return _texture; }
  void SetMainTexture(std::shared_ptr<Texture> t) { _texture = std::move(t); }

 private:
  std::string _name;
  std::map<std::string, Color> _colors;
  std::shared_ptr<Texture> _texture;
};

}  // namespace engine
