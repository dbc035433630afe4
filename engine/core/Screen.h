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
  /// Asks the window to go fullscreen or back; the platform applies it at the start of the
  /// next frame (a run without a window keeps its size).
  static void RequestFullScreen(bool on) { _fullScreenRequest = on ? 1 : 0; }
  /// The pending request (1 on, 0 off, -1 none); reading it clears it.
  static int TakeFullScreenRequest() {
    int r = _fullScreenRequest;
    _fullScreenRequest = -1;
    return r;
  }

 private:
  static inline int _width = 1280, _height = 720;
  static inline float _dpiScale = 1.0f;
  static inline bool _fullScreen = false;
  static inline int _fullScreenRequest = -1;
};

}  // namespace engine
