#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/runtime/Options.h"
#include "engine/runtime/Report.h"

namespace engine {

/// A part of the platform that the frame loop drives: input, drawing, audio, replays.
/// Calls per frame, in order: BeginFrame (poll input), [steps], AfterLateUpdate, Render,
/// [OnGUI pass], AfterGUI (GUI drawing, screenshots, present), [end of frame], EndFrame.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void BeginFrame(uint64_t frameIndex) { (void)frameIndex; }
  virtual void AfterLateUpdate() {}
  virtual void Render() {}
  virtual void AfterGUI(uint64_t frameIndex) { (void)frameIndex; }
  virtual void EndFrame() {}
  /// True when the platform asked to close (window closed, replay's quit event).
  virtual bool WantsQuit() const { return false; }
  /// True while presenting waits for the display (vsync), so the loop need not sleep.
  virtual bool PacesFrames() const { return false; }
  virtual void Shutdown() {}
};

class Engine {
 public:
  static Engine& instance();
  /// Past the end of main, modules that were never shut down are not stopped: the program
  /// fails with a message that names the missing Shutdown().
  ~Engine();

  void AddModule(std::unique_ptr<EngineModule> m);
  template <class T>
  T* FindModule() const {
    for (auto& m : _modules)
      if (auto* p = dynamic_cast<T*>(m.get())) return p;
    return nullptr;
  }

  /// Loads the first scene and runs frames until quit or the frame count; returns the exit code.
  int Run(const Options& o);
  /// One whole frame of `dtSec` (tests drive the loop with it).
  void RunFrame(float dtSec);
  uint64_t frameIndex() const { return _frameIndex; }

  /// The --report summary: "frames" and "scene", the registered report builder's fields, then
  /// "timeScale".
  Report BuildReport() const;

  /// Tears everything down (scenes, templates, modules); safe to call twice, and the only
  /// call that stops the modules. Every program that started them calls it before main ends.
  void Shutdown();

 private:
  std::vector<std::unique_ptr<EngineModule>> _modules;
  uint64_t _frameIndex = 0;
};

}  // namespace engine
