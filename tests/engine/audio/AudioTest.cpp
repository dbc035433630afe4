#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/PendingAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/audio/sdl/MixerAudioBackend.h"
#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "tests/support/ScopedEnv.h"

using namespace engine;

namespace {

// Gives each test an empty scene and an empty asset cache rooted in the render fixtures, so a clip
// is loaded afresh and not inherited from an earlier test.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneManager::UnloadAll();
    AssetDatabase::Clear();
    Application::SetDataPath(std::string(QT_TEST_FIXTURES) + "/render");
    scene = SceneManager::CreateEmptyScene("audio");
  }
  void TearDown() override {
    SceneManager::UnloadAll();
    AssetDatabase::Clear();
    AudioBackend::Install(nullptr);
    Application::SetDataPath("");
  }
  Scene* scene = nullptr;
};

}  // namespace

// The factor is a pitch: 2 halves the number of frames and 0.5 doubles it.
TEST_F(AudioTest, ResamplingChangesLengthAndKeepsTheWave) {
  std::vector<int16_t> mono = {0, 100, 200, 300, 400, 500, 600, 700};
  auto up = MixerAudioBackend::Resample(mono.data(), 8, 1, 2.0f);
  EXPECT_EQ(up, (std::vector<int16_t>{0, 200, 400, 600}));
  auto down = MixerAudioBackend::Resample(mono.data(), 8, 1, 0.5f);
  ASSERT_EQ(down.size(), 16u);
  // Output frame 1 falls at source position 0.5, halfway between 0 and 100. Frame 15 falls at 7.5,
  // past the last source frame, so there is nothing to blend with and 700 is repeated.
  EXPECT_EQ(down[1], 50);
  EXPECT_EQ(down[15], 700) << "the last frame holds";
  std::vector<int16_t> stereo = {0, -10, 100, -110, 200, -210, 300, -310};
  auto st = MixerAudioBackend::Resample(stereo.data(), 4, 2, 2.0f);
  // Frames, not single samples, are skipped: of the four left/right pairs, pairs 0 and 2 remain,
  // so the channels do not mix.
  EXPECT_EQ(st, (std::vector<int16_t>{0, -10, 200, -210}));
  EXPECT_TRUE(MixerAudioBackend::Resample(mono.data(), 0, 1, 1.0f).empty());
}

TEST_F(AudioTest, BadSoundFilesFailAtLoadNamingTheFile) {
  for (const char* path : {"sounds/nowhere.wav", "sounds/broken.wav", "art/halves.png"}) {
    try {
      AssetDatabase::Load<AudioClip>(path);
      // ADD_FAILURE records the error without leaving the test, so the remaining paths are still
      // tried.
      ADD_FAILURE() << path << " loaded";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  // A good file still loads after the failures.
  auto clip = AssetDatabase::Load<AudioClip>("sounds/tick.wav");
  EXPECT_NEAR(clip->length(), 0.1f, 1e-4f);
}

TEST_F(AudioTest, SourcePlaysRestartsAndLayersOneShots) {
  double nowSec = 100;
  // The backend reads the time through this lambda, so adding to nowSec is what makes sounds end.
  SilentAudioBackend silent([&nowSec] { return nowSec; });
  AudioBackend::Install(&silent);
  auto* src = scene->CreateGameObject("S")->AddComponent<AudioSource>();
  src->Play();
  EXPECT_FALSE(src->isPlaying()) << "no clip, no sound";
  src->SetClip(AssetDatabase::Load<AudioClip>("sounds/tick.wav"));
  src->SetPitch(4.0f);  // 0.1 s at pitch 4 lasts 25 ms
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  src->PlayOneShot(src->clip());
  // At 24 ms the 25 ms sound is still going; 2 ms later, at 26 ms, both the source's own sound and
  // the one-shot started with it are over.
  nowSec += 0.024;
  EXPECT_TRUE(src->isPlaying());
  nowSec += 0.002;
  EXPECT_FALSE(src->isPlaying());
  src->SetLoop(true);
  src->Play();
  // A minute is far beyond the clip's length, so only the loop can keep it playing.
  nowSec += 60;
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  src->Play();
  src->gameObject()->SetActive(false);
  EXPECT_FALSE(src->isPlaying()) << "disabling stops the source";
}

TEST_F(AudioTest, MixerPlaysWithPitchOnTheDummyDevice) {
  testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  std::string error;
  auto mixer = MixerAudioBackend::Open(error);
  ASSERT_TRUE(mixer) << error;
  AudioBackend::Install(mixer.get());
  auto clip = AssetDatabase::Load<AudioClip>("sounds/tick.wav");
  auto v1 = mixer->Play(*clip, 1.0f, 1.0f, false);
  // The same clip at another pitch must get a voice of its own, so that stopping one does not
  // depend on the other.
  auto v2 = mixer->Play(*clip, 1.0f, 1.5f, false);
  EXPECT_NE(v1, AudioBackend::NO_VOICE);
  EXPECT_NE(v2, AudioBackend::NO_VOICE);
  EXPECT_NE(v1, v2);
  EXPECT_TRUE(mixer->IsPlaying(v2));
  mixer->Stop(v2);
  EXPECT_FALSE(mixer->IsPlaying(v2));
  mixer->Stop(v2);  // twice is harmless
  EXPECT_FALSE(mixer->IsPlaying(AudioBackend::NO_VOICE));
  // The cache is emptied and the global pointer cleared before the mixer is destroyed, so neither
  // refers to it afterwards.
  AssetDatabase::Clear();
  AudioBackend::Install(nullptr);
  mixer.reset();
}

// Opening is put off to the second frame, and a failure there switches to silence with one log
// line; a third frame must not try or report again.
TEST_F(AudioTest, NoDeviceRunsSilentAndSaysSoOnce) {
  const char* was = std::getenv("SDL_AUDIODRIVER");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv has
  // changed the variable. `was` itself serves later only to tell an unset variable from an empty
  // one.
  std::string old = was ? was : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  {
    AudioModule m(true);
    m.BeginFrame(0);
    EXPECT_EQ(log.Count("[audio]"), 0u) << "the device waits until the first frame is shown";
    m.BeginFrame(1);
    EXPECT_TRUE(m.backend().silent());
    EXPECT_TRUE(AudioBackend::Current().silent());
    m.BeginFrame(2);
  }
  EXPECT_EQ(log.Count("[audio] no audio device, running silent"), 1u);
  EXPECT_TRUE(AudioBackend::Current().silent());
  if (was)
    setenv("SDL_AUDIODRIVER", old.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioTest, HeadlessRunsPlayIntoTheDummyDriverUnlessTheEnvironmentSaysOtherwise) {
  const char* was = std::getenv("SDL_AUDIODRIVER");
  std::string old = was ? was : "";
  unsetenv("SDL_AUDIODRIVER");
  LogCapture log;
  {
    AudioModule m(true, true);
    // Opens the device at once, with no frames run.
    m.OpenNow();
    // Silence could come from the fallback as well, so the cast proves that a real mixer is
    // running, on the dummy driver.
    auto* mixer = dynamic_cast<MixerAudioBackend*>(&m.backend());
    ASSERT_NE(mixer, nullptr) << "the dummy driver always opens";
    EXPECT_EQ(mixer->driverName(), "dummy");
  }
  EXPECT_EQ(log.Count("[audio] no sound device in use"), 1u);
  EXPECT_EQ(log.Count("[audio] no audio device"), 0u);
  // A driver named in the environment is never overruled, even a missing one.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    AudioModule m(true, true);
    m.OpenNow();
    EXPECT_TRUE(m.backend().silent());
  }
  // The capture spans both modules. The count was 0 after the first, so this one line belongs to
  // the second.
  EXPECT_EQ(log.Count("[audio] no audio device, running silent"), 1u);
  // The dummy driver gets small chunks of 128 samples; another driver, or a null name, gets 1024.
  EXPECT_EQ(MixerAudioBackend::ChunkSamples("dummy"), 128);
  EXPECT_EQ(MixerAudioBackend::ChunkSamples("pulseaudio"), 1024);
  EXPECT_EQ(MixerAudioBackend::ChunkSamples(nullptr), 1024);
  if (was)
    setenv("SDL_AUDIODRIVER", old.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

// Until the device opens, the stand-in keeps the volumes, the music and the sounds asked for;
// on the hand-over the device plays them, under the ids the game was given, and every later
// request goes straight through.
TEST_F(AudioTest, RequestsBeforeTheDeviceOpensAreHandedOverToIt) {
  testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  PendingAudioBackend pending(&MixerAudioBackend::CheckClip);
  AudioBackend::Install(&pending);
  auto clip = AssetDatabase::Load<AudioClip>("sounds/tick.wav");
  std::string error;
  // Loaded directly and not through the cache, which leaves `gone` as the only owner, so the reset
  // below really destroys the clip while its looped sound is still waiting. The hand-over must not
  // touch it.
  auto gone = AudioClip::Load(AssetDatabase::FullPath("sounds/tick.wav"), error);
  ASSERT_TRUE(gone) << error;
  pending.Play(*gone, 1.0f, 1.0f, true);
  gone.reset();  // its waiting sound goes with it
  pending.SetMasterVolume(0.5f);
  pending.SetMusicVolume(0.25f);
  // A missing file is reported at the request, although no device is there yet to open it.
  EXPECT_FALSE(pending.PlayMusic(AssetDatabase::FullPath("music/none.ogg"), 0, error));
  EXPECT_NE(error.find("no music file"), std::string::npos) << error;
  ASSERT_TRUE(pending.PlayMusic(AssetDatabase::FullPath("music/loop.ogg"), 0.5f, error)) << error;
  auto once = pending.Play(*clip, 1.0f, 1.0f, false);
  auto looped = pending.Play(*clip, 0.5f, 1.5f, true);
  // Three requests cover three fates: `once` simply waits, `looped` must survive the hand-over,
  // and `stopped` is cancelled while waiting and must not come back to life on the device.
  auto stopped = pending.Play(*clip, 1.0f, 1.0f, false);
  pending.Stop(stopped);
  EXPECT_TRUE(pending.IsPlaying(once));
  EXPECT_FALSE(pending.IsPlaying(stopped));
  EXPECT_TRUE(pending.MusicPlaying());
  EXPECT_FALSE(pending.silent());

  auto mixer = MixerAudioBackend::Open(error);
  ASSERT_TRUE(mixer) << error;
  pending.HandOver(*mixer);
  EXPECT_EQ(clip->nativeOwner(), mixer.get()) << "the clip is prepared on the device";
  EXPECT_TRUE(mixer->MusicPlaying());
  EXPECT_TRUE(pending.IsPlaying(looped));
  EXPECT_FALSE(pending.IsPlaying(stopped));
  pending.Stop(looped);
  EXPECT_FALSE(pending.IsPlaying(looped));
  auto later = pending.Play(*clip, 1.0f, 1.0f, true);
  EXPECT_GT(later, 0);
  EXPECT_TRUE(mixer->IsPlaying(later)) << "ids from the device are its own";
  pending.StopMusic(0);
  EXPECT_FALSE(mixer->MusicPlaying());

  // Volumes and music reach whatever backend takes over (silent here, to read them back).
  PendingAudioBackend again;
  again.SetMusicVolume(0.25f);
  ASSERT_TRUE(again.PlayMusic(AssetDatabase::FullPath("music/loop.ogg"), 0, error));
  SilentAudioBackend silent([] { return 0.0; });
  again.HandOver(silent);
  EXPECT_FLOAT_EQ(silent.musicVolume(), 0.25f);
  EXPECT_TRUE(silent.MusicPlaying());
  EXPECT_TRUE(again.silent());
  AudioBackend::Install(nullptr);
  AssetDatabase::Clear();
}

// A WAV the mixer cannot decode is refused at load before the mixer is there, with the message
// the mixer gives.
TEST_F(AudioTest, TheCheckBeforeTheDeviceRefusesWhatTheMixerRefuses) {
  testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("audio-check-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A well-formed header (it has a length) over an encoding nobody reads.
  std::string wav = "RIFF";
  // Appends the lowest byte first, as WAV requires: le(0x1234, 2) writes 0x34, then 0x12.
  auto le = [&wav](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  // The RIFF size leaves out the first 8 bytes: 36 for the headers after it plus 8 of sample data,
  // 44 in a file of 52.
  le(36 + 8, 4);
  wav += "WAVEfmt ";
  le(16, 4);
  // Format tag 0x1234, one channel, 44100 Hz, 88200 bytes per second (44100 frames of 2 bytes), 2
  // bytes per frame, 16 bits. Only the tag is out of the ordinary, so a refusal must come from the
  // encoding.
  le(0x1234, 2), le(1, 2), le(44100, 4), le(88200, 4), le(2, 2), le(16, 2);
  wav += "data";
  le(8, 4);
  wav += std::string(8, '\0');
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(dir / "odd.wav", std::ios::binary) << wav;
  const std::string path = (dir / "odd.wav").string();

  std::string before, after;
  PendingAudioBackend pending(&MixerAudioBackend::CheckClip);
  AudioBackend::Install(&pending);
  EXPECT_FALSE(AudioClip::Load(path, before));
  // A good clip passes the same check, so the refusal above is not a blanket one. The message is
  // then cleared and fetched again, to be compared with the mixer's.
  EXPECT_TRUE(AudioClip::Load(std::string(QT_TEST_FIXTURES) + "/render/sounds/tick.wav", before));
  before.clear();
  EXPECT_FALSE(AudioClip::Load(path, before));
  auto mixer = MixerAudioBackend::Open(after);
  ASSERT_TRUE(mixer) << after;
  AudioBackend::Install(mixer.get());
  EXPECT_FALSE(AudioClip::Load(path, after));
  EXPECT_EQ(before, after);
  EXPECT_NE(before.find("cannot decode sound"), std::string::npos) << before;
  // Without the check such a clip waits for the device, which refuses it at the hand-over; the
  // clip may outlive the stand-in.
  std::shared_ptr<AudioClip> kept;
  {
    PendingAudioBackend unchecked;
    AudioBackend::Install(&unchecked);
    kept = AudioClip::Load(path, before);
    ASSERT_TRUE(kept) << before;
    unchecked.HandOver(*mixer);
    EXPECT_EQ(unchecked.Play(*kept, 1.0f, 1.0f, false), AudioBackend::NO_VOICE);
    // Uninstalled inside the block, before `unchecked` goes out of scope; the clip is released
    // only after that, which tests that it can outlive the backend it was loaded under.
    AudioBackend::Install(nullptr);
  }
  kept.reset();
  AudioBackend::Install(nullptr);
  fs::remove_all(dir);
}

TEST_F(AudioTest, MasterVolumeIsAPreference) {
  // Starts from empty preferences to see the default of 1, and resets at the end so the stored
  // volume does not reach other tests.
  Prefs::ResetForTests();
  EXPECT_FLOAT_EQ(AudioSettings::masterVolume(), 1.0f);
  AudioSettings::SetMasterVolume(0.25f);
  // Stored as a whole percentage, 0.25 becoming 25. A stored 400 would read as 4.0, so the getter
  // has to limit it to 1.
  EXPECT_EQ(Prefs::GetInt("master_volume"), 25);
  Prefs::SetInt("master_volume", 400);
  EXPECT_FLOAT_EQ(AudioSettings::masterVolume(), 1.0f);
  Prefs::ResetForTests();
}
