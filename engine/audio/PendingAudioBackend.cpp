/*
 * Records audio requests until a real backend arrives, replays them in HandOver and then forwards
 * to it. A clip prepared meanwhile carries a PendingClip marker as its native data; destroying the
 * marker, by the clip's end or by a new native, calls Forget, which drops the clip and its waiting
 * sounds. Preparing a clip can therefore change the lists kept here, so HandOver walks copies of
 * them.
 */
#include "engine/audio/PendingAudioBackend.h"

#include <filesystem>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

/// Marks a clip prepared while waiting; a clip that goes away before the hand-over takes its
/// waiting sounds with it.
struct PendingAudioBackend::PendingClip : AudioClip::Native {
  // Null once the backend is going away, so the marker no longer calls back.
  PendingAudioBackend* owner;
  const AudioClip* clip;
  PendingClip(PendingAudioBackend* o, const AudioClip* c) : owner(o), clip(c) {}
  ~PendingClip() override {
    if (owner) owner->Forget(clip);
  }
};

PendingAudioBackend::PendingAudioBackend(ClipCheck check) : _check(std::move(check)) {}

PendingAudioBackend::~PendingAudioBackend() {
  std::set<const AudioClip*> clips;
  clips.swap(_clips);
  for (const AudioClip* c : clips) {
    if (c->nativeOwner() != this) continue;
    // Cut first, as SetNative destroys the marker, which would otherwise call Forget on an object
    // being destroyed.
    static_cast<PendingClip*>(c->native())->owner = nullptr;
    c->SetNative(nullptr, nullptr);
  }
}

void PendingAudioBackend::Forget(const AudioClip* clip) {
  _clips.erase(clip);
  for (auto it = _waiting.begin(); it != _waiting.end();)
    it = it->second.clip == clip ? _waiting.erase(it) : std::next(it);
}

void PendingAudioBackend::HandOver(AudioBackend& real) {
  if (_real) return;
  _real = &real;
  // Volumes go first so that the music and sounds begin at the right level; one that was not set
  // leaves the real backend's own.
  if (_hasMaster) real.SetMasterVolume(_master);
  if (_hasMusicVolume) real.SetMusicVolume(_musicVolume);
  std::string error;
  if (!_music.empty() && !real.PlayMusic(_music, _musicFade, error))
    Log::Warning("audio", "music not played: " + error);
  // The sounds started meanwhile start now, a frame late at most.
  std::map<Voice, Started> waiting;
  // real.Play may replace a clip's marker, whose Forget erases from _waiting; the swap keeps the
  // entries being walked out of its reach.
  waiting.swap(_waiting);
  for (const auto& [id, s] : waiting) {
    Voice v = real.Play(*s.clip, s.volume, s.pitch, s.loop);
    // A sound that fails here gets no entry, so Real answers NO_VOICE for its id.
    if (v != NO_VOICE) _became[id] = v;
  }
  // Each clip's own copy is made now; preparing replaces the marker, which forgets the clip.
  // One the device cannot decode keeps its marker (and its place in the list, so that the
  // marker is let go of when this goes).
  std::vector<const AudioClip*> clips(_clips.begin(), _clips.end());
  for (const AudioClip* c : clips) {
    if (c->nativeOwner() != this) continue;  // already prepared by a sound above
    if (!real.Prepare(*c, error)) Log::Warning("audio", c->name() + ": " + error);
  }
}

bool PendingAudioBackend::Prepare(const AudioClip& clip, std::string& error) {
  if (_real) return _real->Prepare(clip, error);
  if (clip.nativeOwner() == this && clip.native()) return true;
  if (_check && !_check(clip, error)) return false;
  clip.SetNative(std::make_unique<PendingClip>(this, &clip), this);
  _clips.insert(&clip);
  return true;
}

AudioBackend::Voice PendingAudioBackend::Play(const AudioClip& clip, float volume, float pitch,
                                              bool loop) {
  if (_real) return _real->Play(clip, volume, pitch, loop);
  std::string error;
  if (!Prepare(clip, error)) return NO_VOICE;
  // Own ids run -1, -2, -3, and Real passes ids from 0 up through unchanged, so the sign tells the
  // two apart.
  Voice v = _nextVoice--;
  _waiting[v] = {&clip, volume, pitch, loop};
  return v;
}

AudioBackend::Voice PendingAudioBackend::Real(Voice v) const {
  if (v >= 0) return v;
  auto it = _became.find(v);
  return it == _became.end() ? NO_VOICE : it->second;
}

void PendingAudioBackend::Stop(Voice v) {
  if (!_real) {
    // Erasing is enough: the sound has not started, and HandOver will not see it.
    _waiting.erase(v);
    return;
  }
  _real->Stop(Real(v));
}

bool PendingAudioBackend::IsPlaying(Voice v) const {
  if (!_real) return _waiting.count(v) > 0;
  Voice r = Real(v);
  return r != NO_VOICE && _real->IsPlaying(r);
}

void PendingAudioBackend::SetVoiceVolume(Voice v, float volume) {
  if (!_real) {
    // Changes the recorded start volume, which HandOver passes to Play.
    if (auto it = _waiting.find(v); it != _waiting.end()) it->second.volume = volume;
    return;
  }
  _real->SetVoiceVolume(Real(v), volume);
}

void PendingAudioBackend::SetMasterVolume(float volume) {
  if (_real) return _real->SetMasterVolume(volume);
  _master = volume;
  _hasMaster = true;
}

bool PendingAudioBackend::PlayMusic(const std::string& fullPath, float fadeSec,
                                    std::string& error) {
  if (_real) return _real->PlayMusic(fullPath, fadeSec, error);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fullPath, ec)) {
    error = "no music file " + fullPath;
    // A failed request also drops the piece recorded before, so HandOver starts none.
    _music.clear();
    return false;
  }
  _music = fullPath;
  _musicFade = fadeSec;
  return true;
}

void PendingAudioBackend::StopMusic(float fadeSec) {
  if (_real) return _real->StopMusic(fadeSec);
  _music.clear();
}

bool PendingAudioBackend::MusicPlaying() const {
  if (_real) return _real->MusicPlaying();
  return !_music.empty();
}

void PendingAudioBackend::SetMusicVolume(float volume) {
  if (_real) return _real->SetMusicVolume(volume);
  _musicVolume = volume;
  _hasMusicVolume = true;
}

}  // namespace engine
