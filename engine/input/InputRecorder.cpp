/*
 * Collects input events frame by frame and writes them out as one replay file at shutdown.
 * BeginFrame notes the frame number, EndFrame captures under that number, and Shutdown adds the
 * closing event and the extra members. Those members and the write error are shared by all
 * recorders, not kept per instance.
 */
#include "engine/input/InputRecorder.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/FileService.h"

namespace engine {

namespace {

struct Shared {
  std::map<std::string, std::string> extras;
  std::string error;
};

Shared& G() {
  static Shared g;
  return g;
}

}  // namespace

// The text goes into the file as it stands, without quoting or checking, so it must already be
// valid JSON: a string value needs its own quotes.
void InputRecorder::SetExtraMember(const std::string& name, const std::string& jsonText) {
  G().extras[name] = jsonText;
}

const std::string& InputRecorder::writeError() {
  return G().error;
}

void InputRecorder::EndFrame() {
  _any = true;
  _log.Capture(static_cast<int64_t>(_frame));
}

void InputRecorder::Shutdown() {
  if (_written) return;
  // Set before the write, so a second call does nothing even if the first one failed.
  _written = true;
  // A copy, so the quit event goes into the file but not into what events() returns.
  std::vector<Replay::Event> events = _log.events();
  if (_any) {
    Replay::Event quit;
    quit.type = Replay::Event::Type::Quit;
    quit.frame = static_cast<int64_t>(_frame);
    events.push_back(quit);
  }
  std::vector<std::string> extras;
  extras.push_back("\"window\": [" + std::to_string(Screen::width()) + ", " +
                   std::to_string(Screen::height()) + "]");
  for (const auto& [name, text] : G().extras) extras.push_back("\"" + name + "\": " + text);
  FileWriteResult written = FileService::WriteOutput(_path, Replay::FileText(events, extras));
  if (!written) {
    G().error = "the recorded run was not written: " + written.error;
    Log::Error("input", G().error);
  } else {
    // Frame numbers count from 0, so a last frame of 59 is reported as 60 frames.
    Log::Info("input", "recorded " + std::to_string(_frame + 1) + " frames into " + _path);
  }
}

}  // namespace engine
