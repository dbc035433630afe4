#pragma once

// What every fuzz target shares: a quiet log, a private folder on a memory file system for the
// files a reader wants to find on disk, and a way to write the seed corpus.

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/FileService.h"

namespace fuzz {

/// A folder of this process's own, made once (on /dev/shm when there is one: the readers
/// under test go to the file system on every input).
inline const std::string& Folder() {
  static const std::string folder = [] {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string t = base + "/qt-fuzz-XXXXXX";
    if (!mkdtemp(t.data())) std::abort();
    return t;
  }();
  return folder;
}

/// The input as text.
inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

/// Writes `bytes` to `path` (a file of the fuzz folder); aborts when it cannot, since every
/// input after that would test nothing.
inline void Put(const std::string& path, std::string_view bytes) {
  if (!engine::FileService::ReplaceWhole(path, bytes)) std::abort();
}

/// Calls `fn(name, path)` for every file of `dir` whose name ends with `suffix`; aborts when
/// the folder cannot be read (the seeds would silently be missing).
template <class Fn>
void ForEachFile(const std::string& dir, std::string_view suffix, Fn fn) {
  DIR* d = opendir(dir.c_str());
  if (!d) std::abort();
  while (const dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() > suffix.size() && name.ends_with(suffix)) fn(name, dir + "/" + name);
  }
  closedir(d);
}

/// Silences the log's echo: readers log every refusal, and millions of inputs are refused.
inline void Quiet() {
  engine::Log::SetEchoToStderr(false);
}

/// With QT_FUZZ_WRITE_SEEDS=DIR in the environment, `write(dir)` writes seed files there and
/// the program ends (for corpora that only the code can make, such as valid save files).
template <class Write>
void WriteSeedsIfAsked(Write write) {
  const char* dir = std::getenv("QT_FUZZ_WRITE_SEEDS");
  if (!dir) return;
  write(std::string(dir));
  std::exit(0);
}

}  // namespace fuzz
