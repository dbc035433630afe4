/*
 * Holds one unowned pointer to the installed backend; the silent fallback is built on the first
 * Current() call.
 */
#include "engine/audio/AudioBackend.h"

#include "engine/audio/SilentAudioBackend.h"

namespace engine {

namespace {
AudioBackend* g_installed = nullptr;
}

AudioBackend& AudioBackend::Current() {
  static SilentAudioBackend silent;
  return g_installed ? *g_installed : silent;
}

void AudioBackend::Install(AudioBackend* b) {
  g_installed = b;
}

}  // namespace engine
