#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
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

TEST_F(AudioTest, ResamplingChangesLengthAndKeepsTheWave) {
  std::vector<int16_t> mono = {0, 100, 200, 300, 400, 500, 600, 700};
  auto up = MixerAudioBackend::Resample(mono.data(), 8, 1, 2.0f);
  EXPECT_EQ(up, (std::vector<int16_t>{0, 200, 400, 600}));
  auto down = MixerAudioBackend::Resample(mono.data(), 8, 1, 0.5f);
  ASSERT_EQ(down.size(), 16u);
  EXPECT_EQ(down[1], 50);
  EXPECT_EQ(down[15], 700) << "the last frame holds";
  std::vector<int16_t> stereo = {0, -10, 100, -110, 200, -210, 300, -310};
  auto st = MixerAudioBackend::Resample(stereo.data(), 4, 2, 2.0f);
  EXPECT_EQ(st, (std::vector<int16_t>{0, -10, 200, -210}));
  EXPECT_TRUE(MixerAudioBackend::Resample(mono.data(), 0, 1, 1.0f).empty());
}

TEST_F(AudioTest, BadSoundFilesFailAtLoadNamingTheFile) {
  for (const char* path : {"sounds/nowhere.wav", "sounds/broken.wav", "art/halves.png"}) {
    try {
      AssetDatabase::Load<AudioClip>(path);
      ADD_FAILURE() << path << " loaded";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  auto clip = AssetDatabase::Load<AudioClip>("sounds/tick.wav");
  EXPECT_NEAR(clip->length(), 0.1f, 1e-4f);
}

TEST_F(AudioTest, SourcePlaysRestartsAndLayersOneShots) {
  double nowSec = 100;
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
  nowSec += 0.024;
  EXPECT_TRUE(src->isPlaying());
  nowSec += 0.002;
  EXPECT_FALSE(src->isPlaying());
  src->SetLoop(true);
  src->Play();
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
  auto v2 = mixer->Play(*clip, 1.0f, 1.5f, false);
  EXPECT_NE(v1, AudioBackend::NO_VOICE);
  EXPECT_NE(v2, AudioBackend::NO_VOICE);
  EXPECT_NE(v1, v2);
  EXPECT_TRUE(mixer->IsPlaying(v2));
  mixer->Stop(v2);
  EXPECT_FALSE(mixer->IsPlaying(v2));
  mixer->Stop(v2);  // twice is harmless
  EXPECT_FALSE(mixer->IsPlaying(AudioBackend::NO_VOICE));
  AssetDatabase::Clear();
  AudioBackend::Install(nullptr);
  mixer.reset();
}

TEST_F(AudioTest, NoDeviceRunsSilentAndSaysSoOnce) {
  const char* was = std::getenv("SDL_AUDIODRIVER");
  std::string old = was ? was : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  {
    AudioModule m(true);
    EXPECT_TRUE(m.backend().silent());
    EXPECT_EQ(&AudioBackend::Current(), &m.backend());
    m.BeginFrame(0);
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
    EXPECT_TRUE(m.backend().silent());
  }
  EXPECT_EQ(log.Count("[audio] no audio device, running silent"), 1u);
  EXPECT_EQ(MixerAudioBackend::ChunkSamples("dummy"), 128);
  EXPECT_EQ(MixerAudioBackend::ChunkSamples("pulseaudio"), 1024);
  EXPECT_EQ(MixerAudioBackend::ChunkSamples(nullptr), 1024);
  if (was)
    setenv("SDL_AUDIODRIVER", old.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioTest, MasterVolumeIsAPreference) {
  Prefs::ResetForTests();
  EXPECT_FLOAT_EQ(AudioSettings::masterVolume(), 1.0f);
  AudioSettings::SetMasterVolume(0.25f);
  EXPECT_EQ(Prefs::GetInt("master_volume"), 25);
  Prefs::SetInt("master_volume", 400);
  EXPECT_FLOAT_EQ(AudioSettings::masterVolume(), 1.0f);
  Prefs::ResetForTests();
}
