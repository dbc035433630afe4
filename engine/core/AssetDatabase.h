#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

/// A malformed or missing asset: "file: object path: field: what is wrong".
class AssetError : public std::runtime_error {
 public:
  AssetError(const std::string& file, const std::string& objectPath, const std::string& field,
             const std::string& what);
  explicit AssetError(const std::string& message) : std::runtime_error(message) {}
};

class GameObject;

/// Shared assets by kind and path (relative to the assets folder), loaded once.
class AssetDatabase {
 public:
  /// A loader returns the asset or throws AssetError (or returns null and sets `error`).
  using Loader = std::function<std::shared_ptr<void>(
      const std::string& fullPath, const std::string& relPath, std::string& error)>;
  /// False (and nothing changes) when the kind already has a loader.
  static bool RegisterLoader(const std::string& kind, Loader loader);
  static bool HasLoader(const std::string& kind);
  /// Cached load; throws AssetError naming the file when it cannot be loaded.
  static std::shared_ptr<void> Load(const std::string& kind, const std::string& relPath);
  template <class T>
  static std::shared_ptr<T> Load(const std::string& relPath) {
    return std::static_pointer_cast<T>(Load(T::AssetKind, relPath));
  }
  /// assets folder + "/" + relPath
  static std::string FullPath(const std::string& relPath);
  /// The bytes of a file under assets/ (or at an absolute path), when it is a regular file of
  /// at most `maxBytes` (FileService's caps); otherwise throws AssetError naming the file:
  /// "cannot open file", "not a regular file", "larger than N bytes", or the system's reason.
  static std::string ReadFile(const std::string& relPath, size_t maxBytes);
  /// Like ReadFile, but a missing file gives false instead of an error.
  static bool ReadFileIfPresent(const std::string& relPath, size_t maxBytes, std::string& out);
  static void Clear();

  /// Template (a root object with children, loaded from a JSON file under assets/, kept
  /// inactive and never changed by play). Throws AssetError on a bad file.
  static GameObject* LoadTemplate(const std::string& relPath);
};

}  // namespace engine
