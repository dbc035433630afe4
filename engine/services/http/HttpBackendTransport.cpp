/*
 * Splits a back-end address into origin and path prefix and passes them to a module opened at run
 * time, which returns the object that does the talking. The module's entry function is found on
 * the first successful Make and reused under a mutex; Send and Cancel then simply forward to the
 * link.
 */
#include "engine/services/http/HttpBackendTransport.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace engine {

namespace {
using OpenLink = BackendTransport* (*)(const std::string& origin, const std::string& prefix,
                                       bool https, const HttpBackendTransport::Settings&);

// Returned by reference so that the setter can assign to it. The mutex in LinkOpener does not
// cover that assignment, so set the path while no other thread is in Make.
std::string& ModulePathForTests() {
  static std::string path;
  return path;
}

std::vector<std::string> ModuleCandidates() {
  if (!ModulePathForTests().empty()) return {ModulePathForTests()};
  std::vector<std::string> out;
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    out.push_back((exe.parent_path() / HttpBackendTransport::MODULE_NAME).string());
#ifdef QT_INSTALLED_HTTP_MODULE_REL
    out.push_back((exe.parent_path() / QT_INSTALLED_HTTP_MODULE_REL).lexically_normal().string());
#endif
  }
#if defined(QT_BUILT_HTTP_MODULE) && defined(QT_BUILD_TREE)
  // Only programs that run inside the build folder (the tests) take the module from there: an
  // installed program must never load code from wherever it happened to be built.
  if (!ec) {
    const std::string tree = std::filesystem::path(QT_BUILD_TREE).lexically_normal().string();
    const std::string at = exe.lexically_normal().string();
    // The slash test keeps out sibling folders: with the tree /w/build, character 8 of
    // /w/build/app is a slash, but in /w/build2/app it is 2. The length test makes that index
    // valid.
    if (at.size() > tree.size() && at.compare(0, tree.size(), tree) == 0 && at[tree.size()] == '/')
      out.push_back(QT_BUILT_HTTP_MODULE);
  }
#endif
  return out;
}

/// Opens the module once per run (only by absolute paths, never through the library search
/// path); null with the reason when no candidate opens.
OpenLink LinkOpener(std::string& error) {
  static std::mutex lock;
  static OpenLink opener = nullptr;
  static std::string opened;
  std::lock_guard<std::mutex> guard(lock);
  std::vector<std::string> candidates = ModuleCandidates();
  // Only a success is remembered; after a failure the next Make tries the candidates again.
  if (opener && (ModulePathForTests().empty() || opened == ModulePathForTests())) return opener;
  std::string why;
  for (const std::string& path : candidates) {
    if (!std::filesystem::path(path).is_absolute()) continue;
    void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* e = ::dlerror();
      // The first failure is kept unless a later candidate exists on disk, whose reason tells more
      // than a missing file does.
      if (why.empty() || std::filesystem::exists(path)) why = e ? e : path;
      continue;
    }
    // The cast is unchecked, so OpenLink must match the parameters of qt_http_link_open in the
    // module exactly.
    if (auto* f = reinterpret_cast<OpenLink>(::dlsym(lib, "qt_http_link_open"))) {
      opener = f;
      opened = path;
      return opener;
    }
    why = path + ": not the game's HTTP module";
  }
  error = "the HTTP back-end is not available (" + (why.empty() ? "no module" : why) + ")";
  return nullptr;
}
}  // namespace

std::unique_ptr<HttpBackendTransport> HttpBackendTransport::Make(const std::string& url,
                                                                 Settings settings,
                                                                 std::string& error) {
  size_t scheme = url.find("://");
  std::string kind = scheme == std::string::npos ? "" : url.substr(0, scheme);
  if (kind != "http" && kind != "https") {
    error = "the back-end address must start with http:// or https://: " + url;
    return nullptr;
  }
  size_t slash = url.find('/', scheme + 3);
  std::string origin = url.substr(0, slash);
  std::string prefix = slash == std::string::npos ? "" : url.substr(slash);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  if (origin.size() <= scheme + 3) {
    error = "the back-end address has no host: " + url;
    return nullptr;
  }
  OpenLink open = LinkOpener(error);
  if (!open) return nullptr;
  std::unique_ptr<HttpBackendTransport> t(new HttpBackendTransport());
  t->_url = url;
  t->_link.reset(open(origin, prefix, kind == "https", settings));
  if (!t->_link) {
    error = "cannot use the back-end address " + url;
    return nullptr;
  }
  return t;
}

// The link's destructor is code inside the module, which therefore has to stay loaded while a
// transport lives.
HttpBackendTransport::~HttpBackendTransport() = default;

WireReply HttpBackendTransport::Send(const WireRequest& r) {
  return _link->Send(r);
}

// Takes no lock, so it reaches the link even while another thread is waiting in Send.
void HttpBackendTransport::Cancel() {
  _link->Cancel();
}

void HttpBackendTransport::SetModulePathForTests(std::string path) {
  ModulePathForTests() = std::move(path);
}

}  // namespace engine
