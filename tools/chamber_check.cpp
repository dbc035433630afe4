// chamber_check: validates every chamber template before it ships. Each source compiles and
// matches its compiled template; every template loads; the chamber manager's lists are long
// enough; openings lie on the border with the common width and a matching direction;
// pick-up points are in free space; outlines are closed and simple.
//
//   chamber_check [--assets DIR] [--setup SCENE]
//
// Prints one line per problem naming the template and the field, and exits 1 when there is
// any.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/FileService.h"
#include "game/GameRegistration.h"
#include "game/generation/ChamberManager.h"
#include "game/generation/ChamberSource.h"
#include "game/generation/ChamberTemplateCheck.h"
#include "tools/ToolFiles.h"

namespace fs = std::filesystem;

namespace {

bool ReadFile(const fs::path& p, std::string& out) {
  return tools::ReadWholeFile(p.string(), out);
}

std::vector<fs::path> Files(const fs::path& dir, const char* ext) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ext) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string registrationError;
  if (!game::RegisterEngineAndGame(registrationError)) {
    std::fprintf(stderr, "%s\n", registrationError.c_str());
    return 1;
  }
  std::string setup = "scenes/parts/chamber_manager.json";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) {
      engine::Application::SetDataPath(argv[++i]);
    } else if (a == "--setup" && i + 1 < argc) {
      setup = argv[++i];
    } else {
      std::fputs("usage: chamber_check [--assets DIR] [--setup SCENE]\n", stderr);
      return 2;
    }
  }
  engine::Log::SetEchoToStderr(false);
  const fs::path assets = engine::Application::dataPath();
  std::vector<std::string> problems;

  // Sources and the templates compiled from them.
  std::set<std::string> compiled;
  for (const fs::path& src : Files(assets / "chambers" / "src", ".txt")) {
    std::string text, error, json, current;
    std::string name = src.stem().string();
    std::string label = "chambers/src/" + src.filename().string();
    compiled.insert(name);
    game::ChamberSource chamber;
    if (!ReadFile(src, text) || !chamber.Parse(text, name, error)) {
      problems.push_back(label + ": " + (error.empty() ? "cannot read the file" : error));
      continue;
    }
    for (const std::string& p : chamber.Check()) problems.push_back(label + ": " + p);
    if (!chamber.ToTemplateJson(assets.string(), json, error)) {
      problems.push_back(label + ": " + error);
      continue;
    }
    if (!ReadFile(assets / "chambers" / (name + ".json"), current) || current != json)
      problems.push_back("chambers/" + name + ".json: out of date with its source; run chamberc");
  }

  // Every template loads, compiled or written by hand.
  int templates = 0;
  for (const fs::path& file : Files(assets / "chambers", ".json")) {
    std::string rel = "chambers/" + file.filename().string();
    try {
      engine::AssetDatabase::LoadTemplate(rel);
      ++templates;
    } catch (const engine::AssetError& e) {
      problems.push_back(e.what());
    }
  }

  // The manager's lists and every template in them.
  engine::Scene* scene = engine::SceneManager::CreateEmptyScene("chamber_check");
  try {
    engine::SceneLoader::LoadInto(*scene, setup);
    game::ChamberManager* manager = scene->FindObjectOfType<game::ChamberManager>(true);
    if (!manager)
      problems.push_back(setup + ": no ChamberManager");
    else
      for (std::string& p : game::ChamberTemplateCheck::CheckSetup(*manager, setup))
        problems.push_back(std::move(p));
  } catch (const engine::AssetError& e) {
    problems.push_back(e.what());
  }

  for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  engine::SceneManager::UnloadAll();
  engine::AssetDatabase::Clear();
  if (!problems.empty()) {
    std::fprintf(stderr, "chamber_check: %zu problem(s)\n", problems.size());
    return 1;
  }
  std::printf("chamber_check: %d templates, %zu sources: all good\n", templates, compiled.size());
  return 0;
}
