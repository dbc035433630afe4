#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/TouchTracker.h"
#include "engine/platform/sdl/SdlSubsystem.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

/// Reads SDL's keyboard, mouse, touch and game-controller events into the frame's input
/// state. The mouse's left button is touch 0 unless real fingers are down; SDL's synthetic
/// copies (touch-from-mouse and mouse-from-touch) are dropped so nothing counts twice. A press
/// and release between two frames still shows as held for one frame.
class SdlInputSource {
 public:
  SdlInputSource();
  ~SdlInputSource();
  SdlInputSource(const SdlInputSource&) = delete;
  SdlInputSource& operator=(const SdlInputSource&) = delete;

  /// Starts SDL's game-controller support (udev, HIDAPI: a few milliseconds), which the
  /// platform does once the first frame is on the screen. Pads already plugged in arrive as
  /// the next poll's device events; a second call does nothing.
  void OpenControllers();
  /// Before the frame's events: releases deferred from the last frame take effect.
  void BeginPoll();
  void HandleEvent(const SDL_Event& e);
  /// After the frame's events.
  Input::FrameState BuildFrame();
  /// Sends Input's rumble strengths to the pads.
  void ApplyRumble();
  int connectedPads() const;
  /// Lets go of everything held (focus lost).
  void ReleaseAll();

 private:
  struct Pad {
    _SDL_GameController* controller = nullptr;
    int32_t instanceId = -1;
    float sentLeft = 0, sentRight = 0;
    uint32_t sentAtMs = 0;
  };
  Vector2 MousePixels(int x, int y) const;
  void OpenPad(int deviceIndex);
  void ClosePad(int32_t instanceId);

  std::optional<SdlSubsystem> _controllers;
  TouchTracker _touches;
  std::set<std::string> _held, _pressedThisPoll, _releaseNextPoll;
  bool _mouse[3] = {}, _mousePressedThisPoll[3] = {}, _mouseReleaseNext[3] = {};
  Vector2 _mousePos;
  bool _mouseSeen = false;
  bool _focused = true;
  Vector2 _scroll;
  std::string _text;
  Pad _pads[4];
  bool _reportedNoPad = false;
};

}  // namespace engine
