#include "engine/platform/FileService.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#if !defined(__EMSCRIPTEN__) && !defined(QT_BACKEND_NO_THREADS)
#include <condition_variable>
#include <thread>
#define QT_FILE_WRITER_THREAD 1
#endif

#include "engine/core/Log.h"

namespace engine {

namespace {

struct Hooks {
  FileService::FaultHook fault;
  std::atomic<bool> hasFault{false};
  // The writer thread and the main loop may both ask the hook; it need not be thread-safe.
  std::mutex faultMutex;
  FileService::ReplaceListener replaced;
  bool discardWrites = false;
};

Hooks& H() {
  static Hooks h;
  return h;
}

/// The errno the fault hook asks this step to fail with, or 0.
int Injected(FileStep step, const std::string& path) {
  Hooks& h = H();
  if (!h.hasFault.load(std::memory_order_acquire)) return 0;
  std::lock_guard lock(h.faultMutex);
  return h.fault ? h.fault(step, path) : 0;
}

std::string Describe(FileStep step, const std::string& path, int code) {
  return std::string("cannot ") + FileStepName(step) + " " + path + ": " + std::strerror(code);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// Writes everything, resuming after interruptions and short writes; 0 or the errno.
int WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

FileReadResult ReadFailure(FileReadResult::Status status, std::string error, int code) {
  FileReadResult r;
  r.status = status;
  r.error = std::move(error);
  r.errorCode = code;
  return r;
}

}  // namespace

const char* FileStepName(FileStep step) {
  switch (step) {
    case FileStep::Open:
      return "open";
    case FileStep::Read:
      return "read";
    case FileStep::CreateTemporary:
      return "create a temporary file for";
    case FileStep::Write:
      return "write";
    case FileStep::Sync:
      return "flush";
    case FileStep::Rename:
      return "rename the new file over";
    case FileStep::SyncFolder:
      return "flush the folder of";
  }
  return "?";
}

namespace {

/// Opens `path` for reading when it is a regular file (never blocking on a pipe); -1 with
/// `failure` set otherwise.
int OpenRegular(const std::string& path, struct stat& st, FileReadResult& failure) {
  using Status = FileReadResult::Status;
  int code = Injected(FileStep::Open, path);
  int fd = code ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (!code) code = errno;
    failure = code == ENOENT
                  ? ReadFailure(Status::Missing, "no file " + path, code)
                  : ReadFailure(Status::Failed, Describe(FileStep::Open, path, code), code);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    failure = ReadFailure(Status::Failed, path + " is not a regular file", EINVAL);
    return -1;
  }
  return fd;
}

FileReadResult TooLarge(const std::string& path, size_t maxBytes) {
  return ReadFailure(FileReadResult::Status::TooLarge,
                     path + " is larger than " + std::to_string(maxBytes) + " bytes", EFBIG);
}

}  // namespace

FileReadResult FileService::ReadWhole(const std::string& path, size_t maxBytes) {
  using Status = FileReadResult::Status;
  struct stat st {};
  FileReadResult failure;
  int fd = OpenRegular(path, st, failure);
  if (fd < 0) return failure;
  int code = 0;
  // The size from fstat is only a hint: files of /sys report a page, those of /proc nothing,
  // and a file may grow while it is read. Reading to the end, one byte past the cap, is exact.
  FileReadResult r;
  if (st.st_size > 0) r.data.reserve(std::min(static_cast<size_t>(st.st_size), maxBytes) + 1);
  char chunk[16384];
  for (;;) {
    code = Injected(FileStep::Read, path);
    ssize_t n = code ? -1 : ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (!code && errno == EINTR) continue;
      if (!code) code = errno;
      ::close(fd);
      return ReadFailure(Status::Failed, Describe(FileStep::Read, path, code), code);
    }
    if (n == 0) break;
    if (r.data.size() + static_cast<size_t>(n) > maxBytes) {
      ::close(fd);
      return TooLarge(path, maxBytes);
    }
    r.data.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  r.status = Status::Ok;
  return r;
}

FileReadResult FileService::Probe(const std::string& path, size_t maxBytes) {
  struct stat st {};
  FileReadResult r;
  int fd = OpenRegular(path, st, r);
  if (fd < 0) return r;
  ::close(fd);
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return TooLarge(path, maxBytes);
  r.status = FileReadResult::Status::Ok;
  return r;
}

FileWriteResult FileService::ReplaceWhole(const std::string& path, std::string_view text) {
  return ReplaceWhole(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

namespace {

/// The replace itself, safe on any thread: logs nothing and tells no listener. A folder that
/// could not be flushed is described in `warning`.
FileWriteResult ReplaceNow(const std::string& path, std::span<const uint8_t> bytes,
                           std::string& warning) {
  auto fail = [&path](FileStep step, int code) {
    return FileWriteResult{Describe(step, path, code), code};
  };
  std::string tmp = FileService::TemporaryPrefix(path) + "XXXXXX";
  int code = Injected(FileStep::CreateTemporary, path);
  int fd = code ? -1 : ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return fail(FileStep::CreateTemporary, code ? code : errno);
  // Held until the rename is done, so that a start-up sweep for stale temporaries (in another
  // instance of the game) can tell this one is still being written. A second descriptor, since
  // the writing one is closed before the rename.
  int lock = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
  if (lock >= 0) ::flock(lock, LOCK_EX);
  struct LockHolder {
    int fd;
    ~LockHolder() {
      if (fd >= 0) ::close(fd);
    }
  } holder{lock};

  FileStep failed = FileStep::Write;
  code = Injected(FileStep::Write, path);
  if (!code) code = WriteAll(fd, bytes.data(), bytes.size());
  if (!code) {
    failed = FileStep::Sync;
    code = Injected(FileStep::Sync, path);
    if (!code && ::fsync(fd) != 0) code = errno;
  }
  // A failed close can be the first word of a full disk on network file systems.
  if (::close(fd) != 0 && !code) {
    failed = FileStep::Write;
    code = errno;
  }
  if (!code) {
    failed = FileStep::Rename;
    code = Injected(FileStep::Rename, path);
    if (!code && ::rename(tmp.c_str(), path.c_str()) != 0) code = errno;
  }
  if (code) {
    ::unlink(tmp.c_str());
    return fail(failed, code);
  }

  // Makes the rename itself durable. The new content is in place whatever happens here, so a
  // folder that cannot be flushed (some file systems do not support it) is not a failed write.
  std::string folder = FolderOf(path);
  code = Injected(FileStep::SyncFolder, path);
  int dir = code ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    if (::fsync(dir) != 0) code = errno;
    ::close(dir);
  } else if (!code) {
    code = errno;
  }
  if (code && code != EINVAL && code != ENOTSUP)
    warning = Describe(FileStep::SyncFolder, path, code);
  return {};
}

/// What the main loop does after any replace: the folder's warning, the listener.
void Replaced(const std::string& path, const FileWriteResult& result, const std::string& warning) {
  if (!warning.empty()) Log::Warning("files", warning);
  if (!result) return;
  if (const FileService::ReplaceListener& listener = H().replaced) listener(path);
}

// ---- the writer ----------------------------------------------------------------------------

struct Job {
  std::string path;
  std::string bytes;
  std::vector<FileService::WriteDone> done;
};

struct Finished {
  std::string path;
  FileWriteResult result;
  std::string warning;
  std::vector<FileService::WriteDone> done;
};

/// One thread that replaces files in the order they were queued. Everything but the replace
/// itself (logging, listeners, the callers' completions) stays on the main loop.
class Writer {
 public:
  ~Writer() {
#if QT_FILE_WRITER_THREAD
    // Whatever is queued still reaches its file: the end of the program must not lose it.
    {
      std::lock_guard lock(_mutex);
      _stop = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
#endif
  }

  void Queue(const std::string& path, std::string bytes, FileService::WriteDone done) {
#if QT_FILE_WRITER_THREAD
    {
      std::lock_guard lock(_mutex);
      if (!_thread.joinable()) _thread = std::thread([this] { Run(); });
      if (!_jobs.empty() && _jobs.back().path == path) {
        // Nothing of another file comes between: writing only the newer bytes keeps the
        // order every file reaches the disk in.
        _jobs.back().bytes = std::move(bytes);
        if (done) _jobs.back().done.push_back(std::move(done));
      } else {
        Job job{path, std::move(bytes), {}};
        if (done) job.done.push_back(std::move(done));
        _jobs.push_back(std::move(job));
      }
      _pending.store(true, std::memory_order_release);
    }
    _wake.notify_all();
#else
    std::string warning;
    FileWriteResult result = ReplaceNow(
        path,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
        warning);
    Replaced(path, result, warning);
    if (done) done(result);
#endif
  }

  /// Waits until nothing is queued or being written; delivers nothing, so any thread may.
  void WaitIdle() {
#if QT_FILE_WRITER_THREAD
    if (!_pending.load(std::memory_order_acquire)) return;
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] { return _jobs.empty() && !_busy; });
#endif
  }

  void Flush() {
    WaitIdle();
    Deliver();
  }

  void Deliver() {
#if QT_FILE_WRITER_THREAD
    if (!_pending.load(std::memory_order_acquire)) return;
    std::vector<Finished> finished;
    {
      std::lock_guard lock(_mutex);
      finished.swap(_finished);
      if (_jobs.empty() && !_busy) _pending.store(false, std::memory_order_release);
    }
    // A completion may queue again or flush: nothing of the writer is held while they run.
    for (Finished& f : finished) {
      Replaced(f.path, f.result, f.warning);
      for (FileService::WriteDone& done : f.done) done(f.result);
    }
#endif
  }

  bool Pending() const {
    return _pending.load(std::memory_order_acquire);
  }

 private:
#if QT_FILE_WRITER_THREAD
  void Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
      _wake.wait(lock, [this] { return _stop || !_jobs.empty(); });
      if (_jobs.empty()) return;  // stopping, and everything is written
      Job job = std::move(_jobs.front());
      _jobs.pop_front();
      _busy = true;
      lock.unlock();
      Finished f{job.path, {}, {}, std::move(job.done)};
      f.result =
          ReplaceNow(job.path,
                     std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(job.bytes.data()),
                                              job.bytes.size()),
                     f.warning);
      lock.lock();
      _finished.push_back(std::move(f));
      _busy = false;
      if (_jobs.empty()) _idle.notify_all();
    }
  }

  std::mutex _mutex;
  std::condition_variable _wake, _idle;
  std::deque<Job> _jobs;
  std::vector<Finished> _finished;
  bool _busy = false, _stop = false;
  std::thread _thread;
#endif
  std::atomic<bool> _pending{false};
};

Writer& TheWriter() {
  static Writer writer;
  return writer;
}

}  // namespace

FileWriteResult FileService::ReplaceWhole(const std::string& path, std::span<const uint8_t> bytes) {
  if (H().discardWrites) return {};
  // A queued write of the same file must not land after this one. Only waiting: this may run
  // off the main loop (the back-end's worker writes its secret), where no completion belongs.
  TheWriter().WaitIdle();
  std::string warning;
  FileWriteResult result = ReplaceNow(path, bytes, warning);
  Replaced(path, result, warning);
  return result;
}

// A simulation branch is a copy of the program without its writer thread (only the forking
// thread goes on in a copy), and what it writes is dropped anyway: it never touches the writer.
void FileService::ReplaceInBackground(const std::string& path, std::string bytes, WriteDone done) {
  if (H().discardWrites) {
    if (done) done({});
    return;
  }
  TheWriter().Queue(path, std::move(bytes), std::move(done));
}

void FileService::FlushWrites() {
  if (!H().discardWrites) TheWriter().Flush();
}

void FileService::DeliverWrites() {
  if (!H().discardWrites) TheWriter().Deliver();
}

bool FileService::WritesPending() {
  return !H().discardWrites && TheWriter().Pending();
}

FileWriteResult FileService::WriteOutput(const std::string& path, std::string_view text) {
  return WriteOutput(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

FileWriteResult FileService::WriteOutput(const std::string& path, std::span<const uint8_t> bytes) {
  if (H().discardWrites) return {};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A pipe, a terminal or /dev/stdout cannot be replaced (and a device must never be): the
    // bytes go straight in.
    AppendFile out;
    if (!out.Open(path)) return out.failure();
    out.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return out.Close();
  }
  // Replacing a link would put a file in its place; the file it names is what was meant.
  std::string target = path;
  struct stat lst {};
  if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  return ReplaceWhole(target, bytes);
}

namespace {

bool IsTemporarySuffix(std::string_view s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

/// Whether `name` is `pattern` with its trailing "XXXXXX" (six characters) or "<pid>" (digits)
/// filled in; a pattern without either mark is one name.
bool MatchesPattern(const std::string& name, const std::string& pattern) {
  for (std::string_view mark : {"XXXXXX", "<pid>"}) {
    if (pattern.size() < mark.size() ||
        pattern.compare(pattern.size() - mark.size(), mark.size(), mark) != 0)
      continue;
    std::string prefix = pattern.substr(0, pattern.size() - mark.size());
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    std::string_view rest = std::string_view(name).substr(prefix.size());
    return mark == "XXXXXX" ? IsTemporarySuffix(rest) : IsDigits(rest);
  }
  return name == pattern;
}

}  // namespace

int FileService::RemoveStaleTemporaries(const std::string& path,
                                        const std::vector<std::string>& legacyPatterns) {
  std::string folder = FolderOf(path);
  std::vector<std::string> patterns = legacyPatterns;
  patterns.push_back(NameOf(TemporaryPrefix(path)) + "XXXXXX");
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    bool ours = false;
    for (const std::string& p : patterns) ours = ours || MatchesPattern(name, p);
    if (!ours) continue;
    std::string candidate = (folder == "/" ? "" : folder) + "/" + name;
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    // A replace in progress holds its temporary locked; only abandoned ones give the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(candidate.c_str()) == 0) ++removed;
    ::close(fd);
  }
  ::closedir(dir);
  if (removed > 0)
    Log::Info("files", "removed " + std::to_string(removed) +
                           " temporary file(s) that an interrupted save of " + path + " left");
  return removed;
}

AppendFile::~AppendFile() {
  if (_fd >= 0) ::close(_fd);
}

bool AppendFile::Open(const std::string& path, bool syncAtClose) {
  if (_fd >= 0) Close();
  _path = path;
  _syncAtClose = syncAtClose;
  _failure = {};
  int code = Injected(FileStep::Open, path);
  _fd = code ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (_fd < 0) {
    if (!code) code = errno;
    _failure = {Describe(FileStep::Open, path, code), code};
    return false;
  }
  return true;
}

bool AppendFile::Write(std::string_view bytes) {
  if (_fd < 0 || !_failure.ok()) return false;
  int code = Injected(FileStep::Write, _path);
  if (!code) code = WriteAll(_fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (code) _failure = {Describe(FileStep::Write, _path, code), code};
  return code == 0;
}

FileWriteResult AppendFile::Close() {
  if (_fd < 0) return _failure;
  if (_failure.ok() && _syncAtClose) {
    // Some file systems (network ones, full ones with delayed allocation) say no only here.
    int code = Injected(FileStep::Sync, _path);
    if (!code && ::fsync(_fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
      code = errno;
    if (code) _failure = {Describe(FileStep::Sync, _path, code), code};
  }
  if (::close(_fd) != 0 && _failure.ok())
    _failure = {Describe(FileStep::Write, _path, errno), errno};
  _fd = -1;
  return _failure;
}

std::string FileService::TemporaryPrefix(const std::string& path) {
  std::string folder = FolderOf(path);
  std::string prefix = folder == "/" ? "/" : folder + "/";
  return prefix + "." + NameOf(path) + ".tmp.";
}

void FileService::SetFaultHook(FaultHook hook) {
  TheWriter().WaitIdle();
  Hooks& h = H();
  std::lock_guard lock(h.faultMutex);
  h.hasFault.store(static_cast<bool>(hook), std::memory_order_release);
  h.fault = std::move(hook);
}

void FileService::SetReplaceListener(ReplaceListener listener) {
  H().replaced = std::move(listener);
}

void FileService::SetWritesDiscarded(bool discarded) {
  H().discardWrites = discarded;
}

bool FileService::writesDiscarded() {
  return H().discardWrites;
}

ScopedFileFault::ScopedFileFault(FileStep step, int errorCode, std::string pathPart, int skip)
    : _hits(std::make_shared<int>(0)) {
  auto seen = std::make_shared<int>(0);
  FileService::SetFaultHook([step, errorCode, pathPart = std::move(pathPart), skip, seen,
                             hits = _hits](FileStep s, const std::string& path) {
    if (s != step || (!pathPart.empty() && path.find(pathPart) == std::string::npos)) return 0;
    if ((*seen)++ < skip) return 0;
    ++*hits;
    return errorCode;
  });
}

ScopedFileFault::ScopedFileFault(FileService::FaultHook hook) : _hits(std::make_shared<int>(0)) {
  FileService::SetFaultHook(std::move(hook));
}

ScopedFileFault::~ScopedFileFault() {
  FileService::SetFaultHook(nullptr);
}

}  // namespace engine
