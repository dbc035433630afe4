// The save file reader: any bytes as "save.dat". A file is either refused (an empty store) or
// read as a record, and a record read as valid must write back to bytes that read the same.

#include <cstdint>
#include <fstream>
#include <memory>

#include "engine/services/DeviceIdentity.h"
#include "game/persistence/GameSaveManager.h"
#include "game/persistence/Profile.h"
#include "tests/fuzz/FuzzSupport.h"

using game::GameSaveManager;
using State = GameSaveManager::FileCheck::State;

namespace {

/// The device the seeds are valid on.
void UseFuzzDevice() {
  // Seeds are encoded and inputs are checked under this one identity, so a seed written in one run
  // still opens as valid in the next. It has to be set before WriteSeeds runs, because Encode is
  // called there.
  GameSaveManager::SetDeviceIdentity(
      engine::DeviceIdentity::Fixed("fuzz-device-0123456789abcdef0123", 42));
}

// The fields follow from the two arguments: 5 coins give a high score of 2 by integer division,
// and design 7 gets the numbers 1 and 3.
std::shared_ptr<game::Profile> SampleProfile(int32_t coins, size_t designs) {
  auto p = std::make_shared<game::Profile>();
  p->SetCoins(coins);
  p->SetHighScore(coins / 2);
  p->SetUnlockedCostumes({true, false, true, false, false, true});
  p->SetUnlockedEffects({true, false, false, true});
  for (size_t i = 0; i < designs; ++i)
    p->bipedDesigns.emplace_back("Ninja " + std::to_string(i), static_cast<int32_t>(i % 6),
                                 static_cast<int32_t>(i % 4));
  return p;
}

void WriteSeeds(const std::string& dir) {
  struct Seed {
    const char* name;
    GameSaveManager::SaveData data;
  };
  GameSaveManager::SaveData empty, profile, mixed, shared;
  profile.Values.emplace_back("profile_data", SampleProfile(120, 3));
  mixed.Values.emplace_back("profile_data", SampleProfile(INT32_MAX, 8));
  // C3 A9 is the UTF-8 form of an accented e. The hex escape ends at the n, which is not a hex
  // digit.
  mixed.Values.emplace_back("name", std::string("K\xC3\xA9n"));
  mixed.Values.emplace_back("level", int32_t{-7});
  mixed.Values.emplace_back("volume", 0.25f);
  mixed.Values.emplace_back("nothing", std::monostate{});
  // One profile object is stored under two keys, so the encoder meets the same pointer twice.
  auto one = SampleProfile(5, 1);
  shared.Values.emplace_back("a", one);
  shared.Values.emplace_back("b", one);
  for (auto& [name, data] :
       {std::pair{"empty_store", empty}, std::pair{"profile", profile},
        std::pair{"mixed_values", mixed}, std::pair{"shared_profile", shared}}) {
    // The elements of the braced list are const, so Encode is handed a mutable copy.
    GameSaveManager::SaveData copy = data;
    auto bytes = GameSaveManager::Encode(copy);
    if (!bytes) std::abort();
    std::ofstream(dir + "/" + name + ".dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.value->data()),
               static_cast<std::streamsize>(bytes.value->size()));
  }
}

}  // namespace

// The identity comes before the seeds, which are encoded with it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  UseFuzzDevice();
  fuzz::WriteSeedsIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GameSaveManager::FileCheck check = GameSaveManager::Check({data, size});
  // A refusal is a normal outcome for arbitrary bytes. The round trip below is asked only of a
  // valid record.
  if (check.state != State::Valid) return 0;
  // What opens as valid must save and open again with the same entries.
  GameSaveManager::SaveData record = *check.record;
  // Encode works on the copy, so check.record stays as it was read and can serve as the reference.
  auto bytes = GameSaveManager::Encode(record);
  if (!bytes) std::abort();
  GameSaveManager::FileCheck again = GameSaveManager::Check(*bytes.value);
  // The state is tested first because the record is dereferenced right after it. Equal sizes then
  // keep the loop below inside both lists.
  if (again.state != State::Valid || again.record->Values.size() != check.record->Values.size())
    std::abort();
  // Entries are matched by position, so a changed order counts as a failure. For the value, the
  // variant index is compared, which is the type it holds.
  for (size_t i = 0; i < again.record->Values.size(); ++i)
    if (again.record->Values[i].Key != check.record->Values[i].Key ||
        again.record->Values[i].Value.index() != check.record->Values[i].Value.index())
      std::abort();
  return 0;
}
