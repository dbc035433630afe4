#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/platform/FileService.h"

namespace engine {

namespace {

struct ListenerEntry {
  int id;
  std::shared_ptr<Log::Listener> fn;
};

struct LogState {
  bool echo = true;
  Log::Level consoleLevel = Log::Level::Info;
  AppendFile file;
  bool fileFailureShown = false;
  std::vector<ListenerEntry> listeners;
  int nextId = 1;
  bool dispatching = false;
};

// Never destroyed: static destructors of other files may still log while the program ends.
LogState& S() {
  static LogState* s = new LogState();
  return *s;
}

bool IsRegistered(const LogState& s, int id) {
  return std::any_of(s.listeners.begin(), s.listeners.end(),
                     [id](const ListenerEntry& e) { return e.id == id; });
}

void WriteLine(std::FILE* f, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), f);
  std::fputc('\n', f);
}

std::string Tagged(std::string_view tag, std::string_view message) {
  std::string line;
  line.reserve(tag.size() + message.size() + 3);
  line += '[';
  line += tag;
  line += "] ";
  line += message;
  return line;
}

}  // namespace

void Log::Write(std::string_view line, Level level) {
  LogState& s = S();
  if (s.echo && level >= s.consoleLevel) WriteLine(stderr, line);
  if (s.file.isOpen() && s.file.failure().ok()) {
    // Written at once: a crash right after must not lose the line that explains it.
    std::string withEnd(line);
    withEnd += '\n';
    if (!s.file.Write(withEnd) && !s.fileFailureShown) {
      // The file cannot say it; the terminal can, once.
      s.fileFailureShown = true;
      std::string said = "[core] " + s.file.failure().error + "; the log file misses what follows";
      WriteLine(stderr, said);
    }
  }
  // A listener that logs would otherwise feed itself forever.
  if (s.dispatching || s.listeners.empty()) return;
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(s.dispatching);
  std::string text(line);
  // Listeners may add or remove listeners while we call them: walk a snapshot and skip the
  // ones removed meanwhile.
  std::vector<ListenerEntry> snapshot = s.listeners;
  for (const ListenerEntry& e : snapshot) {
    if (IsRegistered(s, e.id)) (*e.fn)(level, text);
  }
}

void Log::Info(std::string_view tag, std::string_view message) {
  Write(Tagged(tag, message), Level::Info);
}

void Log::Warning(std::string_view tag, std::string_view message) {
  Write(Tagged(tag, message), Level::Warning);
}

void Log::Error(std::string_view tag, std::string_view message) {
  Write(Tagged(tag, message), Level::Error);
}

bool Log::OpenFile(const std::string& path) {
  CloseFile();
  S().fileFailureShown = false;
  // Every line is written at once, so the page cache holds the whole log when the program
  // ends, however it ends; only a power cut could still lose it, and waiting for the disk at
  // every exit (a millisecond or more) is not worth that.
  return S().file.Open(path, /*syncAtClose=*/false);
}

std::string Log::CloseFile() {
  LogState& s = S();
  if (!s.file.isOpen()) return {};
  return s.file.Close().error;
}

std::string Log::fileError() {
  return S().file.failure().error;
}

void Log::SetEchoToStderr(bool echo) {
  S().echo = echo;
}

void Log::SetConsoleLevel(Level level) {
  S().consoleLevel = level;
}

Log::Level Log::consoleLevel() {
  return S().consoleLevel;
}

int Log::AddListener(Listener l) {
  LogState& s = S();
  int id = s.nextId++;
  s.listeners.push_back({id, std::make_shared<Listener>(std::move(l))});
  return id;
}

void Log::RemoveListener(int id) {
  auto& v = S().listeners;
  v.erase(std::remove_if(v.begin(), v.end(), [id](const ListenerEntry& e) { return e.id == id; }),
          v.end());
}

LogCapture::LogCapture() {
  _id = Log::AddListener([this](Log::Level, const std::string& line) { _lines.push_back(line); });
}

LogCapture::~LogCapture() {
  Log::RemoveListener(_id);
}

bool LogCapture::Contains(std::string_view text) const {
  return Count(text) > 0;
}

size_t LogCapture::Count(std::string_view text) const {
  return static_cast<size_t>(
      std::count_if(_lines.begin(), _lines.end(),
                    [text](const std::string& l) { return l.find(text) != std::string::npos; }));
}

}  // namespace engine
