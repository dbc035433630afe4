#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Font.h"
#include "engine/ui/GUI.h"

namespace game::Development {

/// The development overlay, drawn over everything in the GUI pass and shown or hidden with its
/// toggle key (F3): a build stamp, the frame rate, two running counters, named values that
/// game code publishes (the chamber generator's "Current Chamber"), a short log, buttons that
/// run code, labels pinned to scene objects, notes and fixes, composition guides and timed
/// line and sphere markers. Game code reaches it through the static operations; one overlay
/// exists per run and survives scene loads. Its layout is written in GUI units of a screen
/// scaled down to about 540 rows, so it reads the same on every window.
class Debug : public engine::Component {
  QT_COMPONENT(Debug, engine::Component)

 public:
  enum class MessagePriority { Information = 0, Low = 1, Medium = 2, High = 3 };

  struct Message {
    float duration = 0;  ///< seconds left
    std::string message;
  };
  struct Value {
    std::string title;
    std::string message;
    /// Extra space above the line, GUI units.
    float padding = 0;
  };
  struct Button {
    std::string text;
    std::function<void()> action;
  };
  struct TimedGizmo {
    enum class Shape { sphere = 0, line = 1 };
    float lifespan = 0;      ///< seconds
    float creationTime = 0;  ///< game time
    Shape shape = Shape::sphere;
    engine::Color color;
    float radius = 0;
    engine::Vector3 start;  ///< the centre of a sphere
    engine::Vector3 end;
  };
  struct HandleLabelGroup {
    struct HandleLabel {
      struct Value {
        std::string identifyingName;
        std::string text;
      };
      engine::Handle<engine::Component> source;
      std::string typeName;
      std::vector<Value> values;
    };
    engine::Handle<engine::GameObject> labelObject;
    std::vector<HandleLabel> handleLabels;
  };

  struct OutputSettings {
    engine::AssetRef<engine::Font> genericFont;
    engine::AssetRef<engine::Font> buildFont;
    engine::Color genericTextColor = engine::Color::white();
    engine::Color buildTextColor{1, 1, 1, 0.25f};
    engine::Color handleColor = engine::Color::white();
    engine::Color buttonBackgroundColor = engine::Color::black();
    engine::Color noteTextColor = engine::Color::yellow();
    engine::Color bugTextColor = engine::Color::red();
    engine::Color lowFramerateTextColor = engine::Color::red();
    engine::Color mediumFramerateTextColor = engine::Color::yellow();
    engine::Color idealFramerateTextColor = engine::Color::white();
    engine::Color outHeaderColor = engine::Color::cyan();
    engine::Color outTypeInfoColor = engine::Color::white();
    engine::Color outTypeLowColor = engine::Color::yellow();
    engine::Color outTypeMediumColor = engine::Color::green();
    engine::Color outTypeHighColor = engine::Color::red();
    float defaultAlpha = 0.6f;
    int handleSize = 10;
    float displayHandleDistance = 30;  ///< world units
    int fontSizeAdditive = 0;
    int LogFontSize = 9, valueTextSize = 9, noteTextSize = 9, buttonTextSize = 9;
    int framerateTextSize = 11, buildTextSize = 12, dateTextSize = 9, debugCounterTextSize = 11;
    // Made at creation from the settings above.
    engine::GUIStyle noteStyle, bugsStyle, valueStyle, logStyle, ButtonStyle, framerateStyle,
        buildStyle, dateStyle, debugCounterStyle, handleStyle;
    void Reflect(engine::FieldVisitor& v);
  };

  struct CompositionSettings {
    bool showRuleOfThirds = false;
    bool showCrossPoint = false;
    bool showSafeFrames = false;
    engine::Color ruleOfThirdsColor{1, 1, 1, 0.3f};
    engine::Color crossPointColor{1, 1, 1, 0.3f};
    engine::Color actionSafeColor{0, 1, 0, 0.35f};
    engine::Color titleSafeColor{1, 0.6f, 0, 0.35f};
    void Reflect(engine::FieldVisitor& v);
  };

  static constexpr int MAX_LOGS_DISPLAYED = 8;
  /// Draw order of the overlay: over every canvas and the house ad.
  static constexpr int GUI_ORDER = 5000;

  Debug() = default;
  /// A copy keeps the settings; the run-time state starts fresh.
  Debug(const Debug& o);

  void Reflect(engine::FieldVisitor& v) override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void OnGUI() override;

  /// The overlay of this run, or null.
  static Debug* singleton() { return _singleton.Get(); }

  /// Publishes a value under a title; nothing happens while no overlay exists.
  static void ShowValue(const std::string& title, const std::string& message);
  /// Replaces the text of the value with this exact title (keeping its padding), or appends a
  /// new value.
  static void ShowValue(const std::string& title, const std::string& message, float topPadding);
  /// A line on the on-screen log, for `duration` seconds of game time (5 by default), newest
  /// first; with an object name, the name follows in parentheses.
  static void Log(const std::string& message, float duration = 5.0f);
  static void Log(const std::string& message, const std::string& objectName, float duration);
  /// A coloured line "[Type]: message" when printing is on (see Out(string)).
  static void Out(const engine::Component* source, const std::string& message,
                  MessagePriority priority);
  /// To the engine log when debug printing is on; to the on-screen log when log printing is on.
  static void Out(const std::string& message);
  /// A button with this text runs `action`; a second call with the same text replaces it.
  static void ShowButton(const std::string& text, std::function<void()> action);
  /// A label line pinned to the source's object.
  static void ShowLabel(const engine::Component* source, const std::string& identifyingName,
                        const std::string& text);
  static void ShowTimedLineGizmo(engine::Vector3 start, engine::Vector3 end, engine::Color color,
                                 float lifeSpan);
  static void ShowTimedSphereGizmo(engine::Vector3 position, float radius, engine::Color color,
                                   float lifeSpan);
  static void ReloadScene();

  static const std::vector<Value>& values() { return _values; }
  /// The text published under a title, or null.
  static const std::string* FindValue(const std::string& title);
  static void ClearValues() { _values.clear(); }
  static const std::vector<Message>& messages() { return _messages; }
  static const std::vector<Button>& buttons() { return _buttons; }
  static const std::vector<TimedGizmo>& timedGizmos() { return _timedGizmos; }
  static const std::vector<HandleLabelGroup>& handleLabelGroups() { return _handleLabelGroups; }
  /// Empties every list (tests; a fresh run).
  static void ResetLists();

  static inline bool _logOnPrint = true;
  static inline bool _debugLogPrint = false;

  /// Shown (the toggle key flips it).
  bool visible() const { return _visible; }
  void SetVisible(bool on) { _visible = on; }
  /// Only labels, the build stamp, the frame rate and the counters; messages stand still.
  void SetBuildTextOnly(bool on) { _buildTextOnly = on; }
  int frameRate() const { return _frameRate; }
  uint64_t debugCounter() const { return _debugCounter; }
  uint64_t debugCounter2() const { return _debugCounter2; }
  const OutputSettings& outputSettings() const { return _outputSettings; }
  /// The frame rate's colour for a reading.
  engine::Color FramerateColor(int fps) const;

 private:
  void ApplySettings();
  /// Screen pixels per GUI unit.
  float Scale() const;
  /// A GUI-unit rectangle in screen pixels, the style's size with it.
  void Label(engine::Rect r, const std::string& text, const engine::GUIStyle& style);
  void DrawLabels();
  void DrawGuides();
  void DrawButtons();
  void DrawValues();
  void DrawLog();
  void DrawNotes();
  void DrawGizmos();

  bool _buildTextOnly = false;
  bool _showInputOutput = true;
  bool _showLabels = true;
  std::string _buildText = "PRE-ALPHA BUILD";
  float _buildInfoVerticalOffset = 60;
  std::string buildDate;
  std::string _buildDetails;
  std::vector<std::string> _notes;
  std::vector<std::string> _fixes;
  OutputSettings _outputSettings;
  CompositionSettings _compositionSettings;
  uint64_t _debugCounter = 0;
  uint64_t _debugCounter2 = 0x8534593495347656ull;
  std::string _toggleKey = "F3";
  bool _visible = false;

  // Run-time state.
  float _actionSafeTop = 0, _actionSafeBottom = 0, _actionSafeLeft = 0, _actionSafeRight = 0;
  float _accum = 0;
  int _frames = 0;
  float _timeleft = 0;
  int _frameRate = 0;

  static inline engine::Handle<Debug> _singleton;
  static inline std::vector<Message> _messages;
  static inline std::vector<Value> _values;
  static inline std::vector<Button> _buttons;
  static inline std::vector<TimedGizmo> _timedGizmos;
  static inline std::vector<HandleLabelGroup> _handleLabelGroups;
};

}  // namespace game::Development

QT_ENUM_NAMES(game::Development::Debug::MessagePriority, "Information", "Low", "Medium", "High")
