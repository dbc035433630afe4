#include "engine/platform/sdl/PlatformBootstrap.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/AudioModule.h"
#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/ReplayModule.h"
#include "engine/platform/sdl/SdlPlatformModule.h"
#include "engine/render/RenderModule.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/Texture.h"
#include "engine/render/null/NullRenderDevice.h"
#include "engine/render/sdl/SdlRenderDevice.h"

namespace engine {

namespace {

/// One line, on standard error through the log (and in the --log file).
int Fail(int code, const std::string& message) {
  Log::Error("platform", message);
  return code;
}

}  // namespace

int PlatformBootstrap::Setup(const Options& o) {
  std::string error;
  if (!Input::LoadSettings(error)) return Fail(1, error);
  if (!SortingLayers::Reload(error)) return Fail(1, error);

  std::unique_ptr<ReplayModule> replay;
  if (!o.replayFile.empty()) {
    try {
      Replay loaded = Replay::Load(o.replayFile);
      // Headless, nobody can close the window: without a frame count the run ends with the
      // replay (its last event, or the last picture asked for), not never.
      int64_t end = -1;
      if (o.headless && o.frames < 0) {
        end = loaded.events().empty() ? 0 : loaded.events().back().frame;
        for (const auto& shot : o.screenshots) end = std::max<int64_t>(end, shot.first);
        end += 1;
        Log::Info("replay", "a headless run without --frames ends with its replay, at frame " +
                                std::to_string(end));
      }
      replay = std::make_unique<ReplayModule>(std::move(loaded), end);
    } catch (const AssetError& e) {
      return Fail(1, e.what());
    }
  }
  if (o.noRender && !o.screenshots.empty())
    return Fail(2, "--screenshot needs drawing: it cannot be used with --no-render");

  Engine& engine = Engine::instance();
  if (Application::targetFrameRate() <= 0) Application::SetTargetFrameRate(60);

  std::unique_ptr<RenderDevice> device;
  SdlRenderDevice* sdlDevice = nullptr;
  // Printing the chamber chain is a tool run: it never opens a window or a sound device.
  if (o.noRender || o.dumpChain) {
    Texture::SetDecodeOnLoad(false);
    device = std::make_unique<NullRenderDevice>(o.width, o.height);
  } else {
    // The game keeps running (and drawing) when its window is in the background.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Both synthetic directions are dropped in the input reader; asking for none keeps the
    // event stream small.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (o.headless && !std::getenv("SDL_VIDEODRIVER"))
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Headless pictures are the same on every machine with the software renderer; set
    // SDL_RENDER_DRIVER to draw them with another.
    if (o.headless && !std::getenv("SDL_RENDER_DRIVER"))
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SdlRenderDevice::Config cfg;
    cfg.offscreen = o.headless;
    cfg.width = o.width;
    cfg.height = o.height;
    cfg.fullscreen = o.fullscreen || Prefs::GetInt("fullscreen", 0) == 1;
    auto sdl = SdlRenderDevice::Create(cfg, error);
    if (!sdl && !o.headless) {
      Log::Warning("render", "no display (" + error + "), running headless");
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
      cfg.offscreen = true;
      sdl = SdlRenderDevice::Create(cfg, error);
    }
    const char* video = SDL_GetCurrentVideoDriver();
    std::string videoName = video ? video : "";
    if (sdl && !cfg.offscreen && (videoName == "offscreen" || videoName == "dummy"))
      Log::Warning("render", "no display: the " + videoName + " video driver shows no window");
    if (sdl) {
      sdlDevice = sdl.get();
      Log::Info("render", std::string(cfg.offscreen ? "offscreen " : "window ") +
                              std::to_string(cfg.width) + "x" + std::to_string(cfg.height) +
                              ", renderer " + sdl->rendererName() + ", video " + videoName);
      device = std::move(sdl);
    } else {
      if (!o.screenshots.empty()) return Fail(1, "cannot draw: " + error);
      Log::Warning("render", "cannot draw (" + error + "), running without pictures");
      Texture::SetDecodeOnLoad(false);
      device = std::make_unique<NullRenderDevice>(o.width, o.height);
    }
  }

  // Order matters: events first (window size, input), the replay over them, then drawing.
  // The bot plays through a replay of its own (added by the game's start-up): the devices'
  // input must not mix into it.
  const bool scripted = replay || o.autoplay || !o.autoplayPlanner.empty();
  if (sdlDevice) engine.AddModule(std::make_unique<SdlPlatformModule>(sdlDevice, !scripted));
  if (replay) engine.AddModule(std::move(replay));
  if (!o.recordFile.empty()) engine.AddModule(std::make_unique<InputRecorder>(o.recordFile));
  auto render = std::make_unique<RenderModule>(std::move(device));
  for (const auto& [frame, path] : o.screenshots) render->AddScreenshot(frame, path);
  render->device().BeginFrame();
  engine.AddModule(std::move(render));
  engine.AddModule(std::make_unique<AudioModule>(!o.noRender && !o.dumpChain, o.headless));
  return -1;
}

}  // namespace engine
