#pragma once

#include <string>

namespace engine {

/// The one music stream of the run: a looping piece that survives scene loads, so a scene that
/// asks for the piece already playing keeps it going without a restart. Its level is the
/// "music_volume" preference times the master volume times the duck level, and nothing while
/// muted (the house ad mutes it). The audio module applies changes once a frame.
class Music {
 public:
  /// The duck level of the pause panel: quiet enough to read as paused, loud enough to stay.
  static constexpr float PAUSE_DUCK = 0.35f;
  static constexpr float DEFAULT_FADE_SEC = 0.8f;

  /// Plays the music file at `assetPath` (relative to assets/, e.g. "music/menu.ogg"),
  /// fading in. Asking for the piece that plays already changes nothing. A missing or
  /// unreadable file is reported once in the log and leaves the music silent.
  static void Play(const std::string& assetPath, float fadeSec = DEFAULT_FADE_SEC);
  /// Fades the music out; `current()` is empty afterwards.
  static void Stop(float fadeSec = DEFAULT_FADE_SEC);
  /// The asset path of the piece asked for last (empty when stopped or after a failure).
  static const std::string& current();
  static bool playing();

  /// 0..1 on top of the volume preferences; 1 is full. Stays until set again.
  static void SetDuck(float level01);
  static float duck();
  /// Silences the music while true without stopping it, so it goes on where it was.
  static void SetMuted(bool muted);
  static bool muted();

  /// The level the stream should have now, from the preferences, the duck level and muting.
  static float EffectiveVolume();
  /// Pushes the level to the audio backend when it changed (the audio module, each frame).
  static void ApplyVolume();
  /// Forgets the piece, the duck level and muting (tests, one reset of globals).
  static void Reset();
};

}  // namespace engine
