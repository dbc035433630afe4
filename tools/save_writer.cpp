// save_writer: writes the game's own files over and over, as the game writes them, so that a
// test can kill it at any moment (tools/crash_consistency.py). Each round N stores a profile
// holding N coins in the save file (the save store's SetObject, as a picked-up coin does) and
// then the preference "save_writer_round" = N (Prefs::Save, as the end of a frame does), and
// prints N once both writes have returned.
//
//   save_writer --data-dir DIR [--rounds K]     go on from the rounds DIR already holds
//   save_writer --data-dir DIR --show           print "SAVE PREFS": the rounds DIR holds now
//
// The profile's length changes from round to round, so a new file is sometimes shorter than
// the one it replaces.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/GameRegistration.h"
#include "game/persistence/GameSaveManager.h"
#include "game/persistence/Profile.h"

namespace {

constexpr const char* PREF_ROUND = "save_writer_round";
constexpr const char* PROFILE_KEY = "profile_data";

int Usage(const char* problem) {
  std::fprintf(stderr, "save_writer: %s\nusage: save_writer --data-dir DIR [--rounds K] | --show\n",
               problem);
  return 2;
}

/// The round of the stored profile: its coins; -1 when the store holds none.
int32_t StoredRound() {
  game::GameSaveManager::SaveObject o = game::GameSaveManager::GetObject(PROFILE_KEY);
  const auto* p = std::get_if<std::shared_ptr<game::Profile>>(&o);
  return p && *p ? (*p)->Coins() : -1;
}

std::shared_ptr<game::Profile> ProfileOfRound(int32_t round) {
  auto p = std::make_shared<game::Profile>();
  p->SetCoins(round);
  p->SetHighScore(round / 3);
  std::vector<bool> costumes(6, false);
  costumes[static_cast<size_t>(round) % 6] = true;
  p->SetUnlockedCostumes(costumes);
  p->SetUnlockedEffects({true, round % 2 == 0, false, true});
  // Between 20 and 83 designs: some files are longer than the last, some shorter.
  int designs = 20 + static_cast<int>((static_cast<uint32_t>(round) * 2654435761u) >> 26);
  for (int i = 0; i < designs; ++i)
    p->bipedDesigns.emplace_back("Ninja " + std::to_string(round) + "." + std::to_string(i), i % 6,
                                 i % 4);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  std::string registrationError;
  if (!game::RegisterEngineAndGame(registrationError)) {
    std::fprintf(stderr, "save_writer: %s\n", registrationError.c_str());
    return 1;
  }
  std::string dataDir;
  bool show = false;
  long rounds = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--data-dir" && i + 1 < argc && *argv[i + 1]) {
      dataDir = argv[++i];
    } else if (a == "--rounds" && i + 1 < argc) {
      rounds = std::strtol(argv[++i], nullptr, 10);
    } else if (a == "--show") {
      show = true;
    } else {
      return Usage(("unknown option " + a).c_str());
    }
  }
  if (dataDir.empty()) return Usage("--data-dir is needed (never the player's own folder)");
  engine::Log::SetEchoToStderr(false);
  engine::Application::SetPersistentDataPath(dataDir);
  engine::Prefs::Load();
  game::GameSaveManager::Initialize();
  int32_t saved = StoredRound();
  int32_t pref = engine::Prefs::GetInt(PREF_ROUND, -1);
  if (show) {
    std::printf("%d %d\n", saved, pref);
    return 0;
  }
  int32_t round = std::max(saved, pref) + 1;
  for (long done = 0; rounds < 0 || done < rounds; ++done, ++round) {
    game::GameSaveManager::SaveResult written =
        game::GameSaveManager::SetObject(PROFILE_KEY, ProfileOfRound(round));
    if (!written) {
      std::fprintf(stderr, "save_writer: %s\n", written.error.c_str());
      return 1;
    }
    engine::Prefs::SetInt(PREF_ROUND, round);
    if (!engine::Prefs::Save()) {
      std::fprintf(stderr, "save_writer: %s\n", engine::Prefs::lastSaveError().c_str());
      return 1;
    }
    std::printf("%d\n", round);
    std::fflush(stdout);
  }
  return 0;
}
