#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class CameraClearFlags { SolidColor = 0, Depth = 1, Nothing = 2 };

/// An orthographic 2D camera looking down +z from its transform, turned by the transform's
/// roll. Screen space is the drawable in pixels with the origin at the BOTTOM-left, y up.
class Camera : public Component {
  QT_COMPONENT(Camera, Component)

 public:
  Camera() = default;
  Camera(const Camera& o);
  ~Camera() override;
  void Reflect(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  bool orthographic() const { return _orthographic; }
  void SetOrthographic(bool o) { _orthographic = o; }
  /// Half the view's height in world units.
  float orthographicSize() const { return _orthographicSize; }
  void SetOrthographicSize(float s) { _orthographicSize = s; }
  Color backgroundColor() const { return _backgroundColor; }
  void SetBackgroundColor(Color c) { _backgroundColor = c; }
  /// Cameras draw in increasing depth; later ones draw over earlier ones.
  float depth() const { return _depth; }
  void SetDepth(float d) { _depth = d; }
  CameraClearFlags clearFlags() const { return _clearFlags; }
  void SetClearFlags(CameraClearFlags f) { _clearFlags = f; }
  /// Bit i set: objects on layer i are drawn and count as seen.
  int cullingMask() const { return static_cast<int>(_cullingMask); }
  void SetCullingMask(int m) { _cullingMask = m; }

  int pixelWidth() const;
  int pixelHeight() const;
  /// Width over height of the drawable.
  float aspect() const;

  /// Screen pixels (z = distance along the view in world units) to the world.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  /// World to screen pixels; z is the distance in front of the camera.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  /// The world-space box the view covers (the rotated view's axis-aligned bounds).
  Bounds ViewBounds() const;
  /// The view rectangle's corners in world space: bottom-left, bottom-right, top-right,
  /// top-left of the screen.
  void ViewCorners(Vector2 out[4]) const;

  /// The main camera: the enabled camera named "Main Camera" or "MainCamera", else the
  /// enabled camera with the lowest depth (the first made on a tie); null when none.
  static Camera* main();
  /// Enabled cameras in drawing order (depth, then creation). The list is kept: it holds
  /// until the next call.
  static const std::vector<Camera*>& allCameras();

 private:
  bool _orthographic = true;
  float _orthographicSize = 5.0f;
  Color _backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  float _depth = -1.0f;
  CameraClearFlags _clearFlags = CameraClearFlags::SolidColor;
  int64_t _cullingMask = -1;
  uint64_t _serial = 0;
  bool _registered = false;
  /// ViewBounds as last computed, and what it was computed from.
  struct ViewKey {
    uint64_t pose = 0;
    int width = 0, height = 0;
    float size = 0;
    bool operator==(const ViewKey&) const = default;
  };
  mutable ViewKey _viewKey;
  mutable Bounds _view;
  mutable bool _viewKept = false;
};

}  // namespace engine

QT_ENUM_NAMES(engine::CameraClearFlags, "SolidColor", "Depth", "Nothing")
