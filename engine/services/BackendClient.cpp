/*
 * Chooses, builds and holds the process-wide back-end client. Make turns a location into a queued
 * client over an embedded or HTTP transport, and Instance calls it on first use and keeps the
 * result in one shared slot. Installing a client also registers an engine module, which ticks
 * whatever is in the slot each frame and empties it at shutdown. Answers therefore reach their
 * callbacks through the engine's frame, not through the code that sent the request.
 */
#include "engine/services/BackendClient.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Options.h"
#include "engine/services/DeviceIdentity.h"
#include "engine/services/EmbeddedBackendTransport.h"
#include "engine/services/QueuedBackendClient.h"
#include "engine/services/Sha256.h"
#ifndef QT_NO_HTTP_BACKEND
#include "engine/services/http/HttpBackendTransport.h"
#endif

namespace engine {

namespace {

std::unique_ptr<BackendClient>& Installed() {
  static std::unique_ptr<BackendClient> client;
  return client;
}

/// Delivers the back-end's answers once per frame, right after input, and drops the client
/// when the engine shuts down (which stops its worker).
class BackendModule : public EngineModule {
 public:
  // The flag follows the module's lifetime, so EnsureModule adds no second module while one exists
  // and can add a new one after the old is destroyed.
  BackendModule() { installed = true; }
  ~BackendModule() override { installed = false; }
  void BeginFrame(uint64_t) override {
    // The slot may be empty after SetInstance(nullptr). Testing it here, instead of calling
    // Instance, keeps a frame from creating a client.
    if (Installed()) Installed()->Tick();
  }
  void Shutdown() override { Installed().reset(); }
  static inline bool installed = false;
};

void EnsureModule() {
  if (!BackendModule::installed) Engine::instance().AddModule(std::make_unique<BackendModule>());
}

/// What this installation calls itself to the back-end: derived from the device identity,
/// under its own name, so the identifier that binds the save file is never sent anywhere.
std::string BackendDeviceId() {
  // The prefix makes this hash differ from a plain hash of the identifier, while the same device
  // still gets the same result on each run.
  std::string id = DeviceIdentity::System()->UniqueIdentifier();
  return Sha256::ToHex(Sha256::Hash("quarterturn-backend:" + id));
}

}  // namespace

std::string BackendEntry::GetString(const std::string& key) const {
  auto it = stringAttributes.find(key);
  return it == stringAttributes.end() ? std::string() : it->second;
}

std::optional<int64_t> BackendEntry::GetNumber(const std::string& key) const {
  auto it = numberAttributes.find(key);
  if (it == numberAttributes.end()) return std::nullopt;
  return it->second;
}

// On a null return the caller finds the reason in `error`. The embedded branch returns before any
// failing path, which Instance relies on for its fallback.
std::unique_ptr<BackendClient> BackendClient::Make(const std::string& location,
                                                   std::string& error) {
  if (location.empty() || location == "embedded") {
    auto client = std::make_unique<QueuedBackendClient>(
        std::make_unique<EmbeddedBackendTransport>(Application::persistentDataPath()),
        BackendDeviceId());
    client->SetLockstep(Options::current().backendLockstep);
    return client;
  }
#ifndef QT_NO_HTTP_BACKEND
  HttpBackendTransport::Settings settings;
  settings.caFile = Options::current().backendCaFile;
  auto http = HttpBackendTransport::Make(location, settings, error);
  if (!http) return nullptr;
  auto client = std::make_unique<QueuedBackendClient>(std::move(http), BackendDeviceId());
  client->SetLockstep(Options::current().backendLockstep);
  return client;
#else
  error = "this build has no HTTP back-end; use the embedded one";
  return nullptr;
#endif
}

BackendClient& BackendClient::Instance() {
  auto& c = Installed();
  if (!c) {
    // The command-line option wins over the stored preference; if both are empty, Make selects the
    // embedded transport.
    std::string location = Options::current().backendUrl;
    if (location.empty()) location = Prefs::GetString("backend");
    std::string error;
    c = Make(location, error);
    if (!c) {
      Log::Warning("backend", error + "; using the embedded board");
      // The empty location cannot yield null, so the Describe call below has a client to work on.
      c = Make("", error);
    }
    Log::Info("backend", "leaderboard at " + c->Describe());
  }
  EnsureModule();
  return *c;
}

void BackendClient::SetInstance(std::unique_ptr<BackendClient> client) {
  // The assignment destroys the previous client. A null argument leaves the slot empty, and the
  // next Instance call then reads the options again.
  Installed() = std::move(client);
  if (Installed()) EnsureModule();
}

bool BackendClient::HasInstance() {
  return static_cast<bool>(Installed());
}

}  // namespace engine
