#pragma once

namespace engine {

/// Size of the drawing surface in pixels (the window's drawable size, or the offscreen target).
/// Set by the window/offscreen backend; 1280x720 until one exists.
class Screen {
 public:
  static int width() { return _width; }
  static int height() { return _height; }
  /// Drawable pixels per window point (2 on a high-DPI screen).
  static float dpiScale() { return _dpiScale; }
  static bool fullScreen() { return _fullScreen; }
  static void Set(int w, int h, float dpiScale = 1.0f) {
    _width = w;
    _height = h;
    _dpiScale = dpiScale;
  }
  static void SetFullScreenFlag(bool f) { _fullScreen = f; }

 private:
  static inline int _width = 1280, _height = 720;
  static inline float _dpiScale = 1.0f;
  static inline bool _fullScreen = false;
};

}  // namespace engine
