#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/services/NrbfValue.h"

namespace engine {
class DeviceIdentity;
}

namespace game {

class Profile;

/// The keyed save store: one MS-NRBF file, "save.dat" in the data folder, rewritten whole on
/// every change and bound by its checksum to its content and to this device. A file that is
/// missing, damaged, edited or from another device opens as an empty store, silently.
///
/// The file is written by the file writer's thread, so that no frame waits for the disk; the
/// record is encoded (and its checksum made) on the caller's frame. Writes report failure to
/// the callers (SaveResult) instead of throwing: the record in memory keeps the change and the
/// file keeps its old content. A failed write reaches the caller of the next save, Flush and
/// the end of the run (unsavedError) until a write gets through. All state is static;
/// everything but the file's replace runs on the main loop.
class GameSaveManager {
 public:
  static constexpr const char* SAVE_NAME = "save.dat";
  /// The checksum salt. Never change it: every existing save would stop opening. The setting
  /// "hashSalt" of settings/save.json, when present, takes its place (25 printable ASCII).
  static constexpr const char* HASH = "qT7#vL2pW9xR4mZ8kB3nF6hJ1";
  static constexpr const char* SETTINGS_FILE = "settings/save.json";
  /// The assembly our records claim, in .NET's full-name form.
  static constexpr const char* LIBRARY =
      "Quarterturn.Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
  static constexpr const char* SAVE_DATA_CLASS = "GameSaveManager+SaveData";
  static constexpr const char* SAVE_VALUE_CLASS = "GameSaveManager+SaveData+SaveValue";
  /// Bigger files are not read at all (they open as an empty store).
  static constexpr size_t MAX_FILE_BYTES = size_t{16} << 20;

  /// A stored value: none, a boxed int, a float, a string, a profile, or any other record.
  using SaveObject = std::variant<std::monostate, int32_t, float, std::string,
                                  std::shared_ptr<Profile>, engine::NrbfRecordPtr>;

  class SaveData {
   public:
    class SaveValue {
     public:
      SaveValue(std::string key, SaveObject value) : Key(std::move(key)), Value(std::move(value)) {}
      std::string Key;
      SaveObject Value;
    };

    /// Empty in memory except from one save to the next load.
    std::string Checksum;
    std::vector<SaveValue> Values;
  };

  /// Outcome of an operation that may write the file.
  struct SaveResult {
    std::string error;  ///< empty on success
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
  };

  /// What a file's bytes turned out to be.
  struct FileCheck {
    enum class State { Valid = 0, Empty = 1, Damaged = 2, ChecksumMismatch = 3 };
    State state = State::Empty;
    /// The record, when the bytes parse as one (also with a checksum that does not match).
    std::optional<SaveData> record;
    std::string checksum;  ///< the checksum text the file carries
    std::string error;     ///< why a damaged file was refused
  };

  /// Reads the settings, unlocks, then Load().
  static void Initialize();
  /// Reads and verifies the file; anything wrong with it leaves an empty store.
  static void Load();
  /// Writes the record with a fresh checksum; does nothing while locked. The result says
  /// whether the file is behind the record as far as is known at once (an encoding failure, an
  /// earlier write that failed); the write itself finishes later.
  static SaveResult Save();
  /// Waits for the writes on their way; the result says whether the file holds the record.
  static SaveResult Flush();
  /// Replaces the file with an empty one and the record with an empty one.
  static SaveResult RenewSave();
  /// True suppresses every write until Lock(false).
  static void Lock(bool state);
  /// At least one entry is stored.
  static bool IsDirty();

  /// Sets the first entry with `key` (or appends one), then saves. While locked: nothing.
  static SaveResult SetObject(const std::string& key, SaveObject value);
  static SaveResult SetString(const std::string& key, std::string value);
  static SaveResult SetInt(const std::string& key, int32_t value);
  static SaveResult SetFloat(const std::string& key, float value);
  /// The value of the first entry with `key`; std::monostate when absent.
  static SaveObject GetObject(const std::string& key);
  /// The stored value, or the default ("", 0) when absent. A value of another kind also gives
  /// the default, with one log line: the store never converts between kinds.
  static std::string GetString(const std::string& key);
  static int32_t GetInt(const std::string& key);
  static float GetFloat(const std::string& key);
  static bool Exists(const std::string& key);
  /// Removes every entry with `key` (also while locked), then saves.
  static SaveResult Delete(const std::string& key);
  static SaveResult DeleteAll();

  /// The checksum text of serialized bytes B on this device: the 32 SHA-256 digest bytes of
  /// B + ASCII(graphicsDeviceId + salt + uniqueId + "save.dat"), each in decimal, joined.
  static std::string GetHashString(std::span<const uint8_t> bytes);

  /// The record as MS-NRBF bytes, its Checksum as it stands.
  static engine::NrbfResult<std::vector<uint8_t>> Serialize(const SaveData& data);
  /// Parses and verifies file bytes without touching the store.
  static FileCheck Check(std::span<const uint8_t> bytes);
  /// The bytes a save of `data` writes: checksum set, then serialized (data.Checksum keeps it).
  static engine::NrbfResult<std::vector<uint8_t>> Encode(SaveData& data);

  /// The data folder + "/save.dat".
  static std::string FilePath();
  /// The salt in use (the setting, else HASH).
  static const std::string& hashSalt();
  /// Why the last save failed, while the file stays behind the record in memory; empty once a
  /// save succeeded.
  static const std::string& unsavedError();
  /// The record in memory; null before the first load.
  static const SaveData* data();
  /// The identity the checksum binds to; null restores this machine's.
  static void SetDeviceIdentity(std::shared_ptr<engine::DeviceIdentity> identity);
  /// Forgets the record, the lock, the settings and any identity set (tests).
  static void ResetForTests();
};

}  // namespace game
