#pragma once

#include <string>
#include <vector>

#include "engine/input/InputEventLog.h"
#include "engine/input/Replay.h"
#include "engine/runtime/Engine.h"

namespace engine {

/// --record: keeps every frame's input as replay events and writes them at the end of the
/// run, with a quit event on the last frame, so that the file replayed with --replay runs the
/// same frames with the same input (typed text is the one input a replay cannot carry).
/// Whatever drives the input (the devices, a replay, the bot) is recorded alike.
class InputRecorder : public EngineModule {
 public:
  explicit InputRecorder(std::string path) : _path(std::move(path)) {}
  void BeginFrame(uint64_t frameIndex) override { _frame = frameIndex; }
  /// The frame's input is whole once every module's BeginFrame has run: it is read here.
  void EndFrame() override;
  void Shutdown() override;

  /// A further member of the file ("name", JSON text), e.g. what the bot found; the last
  /// value given for a name is written.
  static void SetExtraMember(const std::string& name, const std::string& jsonText);
  /// The line to end the program with when the file could not be written, else empty.
  static const std::string& writeError();
  /// The events so far (tests).
  const std::vector<Replay::Event>& events() const { return _log.events(); }

 private:
  std::string _path;
  uint64_t _frame = 0;
  bool _any = false;
  bool _written = false;
  InputEventLog _log;
};

}  // namespace engine
