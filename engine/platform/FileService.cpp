#include "engine/platform/FileService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {

struct Hooks {
  FileService::FaultHook fault;
  FileService::ReplaceListener replaced;
};

Hooks& H() {
  static Hooks h;
  return h;
}

/// The errno the fault hook asks this step to fail with, or 0.
int Injected(FileStep step, const std::string& path) {
  const Hooks& h = H();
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

FileReadResult FileService::ReadWhole(const std::string& path, size_t maxBytes) {
  using Status = FileReadResult::Status;
  int code = Injected(FileStep::Open, path);
  int fd = code ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (!code) code = errno;
    if (code == ENOENT) return ReadFailure(Status::Missing, "no file " + path, code);
    return ReadFailure(Status::Failed, Describe(FileStep::Open, path, code), code);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadFailure(Status::Failed, path + " is not a regular file", EINVAL);
  }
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
      return ReadFailure(Status::TooLarge,
                         path + " is larger than " + std::to_string(maxBytes) + " bytes", EFBIG);
    }
    r.data.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  r.status = Status::Ok;
  return r;
}

FileWriteResult FileService::ReplaceWhole(const std::string& path, std::string_view text) {
  return ReplaceWhole(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

FileWriteResult FileService::ReplaceWhole(const std::string& path, std::span<const uint8_t> bytes) {
  auto fail = [&path](FileStep step, int code) {
    return FileWriteResult{Describe(step, path, code), code};
  };
  std::string tmp = TemporaryPrefix(path) + "XXXXXX";
  int code = Injected(FileStep::CreateTemporary, path);
  int fd = code ? -1 : ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return fail(FileStep::CreateTemporary, code ? code : errno);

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
    Log::Warning("files", Describe(FileStep::SyncFolder, path, code));

  if (const ReplaceListener& listener = H().replaced) listener(path);
  return {};
}

std::string FileService::TemporaryPrefix(const std::string& path) {
  std::string folder = FolderOf(path);
  std::string prefix = folder == "/" ? "/" : folder + "/";
  return prefix + "." + NameOf(path) + ".tmp.";
}

void FileService::SetFaultHook(FaultHook hook) {
  H().fault = std::move(hook);
}

void FileService::SetReplaceListener(ReplaceListener listener) {
  H().replaced = std::move(listener);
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
