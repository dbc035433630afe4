#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/render/Font.h"

namespace engine {

/// Engine demo scene (scenes/engine_demo.json) only: a line of text on the screen, placed by its
/// top-left corner in fractions of the screen (0,0 bottom-left), with the frame rate appended when
/// asked.
class DemoLabel : public Component {
  QT_COMPONENT(DemoLabel, Component)

 public:
  void Reflect(FieldVisitor& v) override;
  void OnGUI() override;

 private:
  AssetRef<Font> _font;
  std::string _text;
  int64_t _pixelSize = 24;
  bool _bold = false;
  Vector2 _anchor{0.02f, 0.97f};
  Color _color = Color::white();
  bool _showFrameRate = false;
  float _smoothedDt = 1.0f / 60.0f;
};

}  // namespace engine
