#include "engine/platform/web/WebPage.h"

#include <emscripten.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/FileService.h"
#include "engine/runtime/Engine.h"

namespace engine {

namespace {

/// Tells the page which scene shows, once per change; the first ends its loading screen.
class WebPageModule : public EngineModule {
 public:
  void BeginFrame(uint64_t frameIndex) override { _frameIndex = frameIndex; }

  void EndFrame() override {
    Scene* scene = SceneManager::GetActiveScene();
    std::string name = scene ? scene->name() : std::string();
    if (name == _shownScene) return;
    _shownScene = name;
    EM_ASM(
        {
          if (Module.onSceneShown) Module.onSceneShown(UTF8ToString($0), $1);
        },
        name.c_str(), static_cast<double>(_frameIndex));
  }

 private:
  uint64_t _frameIndex = 0;
  std::string _shownScene;
};

std::string& ReportText() {
  static std::string s;
  return s;
}

}  // namespace

int WebPage::Setup(const Options& o) {
  // Standard error would reach the console as warnings, every line of it; the log's own
  // levels keep errors apart from ordinary lines, and a browser's console keeps them all.
  Log::SetEchoToStderr(false);
  Log::AddListener([](Log::Level level, const std::string& line) {
    EM_ASM(
        {
          var text = UTF8ToString($1);
          if ($0 == 2)
            console.error(text);
          else if ($0 == 1)
            console.warn(text);
          else
            console.log(text);
        },
        static_cast<int>(level), line.c_str());
  });
  // The page writes the data folder through to IndexedDB between frames (web/pre.js), so a
  // replace and whatever else the frame changed reach it in one transaction.
  FileService::SetReplaceListener([](const std::string&) {
    EM_ASM({
      if (Module.qtPersistSoon) Module.qtPersistSoon();
    });
  });
  Engine::instance().AddModule(std::make_unique<WebPageModule>());
  return -1;
}

}  // namespace engine

/// The run's report as JSON text, as --report writes it at exit on the desktop. The text
/// stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* qt_web_report() {
  engine::ReportText() = engine::Engine::instance().BuildReport().ToJson();
  return engine::ReportText().c_str();
}
