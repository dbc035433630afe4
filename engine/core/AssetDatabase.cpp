/*
 * Loads assets and object templates from files and keeps them, so that a repeated request gets the
 * same object. Load picks the loader registered for the kind and caches its result by kind and
 * path, so loaders must be registered before their kind is first asked for. LoadTemplate has
 * SceneLoader build the object tree inside one hidden scene and remembers its root by id. Failures
 * reach the caller as AssetError, with the file's path in front.
 */
#include "engine/core/AssetDatabase.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "engine/core/Application.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/SceneLoader.h"
#include "engine/platform/FileService.h"

namespace engine {

// Empty parts are left out along with their separators: file "a.json", no object path, field
// "size" and reason "bad" give "a.json: size: bad".
AssetError::AssetError(const std::string& file, const std::string& objectPath,
                       const std::string& field, const std::string& what)
    : std::runtime_error(file + (objectPath.empty() ? "" : ": " + objectPath) +
                         (field.empty() ? "" : ": " + field) + ": " + what) {}

namespace {
// Template roots are kept as ids rather than pointers, so one that has been destroyed can be
// noticed. loadingTemplates holds the paths whose load is still under way.
struct Db {
  std::map<std::string, AssetDatabase::Loader> loaders;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> cache;
  std::unique_ptr<Scene> templates;
  std::map<std::string, ObjectId> templateRoots;
  std::set<std::string> loadingTemplates;
};
// Never destroyed, like the scene manager's scenes: templates and assets still cached when the
// program ends are not torn down among the statics' destructors (a template's components reach
// registries that may be gone by then, a texture its drawing device).
Db& D() {
  static Db* db = new Db;
  return *db;
}
}  // namespace

bool AssetDatabase::RegisterLoader(const std::string& kind, Loader loader) {
  return D().loaders.emplace(kind, std::move(loader)).second;
}

bool AssetDatabase::HasLoader(const std::string& kind) {
  return D().loaders.count(kind) > 0;
}

std::string AssetDatabase::FullPath(const std::string& relPath) {
  // Absolute paths are used as they stand.
  if (!relPath.empty() && relPath[0] == '/') return relPath;
  return Application::dataPath() + "/" + relPath;
}

namespace {
// Returns false only for a missing file that the caller allows to be missing; the other failures
// throw. `out` is written only on success.
bool Read(const std::string& relPath, size_t maxBytes, std::string& out, bool missingIsError) {
  FileReadResult r = FileService::ReadWhole(AssetDatabase::FullPath(relPath), maxBytes);
  switch (r.status) {
    case FileReadResult::Status::Ok:
      out = std::move(r.data);
      return true;
    case FileReadResult::Status::Missing:
      if (!missingIsError) return false;
      throw AssetError(relPath, "", "", "cannot open file");
    case FileReadResult::Status::TooLarge:
      throw AssetError(relPath, "", "", "larger than " + std::to_string(maxBytes) + " bytes");
    case FileReadResult::Status::Failed:
      break;
  }
  // Reached on Failed. EINVAL is reported as "not a regular file", other codes with the system's
  // own text.
  throw AssetError(relPath, "", "",
                   r.errorCode == EINVAL
                       ? std::string("not a regular file")
                       : "cannot read file: " + std::string(std::strerror(r.errorCode)));
}
}  // namespace

// The result of Read needs no check, since with missingIsError set it either returns true or
// throws.
std::string AssetDatabase::ReadFile(const std::string& relPath, size_t maxBytes) {
  std::string out;
  Read(relPath, maxBytes, out, true);
  return out;
}

bool AssetDatabase::ReadFileIfPresent(const std::string& relPath, size_t maxBytes,
                                      std::string& out) {
  return Read(relPath, maxBytes, out, false);
}

std::shared_ptr<void> AssetDatabase::Load(const std::string& kind, const std::string& relPath) {
  auto& db = D();
  auto key = std::make_pair(kind, relPath);
  auto it = db.cache.find(key);
  // A hit returns before the loader lookup and the path check; only paths that passed both get
  // into the cache.
  if (it != db.cache.end()) return it->second;
  auto li = db.loaders.find(kind);
  if (li == db.loaders.end())
    throw AssetError(relPath, "", "", "no loader for assets of kind " + kind);
  // Paths stay inside the assets folder.
  if (relPath.find("..") != std::string::npos)
    throw AssetError(relPath, "", "", "asset paths may not leave the assets folder");
  std::string error;
  // A loader may itself call Load for other assets: inserting into a std::map leaves `li` valid.
  std::shared_ptr<void> p = li->second(FullPath(relPath), relPath, error);
  if (!p) throw AssetError(relPath, "", "", error.empty() ? "cannot load" : error);
  // Only successes are stored, so a failed load is tried again on the next request.
  db.cache[key] = p;
  return p;
}

GameObject* AssetDatabase::LoadTemplate(const std::string& relPath) {
  auto& db = D();
  auto it = db.templateRoots.find(relPath);
  // An id that no longer resolves falls through to a fresh load, which then replaces the entry.
  if (it != db.templateRoots.end())
    if (auto* go = static_cast<GameObject*>(Object::Resolve(it->second))) return go;
  if (relPath.find("..") != std::string::npos)
    throw AssetError(relPath, "", "", "template paths may not leave the assets folder");
  // Catches cycles: if loading A leads to B and B asks for A again, A is still in the set and this
  // throws instead of recursing without end.
  if (db.loadingTemplates.count(relPath))
    throw AssetError(relPath, "", "", "template refers to itself");
  if (!db.templates) db.templates = std::make_unique<Scene>("__templates", -1);
  db.loadingTemplates.insert(relPath);
  GameObject* root = nullptr;
  try {
    root = SceneLoader::LoadTemplateInto(*db.templates, relPath);
  } catch (...) {
    // Without this, a later attempt at the same path would be reported as referring to itself.
    db.loadingTemplates.erase(relPath);
    throw;
  }
  db.loadingTemplates.erase(relPath);
  db.templateRoots[relPath] = root->GetInstanceID();
  return root;
}

// Loaders stay registered, so assets can be loaded anew afterwards. Dropping the cache releases
// only its own share of each asset; one still held elsewhere lives on.
void AssetDatabase::Clear() {
  auto& db = D();
  if (db.templates) {
    // Runs while the scene still exists; the reset after it frees the scene, and the next
    // LoadTemplate makes a new one.
    Lifecycle::DestroyScene(db.templates.get());
    db.templates.reset();
  }
  db.templateRoots.clear();
  db.cache.clear();
}

}  // namespace engine
