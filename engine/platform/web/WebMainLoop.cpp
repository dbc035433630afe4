#include <emscripten.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/MainLoop.h"

namespace engine {

namespace {

/// Work per frame (the whole pass, input to present) over the last FRAME_WINDOW frames.
constexpr size_t FRAME_WINDOW = 600;

struct Loop {
  std::function<bool()> frame;
  std::function<int()> finish;
  std::vector<double> workMs;
  size_t next = 0;
  std::string timesText;
};

Loop& TheLoop() {
  // Lives as long as the page: the browser calls it after Run has unwound.
  static Loop loop;
  return loop;
}

void OneFrame(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  auto start = std::chrono::steady_clock::now();
  bool more = loop->frame();
  double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (loop->workMs.size() < FRAME_WINDOW)
    loop->workMs.push_back(ms);
  else
    loop->workMs[loop->next] = ms;
  loop->next = (loop->next + 1) % FRAME_WINDOW;
  // Between two frames the data folder is whole: the page may write it through now.
  EM_ASM({
    if (Module.qtAfterFrame) Module.qtAfterFrame();
  });
  if (more) return;
  emscripten_cancel_main_loop();
  int rc = loop->finish();
  // The page shows that the game has ended; the tab stays as it is.
  EM_ASM(
      {
        if (Module.onGameEnded) Module.onGameEnded($0);
      },
      rc);
}

}  // namespace

int MainLoop::Run(std::function<bool()> frame, std::function<int()> finish) {
  Loop& loop = TheLoop();
  loop.frame = std::move(frame);
  loop.finish = std::move(finish);
  // 0 frames per second means the browser's animation frames; simulating an endless loop
  // leaves this stack at once, so nothing below the call runs.
  emscripten_set_main_loop_arg(OneFrame, &loop, 0, 1);
  return 0;
}

bool MainLoop::OwnedByHost() {
  return true;
}

}  // namespace engine

/// The work of each of the last frames in milliseconds, oldest first, as a JSON array (valid
/// until the next call). The page's quarterturn.frameStats() sums it up.
extern "C" EMSCRIPTEN_KEEPALIVE const char* qt_web_frame_times() {
  engine::Loop& loop = engine::TheLoop();
  std::string& text = loop.timesText;
  text = "[";
  size_t n = loop.workMs.size();
  size_t first = n < engine::FRAME_WINDOW ? 0 : loop.next;
  for (size_t i = 0; i < n; ++i) {
    if (i) text += ',';
    text += std::to_string(loop.workMs[(first + i) % n]);
  }
  text += ']';
  return text.c_str();
}
