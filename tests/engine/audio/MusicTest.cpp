/*
 * Tests the static music player against two backends: a silent one that keeps the level it is
 * handed, and a mixer opened on SDL's dummy driver. The fixture installs the silent backend first,
 * and the last test swaps in the mixer for itself. Player, preferences, backend and data path are
 * shared by the whole process, so SetUp and TearDown both put them into a known state.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSettings.h"
#include "engine/audio/Music.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/audio/sdl/MixerAudioBackend.h"
#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "tests/support/ScopedEnv.h"

using namespace engine;

namespace {

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::ResetForTests();
    Music::Reset();
    // The backend is handed over as a raw pointer to a fixture member, so TearDown has to take it
    // out before the fixture is destroyed.
    AudioBackend::Install(&silent);
    Application::SetDataPath(std::string(QT_TEST_FIXTURES) + "/render");
  }
  void TearDown() override {
    // The player is reset while its backend is still installed; only then is the backend removed.
    Music::Reset();
    AudioBackend::Install(nullptr);
    Prefs::ResetForTests();
    Application::SetDataPath("");
  }
  SilentAudioBackend silent;
};

}  // namespace

TEST_F(MusicTest, PlaysOnePieceAndKeepsItWhenAskedAgain) {
  Music::Play("music/loop.ogg");
  EXPECT_TRUE(Music::playing());
  EXPECT_EQ(Music::current(), "music/loop.ogg");
  Music::Play("music/loop.ogg");
  EXPECT_TRUE(Music::playing());
  // With 0 the stop shows at once, so the next two lines can check it without running time
  // forward.
  Music::Stop(0);
  EXPECT_FALSE(Music::playing());
  EXPECT_EQ(Music::current(), "");
}

TEST_F(MusicTest, AMissingPieceIsReportedOnceAndLeavesSilence) {
  LogCapture log;
  Music::Play("music/loop.ogg");
  Music::Play("music/nowhere.ogg");
  Music::Play("music/nowhere.ogg");
  EXPECT_FALSE(Music::playing()) << "the old piece does not go on as if it were the new one";
  EXPECT_EQ(Music::current(), "");
  EXPECT_EQ(log.Count("[audio] music \"music/nowhere.ogg\" not played"), 1u);
}

TEST_F(MusicTest, LevelFollowsPreferencesDuckAndMute) {
  // The expected level is master / 100 * music * duck, or 0 when muted, with the music preference
  // clamped to 0..1. Master 50, music 0.5 and duck 0.5 give 0.5 * 0.5 * 0.5 = 0.125; music 7
  // counts as 1 and -2 as 0.
  struct Case {
    int master;
    float music;
    float duck;
    bool muted;
    float expected;
  } cases[] = {
      {100, 1.0f, 1.0f, false, 1.0f},  {50, 1.0f, 1.0f, false, 0.5f},
      {100, 0.4f, 1.0f, false, 0.4f},  {100, 1.0f, Music::PAUSE_DUCK, false, Music::PAUSE_DUCK},
      {50, 0.5f, 0.5f, false, 0.125f}, {100, 1.0f, 1.0f, true, 0.0f},
      {100, 7.0f, 1.0f, false, 1.0f},  {100, -2.0f, 1.0f, false, 0.0f},
  };
  for (const Case& c : cases) {
    Prefs::SetInt(AudioSettings::MASTER_VOLUME_KEY, c.master);
    Prefs::SetFloat(AudioSettings::MUSIC_VOLUME_KEY, c.music);
    Music::SetDuck(c.duck);
    Music::SetMuted(c.muted);
    Music::ApplyVolume();
    EXPECT_FLOAT_EQ(Music::EffectiveVolume(), c.expected) << c.master << " " << c.music;
    EXPECT_FLOAT_EQ(silent.musicVolume(), c.expected) << "the backend gets the same level";
  }
  // Master is still 100 from the last row, so only the music preference has to be put back.
  Prefs::SetFloat(AudioSettings::MUSIC_VOLUME_KEY, 1.0f);
  Music::SetMuted(false);
  Music::SetDuck(1);
  EXPECT_FLOAT_EQ(Music::EffectiveVolume(), 1.0f) << "unmuting and unducking restore it";
}

TEST_F(MusicTest, VolumePreferencesDefaultToFullAndReadWholeNumbers) {
  EXPECT_FLOAT_EQ(AudioSettings::musicVolume(), 1.0f);
  EXPECT_FLOAT_EQ(AudioSettings::effectsVolume(), 1.0f);
  AudioSettings::SetMusicVolume(0.3f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("music_volume"), 0.3f);
  AudioSettings::SetEffectsVolume(2.0f);
  EXPECT_FLOAT_EQ(AudioSettings::effectsVolume(), 1.0f);
  // Stored as an integer under a key otherwise written as a float. A read that ignored integers
  // would fall back to the default of 1.
  Prefs::SetInt("music_volume", 0);
  EXPECT_FLOAT_EQ(AudioSettings::musicVolume(), 0.0f) << "a hand-written 0 means silence";
}

TEST_F(MusicTest, MixerStreamsAndRefusesABrokenFile) {
  testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  {
    // The mixer lives in this block, so it is destroyed while the dummy driver is still selected.
    std::string error;
    auto mixer = MixerAudioBackend::Open(error);
    ASSERT_TRUE(mixer) << error;
    AudioBackend::Install(mixer.get());
    Music::Play("music/loop.ogg", 0.1f);
    EXPECT_TRUE(Music::playing());
    Music::Play("music/broken.ogg");
    EXPECT_FALSE(Music::playing() && Music::current() == "music/broken.ogg");
    EXPECT_EQ(Music::current(), "");
    Music::Play("music/loop.ogg", 0);
    EXPECT_TRUE(mixer->MusicPlaying());
    Music::Stop(0);
    EXPECT_FALSE(mixer->MusicPlaying());
    // Uninstalled before the mixer goes out of scope; otherwise TearDown would reset the player
    // with a dangling backend pointer.
    AudioBackend::Install(nullptr);
  }
}
