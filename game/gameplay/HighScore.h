#pragma once

#include <cstdint>

namespace game {

/// The best score reached on this device, kept in the preference "score" (absent means 0).
class HighScore {
 public:
  static constexpr const char* PREF_SCORE = "score";

  /// The stored best. A negative value can only come from a damaged preferences file: it reads
  /// as 0, with one log line per damaged value.
  static int32_t Stored();
  /// Stores `score` when it beats the stored best; true when it did.
  static bool Offer(int32_t score);
};

}  // namespace game
