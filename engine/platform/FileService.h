#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// The places in a file operation where a test can make it fail (see FileService::FaultHook).
enum class FileStep {
  Open,             ///< opening a file to read it
  Read,             ///< reading its bytes
  CreateTemporary,  ///< creating the temporary file beside the target
  Write,            ///< writing the new bytes into it
  Sync,             ///< flushing it to the disk
  Rename,           ///< renaming it over the target
  SyncFolder,       ///< flushing the folder entry of the rename
};

/// "open", "read", "create a temporary file", ...: the words error texts use for a step.
const char* FileStepName(FileStep step);

/// Outcome of a write: empty `error` on success, else one line naming the step and the cause.
struct FileWriteResult {
  std::string error;
  int errorCode = 0;  ///< the errno of the failed step
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

/// Outcome of a whole-file read.
struct FileReadResult {
  enum class Status {
    Ok = 0,
    Missing = 1,   ///< no file at the path (a first run, usually)
    TooLarge = 2,  ///< more bytes than the cap; nothing was kept
    Failed = 3,    ///< not a regular file, or an I/O error
  };
  Status status = Status::Failed;
  std::string data;   ///< the file's bytes (binary-safe) when Ok
  std::string error;  ///< one line when not Ok
  int errorCode = 0;
  bool ok() const { return status == Status::Ok; }
  explicit operator bool() const { return ok(); }
  std::span<const uint8_t> bytes() const {
    return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
  }
};

/// The one way the engine and the game write and read their own files (preferences, the save
/// file, the device id, stores).
///
/// A replace never leaves a mix of old and new bytes: the new content goes into a temporary
/// file in the target's folder, is flushed, renamed over the target, and the folder entry is
/// flushed too. On any failure before the rename the target keeps its old content and the
/// temporary file is removed. Once renamed the new content is in place, so a folder that cannot
/// be flushed is logged, not reported as a failed write.
///
/// Every successful replace ends in one place (the replace listener), so a platform that keeps
/// files elsewhere as well (a browser's IndexedDB) copies them there.
class FileService {
 public:
  /// Reads a whole file when it holds at most `maxBytes`.
  static FileReadResult ReadWhole(const std::string& path, size_t maxBytes);
  /// Replaces the file at `path` whole with `bytes`; the file gets owner-only permissions.
  static FileWriteResult ReplaceWhole(const std::string& path, std::span<const uint8_t> bytes);
  static FileWriteResult ReplaceWhole(const std::string& path, std::string_view text);

  /// Temporary files of a replace of `path` are named this plus six random characters, in the
  /// same folder (".save.dat.tmp.Ab3xYz"); what a crash leaves behind can be found by it.
  static std::string TemporaryPrefix(const std::string& path);

  /// Returns the errno a step must fail with, or 0 to let it run. Tests only.
  using FaultHook = std::function<int(FileStep step, const std::string& path)>;
  /// Null removes the hook.
  static void SetFaultHook(FaultHook hook);

  /// Called with the target's path after each successful replace. Null removes it.
  using ReplaceListener = std::function<void(const std::string& path)>;
  static void SetReplaceListener(ReplaceListener listener);
};

/// Makes file steps fail while it lives (tests): `step` on files whose path contains
/// `pathPart` (every file when empty) fails with `errorCode`, from its `skip`+1-th occurrence on.
class ScopedFileFault {
 public:
  ScopedFileFault(FileStep step, int errorCode, std::string pathPart = {}, int skip = 0);
  explicit ScopedFileFault(FileService::FaultHook hook);
  ~ScopedFileFault();
  ScopedFileFault(const ScopedFileFault&) = delete;
  ScopedFileFault& operator=(const ScopedFileFault&) = delete;
  /// How many operations the fault failed so far.
  int hits() const { return *_hits; }

 private:
  std::shared_ptr<int> _hits;
};

}  // namespace engine
