// chamberc: compiles the hand-written chamber sources (assets/chambers/src/*.txt) into the
// engine templates the game loads (assets/chambers/<name>.json).
//
//   chamberc [--assets DIR] [--out DIR] [--check] [SOURCE.txt ...]
//
// With no sources it compiles every file in <assets>/chambers/src. --check writes nothing and
// fails when a compiled template is missing or differs from what its source gives. --out puts
// the templates into another folder than <assets>/chambers (test fixtures keep theirs beside
// their sources).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/platform/FileService.h"
#include "game/generation/ChamberSource.h"
#include "tools/ToolFiles.h"

namespace fs = std::filesystem;

namespace {

bool ReadFile(const fs::path& p, std::string& out) {
  return tools::ReadWholeFile(p.string(), out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets = engine::Application::dataPath();
  bool checkOnly = false;
  std::string outDir;
  std::vector<fs::path> sources;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else if (a == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (a == "--check") {
      checkOnly = true;
    } else if (a == "--help") {
      std::puts("usage: chamberc [--assets DIR] [--out DIR] [--check] [SOURCE.txt ...]");
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "chamberc: unknown option %s\n", a.c_str());
      return 2;
    } else {
      sources.push_back(a);
    }
  }
  if (sources.empty()) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(assets) / "chambers" / "src", ec))
      if (e.path().extension() == ".txt") sources.push_back(e.path());
    if (ec) {
      std::fprintf(stderr, "chamberc: cannot list %s/chambers/src: %s\n", assets.c_str(),
                   ec.message().c_str());
      return 1;
    }
    std::sort(sources.begin(), sources.end());
  }

  int failures = 0;
  for (const fs::path& src : sources) {
    std::string text, error, json;
    std::string name = src.stem().string();
    std::string label = "chambers/src/" + src.filename().string();
    if (!ReadFile(src, text)) {
      std::fprintf(stderr, "%s: cannot read the file\n", label.c_str());
      ++failures;
      continue;
    }
    game::ChamberSource chamber;
    if (!chamber.Parse(text, name, error)) {
      std::fprintf(stderr, "%s: %s\n", label.c_str(), error.c_str());
      ++failures;
      continue;
    }
    std::vector<std::string> problems = chamber.Check();
    for (const std::string& p : problems)
      std::fprintf(stderr, "%s: %s\n", label.c_str(), p.c_str());
    if (!problems.empty()) {
      ++failures;
      continue;
    }
    if (!chamber.ToTemplateJson(assets, json, error)) {
      std::fprintf(stderr, "%s: %s\n", label.c_str(), error.c_str());
      ++failures;
      continue;
    }
    fs::path out =
        (outDir.empty() ? fs::path(assets) / "chambers" : fs::path(outDir)) / (name + ".json");
    std::string current;
    bool same = ReadFile(out, current) && current == json;
    if (checkOnly) {
      if (!same) {
        std::fprintf(stderr, "chambers/%s.json: out of date with its source; run chamberc\n",
                     name.c_str());
        ++failures;
      }
      continue;
    }
    if (same) continue;
    // Whole file or nothing: a half-written template would stop the game from loading.
    fs::path tmp = out;
    tmp += ".tmp";
    {
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      f << json;
      f.flush();
      if (!f) {
        std::fprintf(stderr, "chambers/%s.json: cannot write\n", name.c_str());
        ++failures;
        continue;
      }
    }
    std::error_code ec;
    fs::rename(tmp, out, ec);
    if (ec) {
      std::fprintf(stderr, "chambers/%s.json: cannot write: %s\n", name.c_str(),
                   ec.message().c_str());
      ++failures;
      continue;
    }
    std::printf("chambers/%s.json\n", name.c_str());
  }
  return failures ? 1 : 0;
}
