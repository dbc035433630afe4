#pragma once

#include "engine/runtime/Options.h"

namespace engine {

/// The browser build's ties to its page (web/index.html, web/pre.js): the log on the browser's
/// console at each line's level, files replaced in the data folder written through to
/// IndexedDB, and the page told which scene shows. Registered as a start-up step in the
/// browser build only; returns -1.
class WebPage {
 public:
  static int Setup(const Options& o);
};

}  // namespace engine
