#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

/// Persisted key-value preferences of integers, floats and strings ("prefs.json" in the data
/// folder). Changes go to the file writer at the end of the frame (the frame does not wait for
/// the disk) and are written at once on Save and at quit, each write replacing the file whole.
/// Floats are written as the shortest decimal that reads back as the same float. A damaged
/// file starts empty with one log line.
class Prefs {
 public:
  /// A bigger file is not read (it counts as damaged).
  static constexpr size_t MAX_FILE_BYTES = size_t{1} << 20;

  static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
  static void SetInt(const std::string& key, int32_t value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  /// Changes whenever a value in memory may have changed (set, deleted, loaded, dropped) and
  /// never returns to an earlier count: a value read while it stays is still the value.
  /// Read it after the value (the first read loads the file).
  static uint64_t changeCount();
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  /// Writes now if anything is not in the file yet (after what the writer still holds);
  /// returns false (and logs) when the write failed, in which case the old file stays.
  static bool Save();
  /// Hands the changes to the file writer, if any came since the last hand-over, and returns
  /// at once. A failed write is logged and tried again at the next call.
  static void SaveInBackground();
  /// Reads the file in the data folder (Application::persistentDataPath()).
  static void Load();
  /// Drops everything in memory without touching the file (tests).
  static void ResetForTests();
  /// Something is not in the file yet (changed since, on its way, or its write failed).
  static bool dirty();
  /// Why the last save failed; empty once one succeeded.
  static const std::string& lastSaveError();

  /// A setting read from the preferences and kept until they change: for values asked for
  /// every frame (volumes, comfort flags), whose lookup by name would cost more than the use.
  template <class T>
  class Kept {
   public:
    template <class Read>
    T Get(Read&& read) {
      if (_at != changeCount()) {
        _value = read();
        _at = changeCount();
      }
      return _value;
    }

   private:
    uint64_t _at = 0;
    T _value{};
  };
};

}  // namespace engine
