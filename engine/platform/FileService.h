#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  /// Caps of whole-file reads, by what is read. A file past its cap (or an endless one such as
  /// /dev/zero, which is not a regular file) is refused with one line saying so.
  static constexpr size_t MAX_SETTINGS_BYTES = size_t{1} << 20;   ///< small settings, secrets
  static constexpr size_t MAX_DOCUMENT_BYTES = size_t{64} << 20;  ///< scenes, replays, sources
  static constexpr size_t MAX_MEDIA_BYTES = size_t{256} << 20;    ///< pictures, fonts, sounds

  /// Reads a whole file when it holds at most `maxBytes`.
  static FileReadResult ReadWhole(const std::string& path, size_t maxBytes);
  /// Checks, without reading it, that `path` is a regular file of at most `maxBytes` (for files
  /// a library opens by name itself: fonts, music). Ok, Missing, TooLarge or Failed as
  /// ReadWhole would say; `data` stays empty.
  static FileReadResult Probe(const std::string& path, size_t maxBytes);
  /// Replaces the file at `path` whole with `bytes`; the file gets owner-only permissions.
  static FileWriteResult ReplaceWhole(const std::string& path, std::span<const uint8_t> bytes);
  static FileWriteResult ReplaceWhole(const std::string& path, std::string_view text);

  /// Told the outcome of a background replace, on the main loop.
  using WriteDone = std::function<void(const FileWriteResult& result)>;
  /// Replaces `path` whole as ReplaceWhole does, on the writer thread, and returns at once: a
  /// frame never waits for the disk's flush. Writes run one at a time in the order they were
  /// queued; a write still waiting when the next one queued is for the same file is dropped
  /// for it (the newer bytes hold all that matters) and both are told the newer one's outcome.
  /// `done` runs on the main loop, in DeliverWrites or FlushWrites. Without threads (the
  /// browser) the file is replaced at once and `done` runs before this returns.
  static void ReplaceInBackground(const std::string& path, std::string bytes, WriteDone done = {});
  /// Waits until every queued write has reached its file, then runs their `done`s. Reading a
  /// file back, a replace made at once and the end of the run come after this.
  static void FlushWrites();
  /// Runs the `done`s of the writes finished so far (the frame loop, once a frame).
  static void DeliverWrites();
  /// Whether a background write is queued, under way, or finished but not yet delivered.
  static bool WritesPending();

  /// Writes a file the player asked for (a report, a screenshot): a regular file, or none yet,
  /// is replaced whole as by ReplaceWhole; anything else (a pipe, /dev/stdout) is written
  /// straight into. A link is followed to what it names. Every step is checked.
  static FileWriteResult WriteOutput(const std::string& path, std::span<const uint8_t> bytes);
  static FileWriteResult WriteOutput(const std::string& path, std::string_view text);

  /// Temporary files of a replace of `path` are named this plus six random characters, in the
  /// same folder (".save.dat.tmp.Ab3xYz"); what a crash leaves behind can be found by it.
  static std::string TemporaryPrefix(const std::string& path);
  /// Removes the temporaries that replaces of `path` killed half-way left beside it: files
  /// named TemporaryPrefix(path) + six characters, and the names older builds used, given as
  /// patterns in the same folder ("prefs.json.XXXXXX", ".save.dat.XXXXXX" with six characters,
  /// "device_id.tmp.<pid>" with digits, or one plain name). A temporary that a running replace
  /// still holds (another instance of the game) is left alone, and so is every other file. The
  /// owner of a file calls this when it first reads the file. Returns how many were removed.
  static int RemoveStaleTemporaries(const std::string& path,
                                    const std::vector<std::string>& legacyPatterns = {});

  /// Returns the errno a step must fail with, or 0 to let it run. Tests only. It may be called
  /// from the writer thread, one call at a time.
  using FaultHook = std::function<int(FileStep step, const std::string& path)>;
  /// Null removes the hook. Queued background writes finish first, under the hook they were
  /// queued with (their answers are delivered as usual).
  static void SetFaultHook(FaultHook hook);

  /// Called on the main loop with the target's path after each successful replace (for a
  /// background write, when it is delivered). Null removes it.
  using ReplaceListener = std::function<void(const std::string& path)>;
  static void SetReplaceListener(ReplaceListener listener);

  /// While set, replaces and outputs succeed without touching any file (a write in the
  /// background is done at once, and the writer thread is never used): a simulation branch
  /// (see Branching) plays the game on, and what it saves must never reach the player's files.
  static void SetWritesDiscarded(bool discarded);
  static bool writesDiscarded();
};

/// A file written line by line while the program runs (the log): each write is checked, and
/// the first failure is kept, so that the end of the run can say the file is incomplete.
class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  /// Creates or empties the file; false with `error` set when it cannot be opened. With
  /// `syncAtClose`, Close waits until the disk holds the bytes, and reports a failure of that.
  bool Open(const std::string& path, bool syncAtClose = true);
  bool isOpen() const { return _fd >= 0; }
  /// Writes the bytes now (no buffering: a crash right after keeps them). False once any write
  /// failed; later writes are not tried again.
  bool Write(std::string_view bytes);
  /// Flushes and closes; the result carries the first failure of the file's whole life.
  FileWriteResult Close();
  /// The first failure so far (empty while all is well).
  const FileWriteResult& failure() const { return _failure; }
  const std::string& path() const { return _path; }

 private:
  int _fd = -1;
  std::string _path;
  FileWriteResult _failure;
  bool _syncAtClose = true;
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
