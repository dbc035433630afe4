#pragma once

#include <functional>

namespace engine {

/// Who owns the frame loop. On the desktop the program loops itself; in a browser the page
/// must get control back after every frame, so the browser calls us on each animation frame.
class MainLoop {
 public:
  /// Calls `frame` until it returns false, then returns `finish()`. In a browser this never
  /// returns to the caller: `finish` runs when the last frame has been drawn and the page is
  /// told that the game has ended.
  static int Run(std::function<bool()> frame, std::function<int()> finish);
  /// True in a browser: its animation frames pace the loop, and Run never returns.
  static bool OwnedByHost();
};

}  // namespace engine
