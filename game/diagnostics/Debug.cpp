/*
 * Draws a development overlay with build text, frame rate, watched values, log lines, notes,
 * buttons, guides, object labels and timed shapes. Calls from the game fill lists by title, text
 * or object; Update ages the timed entries, measures the frame rate and works out the margins;
 * OnGUI then draws everything from one registered instance. Text is laid out in virtual rows that
 * Scale turns into pixels, while guides and shapes work in pixels directly. ApplySettings has to
 * run before drawing and after a change of font, size or colour, because the drawing code uses the
 * styles it builds.
 */
#include "game/diagnostics/Debug.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "engine/core/ColorText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace game::Development {

QT_DEFINE_COMPONENT(Debug)

namespace {

using engine::Color;
using engine::GUIStyle;
using engine::Rect;
using Anchor = engine::GUIStyle::Anchor;

/// The overlay is laid out on a screen of about this many rows, then scaled to the real one.
constexpr float GUI_ROWS = 540.0f;
constexpr uint64_t COUNTER_STEP = 0x723345654345a3ull;

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char may hold.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Fills the digits from the right, four bits at a time; 0x2F comes out as fourteen zeros and 2F,
// so the width on screen stays the same.
std::string Hex16(uint64_t v) {
  static const char* DIGITS = "0123456789ABCDEF";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = DIGITS[v & 0xF];
  return out;
}

GUIStyle Style(const engine::AssetRef<engine::Font>& font, int size, Color color, Anchor a) {
  GUIStyle s;
  s.font = font.shared();
  s.fontSize = size;
  s.textColor = color;
  s.alignment = a;
  s.shadow = true;
  return s;
}

}  // namespace

// The styles are not listed, as ApplySettings derives them from these values.
void Debug::OutputSettings::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(genericFont);
  QT_FIELD(buildFont);
  QT_FIELD(genericTextColor);
  QT_FIELD(buildTextColor);
  QT_FIELD(handleColor);
  QT_FIELD(buttonBackgroundColor);
  QT_FIELD(noteTextColor);
  QT_FIELD(bugTextColor);
  QT_FIELD(lowFramerateTextColor);
  QT_FIELD(mediumFramerateTextColor);
  QT_FIELD(idealFramerateTextColor);
  QT_FIELD(outHeaderColor);
  QT_FIELD(outTypeInfoColor);
  QT_FIELD(outTypeLowColor);
  QT_FIELD(outTypeMediumColor);
  QT_FIELD(outTypeHighColor);
  QT_FIELD(defaultAlpha);
  QT_FIELD(handleSize);
  QT_FIELD(displayHandleDistance);
  QT_FIELD(fontSizeAdditive);
  QT_FIELD(LogFontSize);
  QT_FIELD(valueTextSize);
  QT_FIELD(noteTextSize);
  QT_FIELD(buttonTextSize);
  QT_FIELD(framerateTextSize);
  QT_FIELD(buildTextSize);
  QT_FIELD(dateTextSize);
  QT_FIELD(debugCounterTextSize);
}

void Debug::CompositionSettings::Reflect(engine::FieldVisitor& v) {
  QT_FIELD(showRuleOfThirds);
  QT_FIELD(showCrossPoint);
  QT_FIELD(showSafeFrames);
  QT_FIELD(ruleOfThirdsColor);
  QT_FIELD(crossPointColor);
  QT_FIELD(actionSafeColor);
  QT_FIELD(titleSafeColor);
}

// Takes over the authored settings and visibility only; the frame counting and the hex counters of
// a copy start fresh.
Debug::Debug(const Debug& o)
    : engine::Component(o),
      _buildTextOnly(o._buildTextOnly),
      _showInputOutput(o._showInputOutput),
      _showLabels(o._showLabels),
      _buildText(o._buildText),
      _buildInfoVerticalOffset(o._buildInfoVerticalOffset),
      buildDate(o.buildDate),
      _buildDetails(o._buildDetails),
      _notes(o._notes),
      _fixes(o._fixes),
      _outputSettings(o._outputSettings),
      _compositionSettings(o._compositionSettings),
      _toggleKey(o._toggleKey),
      _visible(o._visible) {}

void Debug::Reflect(engine::FieldVisitor& v) {
  Super::Reflect(v);
  QT_FIELD(_buildTextOnly);
  QT_FIELD(_showInputOutput);
  QT_FIELD(_showLabels);
  QT_FIELD(_buildText);
  QT_FIELD(_buildInfoVerticalOffset);
  QT_FIELD(buildDate);
  QT_FIELD(_buildDetails);
  QT_FIELD(_notes);
  QT_FIELD(_fixes);
  QT_FIELD(_outputSettings);
  QT_FIELD(_compositionSettings);
  QT_FIELD(_toggleKey);
  QT_FIELD(_visible);
}

void Debug::Awake() {
  if (_singleton && _singleton.Get() != this) {
    // One overlay per run: a second one removes itself.
    engine::Object::Destroy(gameObject());
    return;
  }
  _singleton = this;
  // The overlay outlives scene loads, so one that comes with the next scene finds the singleton
  // taken and removes itself above.
  gameObject()->DontDestroyOnLoad();
  ApplySettings();
  ShowButton("Reload scene", &Debug::ReloadScene);
}

void Debug::OnDisable() {
  _timedGizmos.clear();
}

void Debug::OnDestroy() {
  // A duplicate being destroyed must leave the registered overlay in place.
  if (_singleton.Get() == this) _singleton.Reset();
}

void Debug::ApplySettings() {
  // A reference, so the alpha set below stays in the settings. It has to be set before the styles
  // are built, because each style takes its own copy of the colour.
  OutputSettings& o = _outputSettings;
  // The button background keeps its authored alpha (it is filled before the others fade).
  if (o.defaultAlpha > 0) {
    for (Color* c : {&o.noteTextColor, &o.genericTextColor, &o.lowFramerateTextColor,
                     &o.mediumFramerateTextColor, &o.idealFramerateTextColor})
      c->a = o.defaultAlpha;
  }
  // Added to all text sizes below except the handle style, which uses its size as it stands.
  const int add = o.fontSizeAdditive;
  o.noteStyle = Style(o.genericFont, o.noteTextSize + add, o.noteTextColor, Anchor::UpperLeft);
  o.bugsStyle = Style(o.genericFont, o.noteTextSize + add, o.bugTextColor, Anchor::UpperLeft);
  o.valueStyle =
      Style(o.genericFont, o.valueTextSize + add, o.genericTextColor, Anchor::UpperRight);
  o.logStyle = Style(o.genericFont, o.LogFontSize + add, o.genericTextColor, Anchor::LowerLeft);
  // Out wraps its messages in colour tags, which need rich text to take effect.
  o.logStyle.richText = true;
  o.framerateStyle =
      Style(o.genericFont, o.framerateTextSize + add, o.genericTextColor, Anchor::LowerLeft);
  o.buildStyle = Style(o.buildFont, o.buildTextSize + add, o.buildTextColor, Anchor::LowerCenter);
  o.dateStyle = Style(o.buildFont, o.dateTextSize + add, o.buildTextColor, Anchor::LowerCenter);
  o.ButtonStyle =
      Style(o.genericFont, o.buttonTextSize + add, Color::white(), Anchor::MiddleCenter);
  o.debugCounterStyle =
      Style(o.buildFont, o.debugCounterTextSize + add, o.buildTextColor, Anchor::LowerRight);
  o.handleStyle = Style(o.genericFont, o.handleSize, o.handleColor, Anchor::UpperLeft);
  // DrawLabels writes bold and size tags into its text.
  o.handleStyle.richText = true;
}

float Debug::Scale() const {
  // A screen of 1080 rows gives 2. The floor of 1 keeps text at its authored size on screens below
  // 540 rows instead of shrinking it.
  return std::max(1.0f, static_cast<float>(engine::Screen::height()) / GUI_ROWS);
}

Color Debug::FramerateColor(int fps) const {
  // From 50 up is ideal, 30 and below is low, and 31 to 49 is medium.
  if (fps >= 50) return _outputSettings.idealFramerateTextColor;
  if (fps <= 30) return _outputSettings.lowFramerateTextColor;
  return _outputSettings.mediumFramerateTextColor;
}

void Debug::Update() {
  // An empty key name switches the toggle off.
  if (!_toggleKey.empty() && engine::Input::GetKeyDown(_toggleKey)) _visible = !_visible;

  // The margins are kept in virtual units, and Label multiplies them back. On 1920 x 1080 the
  // scale is 2, so the area is 960 x 540 with left 48, right 912, top 27 and bottom 513. OnGUI
  // reads these fields, so an Update must come first.
  const float s = Scale();
  const float w = static_cast<float>(engine::Screen::width()) / s;
  const float h = static_cast<float>(engine::Screen::height()) / s;
  _actionSafeTop = 0.05f * h;
  _actionSafeBottom = 0.95f * h;
  _actionSafeLeft = 0.05f * w;
  _actionSafeRight = 0.95f * w;

  const float dt = engine::Time::deltaTime();
  _timeleft -= dt;
  // A paused game has no frame time to divide by; the reading stays as it was.
  if (dt > 0.0f) {
    // Multiplying by the time scale gives the real rate: at half speed a frame of 1/60 s has dt
    // 1/120, and 0.5 / (1/120) is 60 again.
    _accum += engine::Time::timeScale() / dt;
    ++_frames;
  }
  // The reading is an average over about 0.1 s of game time; the frame count guards the division.
  if (_timeleft <= 0.0f && _frames > 0) {
    // A hair of slack: sixty frames of 1/60 s add up to 59.9999 in floats, which is 60.
    _frameRate = std::max(0, static_cast<int>(_accum / static_cast<float>(_frames) + 1e-3f));
    _timeleft = 0.1f;
    _accum = 0.0f;
    _frames = 0;
  }

  if (!_buildTextOnly) {
    // Messages age in game time, so a paused game keeps its log on screen.
    for (Message& m : _messages) m.duration -= dt;
    std::erase_if(_messages, [](const Message& m) { return m.duration <= 0.0f; });
  }
  const float now = engine::Time::time();
  // Strictly later than the end, so a shape with a lifespan of 0 still shows while the clock reads
  // its creation time.
  std::erase_if(_timedGizmos,
                [now](const TimedGizmo& g) { return now > g.creationTime + g.lifespan; });
}

void Debug::Label(Rect r, const std::string& text, const GUIStyle& style) {
  const float s = Scale();
  engine::GUI::Label(Rect(r.x * s, r.y * s, r.width * s, r.height * s), text, style, GUI_ORDER, s);
}

void Debug::OnGUI() {
  // A duplicate overlay draws nothing, even if it is called before its removal.
  if (!_visible || _singleton.Get() != this) return;
  const OutputSettings& o = _outputSettings;
  const float s = Scale();
  const float w = static_cast<float>(engine::Screen::width()) / s;
  const float bottom = _actionSafeBottom, left = _actionSafeLeft, right = _actionSafeRight;

  // Drawn ahead of the build-text-only return, so labels depend on their own switch alone.
  if (_showLabels) DrawLabels();
  Label(Rect(w / 2 - 200, bottom - _buildInfoVerticalOffset - 12, 400, 50), Upper(_buildText),
        o.buildStyle);
  // Spaces become underscores to match the joint before the date: "alpha two" is shown as
  // ALPHA_TWO_ and then the date, which keeps its case.
  std::string details = _buildDetails;
  std::replace(details.begin(), details.end(), ' ', '_');
  Label(Rect(w / 2 - 200, bottom - _buildInfoVerticalOffset, 400, 50),
        Upper(details) + "_" + buildDate, o.dateStyle);
  // A copy, so the colour for this frame's rate does not stay in the stored style.
  GUIStyle fps = o.framerateStyle;
  fps.textColor = FramerateColor(_frameRate);
  Label(Rect(left, bottom - 50, 800, 50), "[ " + std::to_string(_frameRate) + " ]", fps);
  // Both counters advance once per drawn pass by the same step, so their difference stays fixed.
  // They are unsigned, so running over the top simply wraps.
  _debugCounter += COUNTER_STEP;
  _debugCounter2 += COUNTER_STEP;
  Label(Rect(right - 400, bottom - 50, 400, 50), Hex16(_debugCounter), o.debugCounterStyle);
  Label(Rect(right - 400, bottom - 65, 400, 50), Hex16(_debugCounter2), o.debugCounterStyle);
  if (_buildTextOnly) return;

  DrawGuides();
  DrawGizmos();
  if (!_showInputOutput) return;
  DrawButtons();
  DrawValues();
  DrawLog();
  DrawNotes();
}

void Debug::DrawButtons() {
  const OutputSettings& o = _outputSettings;
  const float s = Scale();
  // Run after the loop: an action may add or replace buttons.
  std::function<void()> clicked;
  for (size_t k = 0; k < _buttons.size(); ++k) {
    // Rows are 30 units apart and buttons 20 high, which leaves a gap of 10. Button is given
    // pixels, so the rectangle and the font size are scaled here instead of through Label.
    Rect r(_actionSafeLeft * s, (_actionSafeTop + 30.0f * static_cast<float>(k)) * s, 120 * s,
           20 * s);
    GUIStyle style = o.ButtonStyle;
    style.fontSize = std::max(1, static_cast<int>(std::lround(style.fontSize * s)));
    if (engine::GUI::Button(r, _buttons[k].text, style, o.buttonBackgroundColor, GUI_ORDER) &&
        _buttons[k].action)
      clicked = _buttons[k].action;
  }
  // `clicked` holds its own copy of the action, so clearing or growing the list from inside it
  // does not destroy the function that is running.
  if (clicked) clicked();
}

void Debug::DrawValues() {
  // Starts one row too high because each row moves down before it draws. A padding of 10 pushes
  // its own row and those after it down by 10.
  float y = _actionSafeTop - 15;
  for (const Value& v : _values) {
    y += v.padding + 15;
    Label(Rect(_actionSafeRight - 800, y, 800, 50), v.title + " " + v.message,
          _outputSettings.valueStyle);
  }
}

void Debug::DrawLog() {
  // Log puts new messages in front, so the newest is drawn lowest and older ones stack upwards 15
  // units apart. Messages past the limit are not drawn but still run out in Update.
  size_t n = std::min(_messages.size(), static_cast<size_t>(MAX_LOGS_DISPLAYED));
  for (size_t k = 0; k < n; ++k) {
    // An empty message is drawn as dots so that its row can still be seen.
    const std::string& text = _messages[k].message;
    Label(Rect(_actionSafeLeft, _actionSafeBottom - 80 - 15.0f * static_cast<float>(k), 800, 50),
          text.empty() ? "..." : text, _outputSettings.logStyle);
  }
}

void Debug::DrawNotes() {
  const OutputSettings& o = _outputSettings;
  // Shared by both blocks through the lambda, which is how the notes end up below the fixes.
  float y = _actionSafeTop - 15;
  auto line = [&](const std::string& text, const GUIStyle& style) {
    Label(Rect(_actionSafeLeft, y, 800, 50), text, style);
  };
  if (!_fixes.empty()) {
    y += 15;
    line("FIXES:", o.bugsStyle);
    for (const std::string& f : _fixes)
      if (!f.empty()) {
        y += 15;
        line(f, o.bugsStyle);
      }
  }
  if (!_notes.empty()) {
    // After fixes, 30 leaves one blank row; without them the heading takes the top row. Empty
    // entries in either list use no row.
    y += _fixes.empty() ? 15 : 30;
    line("NOTES:", o.noteStyle);
    for (const std::string& n : _notes)
      if (!n.empty()) {
        y += 15;
        line(n, o.noteStyle);
      }
  }
}

void Debug::DrawGuides() {
  const CompositionSettings& c = _compositionSettings;
  // Guides are fractions of the real screen with lines one pixel thick, so Scale plays no part
  // here.
  const float W = static_cast<float>(engine::Screen::width());
  const float H = static_cast<float>(engine::Screen::height());
  auto h = [&](float y, float x0, float len, Color col) {
    engine::GUI::FillRect(Rect(x0, y, len, 1), col, GUI_ORDER);
  };
  auto v = [&](float x, float y0, float len, Color col) {
    engine::GUI::FillRect(Rect(x, y0, 1, len), col, GUI_ORDER);
  };
  if (c.showSafeFrames) {
    // The action frame runs from 5% to 95% of the screen, x 96 to 1824 on a width of 1920; the
    // title frame below runs from 10% to 90%.
    v(0.05f * W, 0.05f * H, 0.9f * H, c.actionSafeColor);
    v(0.95f * W, 0.05f * H, 0.9f * H, c.actionSafeColor);
    h(0.05f * H, 0.05f * W, 0.9f * W, c.actionSafeColor);
    h(0.95f * H, 0.05f * W, 0.9f * W, c.actionSafeColor);
    v(0.1f * W, 0.1f * H, 0.8f * H, c.titleSafeColor);
    v(0.9f * W, 0.1f * H, 0.8f * H, c.titleSafeColor);
    h(0.1f * H, 0.1f * W, 0.8f * W, c.titleSafeColor);
    h(0.9f * H, 0.1f * W, 0.8f * W, c.titleSafeColor);
  }
  if (c.showRuleOfThirds) {
    // Whole-number thirds keep the lines on pixel edges: a width of 1000 gives 333 and 666.
    const int iw = engine::Screen::width(), ih = engine::Screen::height();
    for (int i = 1; i <= 2; ++i) {
      h(static_cast<float>(i * (ih / 3)), 0, W, c.ruleOfThirdsColor);
      v(static_cast<float>(i * (iw / 3)), 0, H, c.ruleOfThirdsColor);
    }
  }
  if (c.showCrossPoint) {
    h(H / 2, 0, W, c.crossPointColor);
    v(W / 2, 0, H, c.crossPointColor);
  }
}

void Debug::DrawLabels() {
  engine::Camera* cam = engine::Camera::main();
  const float s = Scale();
  const float H = static_cast<float>(engine::Screen::height());
  // Groups whose object is gone are dropped first, so the list does not grow with destroyed
  // objects.
  std::erase_if(_handleLabelGroups, [](const HandleLabelGroup& g) { return !g.labelObject; });
  for (const HandleLabelGroup& g : _handleLabelGroups) {
    engine::GameObject* go = g.labelObject.Get();
    if (!go || !go->activeInHierarchy() || !cam) continue;
    engine::Vector3 at = go->transform()->position();
    // Measured in all three axes, so the camera's own distance from the play plane counts towards
    // the limit.
    if ((at - cam->transform()->position()).Magnitude() > _outputSettings.displayHandleDistance)
      continue;
    std::string text = "<b>" + go->name() + "</b>";
    for (const auto& label : g.handleLabels) {
      // The component is gone although its object lives on: its values are left out of the text.
      if (!label.source) continue;
      text += "\n \n<b>" + label.typeName + "</b>";
      for (const auto& value : label.values)
        text += "\n<size=9> -  " + value.identifyingName + " : " + value.text + "</size>";
    }
    engine::Vector3 screen = cam->WorldToScreenPoint(at);
    // A negative depth means the object is behind the camera, where its projected position has no
    // meaning.
    if (screen.z < 0) continue;
    // Screen points count up from the bottom and the GUI down from the top: at a height of 1080, y
    // 1000 becomes 80.
    engine::GUI::Label(Rect(screen.x, H - screen.y, 1000 * s, 1000 * s), text,
                       _outputSettings.handleStyle, GUI_ORDER, s);
  }
}

void Debug::DrawGizmos() {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  const float H = static_cast<float>(engine::Screen::height());
  auto gui = [&](engine::Vector3 world) {
    engine::Vector3 p = cam->WorldToScreenPoint(world);
    return engine::Vector2{p.x, H - p.y};
  };
  for (const TimedGizmo& g : _timedGizmos) {
    if (g.shape == TimedGizmo::Shape::line) {
      engine::GUI::Line(gui(g.start), gui(g.end), 2.0f, g.color, GUI_ORDER);
      continue;
    }
    // A wire circle in the play plane around the centre.
    const int segments = 32;
    // Begins at angle 0. The loop includes the last segment, whose end at a full turn meets this
    // point and closes the circle; each step is 11.25 degrees.
    engine::Vector2 prev = gui(g.start + engine::Vector3{g.radius, 0, 0});
    for (int i = 1; i <= segments; ++i) {
      float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / segments;
      engine::Vector2 next =
          gui(g.start + engine::Vector3{g.radius * std::cos(a), g.radius * std::sin(a), 0});
      engine::GUI::Line(prev, next, 2.0f, g.color, GUI_ORDER);
      prev = next;
    }
  }
}

// Does nothing without an overlay, unlike the form with padding, which stores the value in any
// case.
void Debug::ShowValue(const std::string& title, const std::string& message) {
  if (!_singleton) return;
  ShowValue(title, message, 0.0f);
}

// The title is the key: showing it again changes the message only, while the row's place and its
// first padding stay.
void Debug::ShowValue(const std::string& title, const std::string& message, float topPadding) {
  for (Value& v : _values)
    if (v.title == title) {
      v.message = message;
      return;
    }
  _values.push_back({title, message, topPadding});
}

// The pointer leads into the list itself, so use it at once and do not keep it across later
// changes.
const std::string* Debug::FindValue(const std::string& title) {
  for (const Value& v : _values)
    if (v.title == title) return &v.message;
  return nullptr;
}

void Debug::Log(const std::string& message, float duration) {
  Log(message, "", duration);
}

void Debug::Log(const std::string& message, const std::string& objectName, float duration) {
  std::string text = objectName.empty() ? message : message + " (" + objectName + ")";
  // Inserted in front because DrawLog counts from the newest.
  _messages.insert(_messages.begin(), {duration, text});
}

void Debug::Out(const engine::Component* source, const std::string& message,
                MessagePriority priority) {
  // Skips building the text when neither output is switched on.
  if (!_debugLogPrint && !_logOnPrint) return;
  // Stands in for the overlay's colours when there is none, so output works before Awake as well.
  static const OutputSettings defaults;
  const OutputSettings& o = _singleton ? _singleton->_outputSettings : defaults;
  // The info colour holds for any priority not matched below.
  Color kind = o.outTypeInfoColor;
  if (priority == MessagePriority::Low) kind = o.outTypeLowColor;
  if (priority == MessagePriority::Medium) kind = o.outTypeMediumColor;
  if (priority == MessagePriority::High) kind = o.outTypeHighColor;
  std::string type = source ? source->GetType().name : "";
  Out("<color='#" + engine::ColorText::Argb(o.outHeaderColor) + "'>[" + type +
      "]: </color><color='#" + engine::ColorText::Argb(kind) + "'>" + message + "</color>");
}

void Debug::Out(const std::string& message) {
  if (_debugLogPrint) engine::Log::Write(message);
  if (_logOnPrint) Log(message);
}

// The text is the key: using it again swaps the action and adds no second button, so Awake can run
// again without doubling its own.
void Debug::ShowButton(const std::string& text, std::function<void()> action) {
  for (Button& b : _buttons)
    if (b.text == text) {
      b.action = std::move(action);
      return;
    }
  _buttons.push_back({text, std::move(action)});
}

// Looks up the object's group, then the component's entry in it, then the named value, and creates
// whatever is missing. A known name only has its text replaced, so a call in each frame keeps one
// line current. While labels are off nothing is stored.
void Debug::ShowLabel(const engine::Component* source, const std::string& identifyingName,
                      const std::string& text) {
  Debug* overlay = _singleton.Get();
  if (!overlay || !overlay->_showLabels || !source || !source->gameObject()) return;
  engine::GameObject* go = source->gameObject();
  HandleLabelGroup* group = nullptr;
  for (HandleLabelGroup& g : _handleLabelGroups)
    if (g.labelObject.Get() == go) group = &g;
  if (!group) {
    _handleLabelGroups.push_back({engine::Handle<engine::GameObject>(go), {}});
    // Fetched after the push, since growing the list may move its entries.
    group = &_handleLabelGroups.back();
  }
  HandleLabelGroup::HandleLabel* label = nullptr;
  for (auto& l : group->handleLabels)
    if (l.source.Get() == source) label = &l;
  if (!label) {
    // The handle type wants a non-const component; it is used here only to compare identity and to
    // tell whether the component still exists.
    group->handleLabels.push_back(
        {engine::Handle<engine::Component>(const_cast<engine::Component*>(source)),
         source->GetType().name,
         {}});
    label = &group->handleLabels.back();
  }
  for (auto& v : label->values)
    if (v.identifyingName == identifyingName) {
      v.text = text;
      return;
    }
  label->values.push_back({identifyingName, text});
}

void Debug::ShowTimedLineGizmo(engine::Vector3 start, engine::Vector3 end, Color color,
                               float lifeSpan) {
  _timedGizmos.push_back(
      {lifeSpan, engine::Time::time(), TimedGizmo::Shape::line, color, 0.0f, start, end});
}

// Only the centre is stored, in the start point; DrawGizmos does not read the end for this shape.
void Debug::ShowTimedSphereGizmo(engine::Vector3 position, float radius, Color color,
                                 float lifeSpan) {
  _timedGizmos.push_back(
      {lifeSpan, engine::Time::time(), TimedGizmo::Shape::sphere, color, radius, position, {}});
}

void Debug::ReloadScene() {
  // Without an active scene the button does nothing.
  if (engine::Scene* s = engine::SceneManager::GetActiveScene())
    engine::SceneManager::LoadScene(s->name());
}

// This also drops the reload button that Awake added, which stays away until it is shown again.
void Debug::ResetLists() {
  _messages.clear();
  _values.clear();
  _buttons.clear();
  _timedGizmos.clear();
  _handleLabelGroups.clear();
}

}  // namespace game::Development
