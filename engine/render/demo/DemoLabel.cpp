/*
 * Measures a line of text, with a smoothed frame rate added if asked, and queues a dark band and
 * the text in the current draw list.
 */
#include "engine/render/demo/DemoLabel.h"

#include <cstdio>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/render/DrawList.h"

namespace engine {

QT_DEFINE_COMPONENT(DemoLabel)

void DemoLabel::Reflect(FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_font);
  QT_FIELD(_text);
  QT_FIELD(_pixelSize);
  QT_FIELD(_bold);
  QT_FIELD(_anchor);
  QT_FIELD(_color);
  QT_FIELD(_showFrameRate);
}

void DemoLabel::OnGUI() {
  if (!_font) return;
  std::string text = _text;
  if (_showFrameRate) {
    // Each call closes a twentieth of the gap: from 1/60 s, a single 0.1 s frame gives about
    // 0.0208 s, shown as 48 fps rather than 10.
    _smoothedDt += (Time::unscaledDeltaTime() - _smoothedDt) * 0.05f;
    char buf[32];
    std::snprintf(buf, sizeof buf, "  %.0f fps", _smoothedDt > 0 ? 1.0f / _smoothedDt : 0.0f);
    text += buf;
  }
  int size = static_cast<int>(_pixelSize * Screen::dpiScale());
  Vector2 at{_anchor.x * Screen::width(), _anchor.y * Screen::height()};
  // The box hangs down from `at`: with at.y 100 and height 20, the band spans 76 to 104.
  Vector2 box = _font->Measure(text, size, _bold);
  // A dark band behind the text keeps it readable over any background.
  DrawList::Current().AddQuad(Rect(at.x - 6, at.y - box.y - 4, box.x + 12, box.y + 8),
                              Color(0, 0, 0, 0.45f), nullptr, 0);
  DrawList::Current().AddText(_font.get(), size, _bold, text, at, _color, 1);
}

}  // namespace engine
