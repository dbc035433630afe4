/*
 * Keeps the reminder schedule in memory and in one JSON file, and moves due entries to the desktop
 * or to a banner list. A process-wide instance lives behind Installed(), and an engine module
 * polls it from EndFrame, so delivery needs no thread or timer. Load runs once in the constructor;
 * after that the vectors are the truth, and changes to them end in Store, which rewrites the whole
 * file. A scheduled entry leaves through DeliverDue, and a banner through TakeBanners or the size
 * limit in Schedule.
 */
#include "engine/services/NotificationService.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/FileService.h"
#include "engine/runtime/Engine.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr size_t MAX_FILE_BYTES = 256 * 1024;
constexpr size_t MAX_TEXT_BYTES = 512;

// Holds null until Instance or SetInstance fills it, and again after the module's Shutdown.
std::unique_ptr<NotificationService>& Installed() {
  static std::unique_ptr<NotificationService> service;
  return service;
}

/// Looks for due notifications about once a second of real time.
class NotificationModule : public EngineModule {
 public:
  // The flag follows the module's lifetime, so EnsureModule can add a new module once the engine
  // has destroyed the old one.
  NotificationModule() { installed = true; }
  ~NotificationModule() override { installed = false; }
  void EndFrame() override {
    // The steady clock keeps the one-second pace even when the system time is changed; due times
    // are compared with the service's own clock instead.
    auto now = std::chrono::steady_clock::now();
    if (now < _next) return;
    _next = now + std::chrono::seconds(1);
    // Asks Installed() rather than Instance(), so a frame does not create a service that nobody
    // has used yet.
    if (Installed()) Installed()->DeliverDue();
  }
  void Shutdown() override { Installed().reset(); }
  static inline bool installed = false;

 private:
  std::chrono::steady_clock::time_point _next{};
};

void EnsureModule() {
  if (!NotificationModule::installed)
    Engine::instance().AddModule(std::make_unique<NotificationModule>());
}

json ToJson(const LocalNotification& n) {
  return json{{"id", n.id},
              {"title", n.title},
              {"text", n.text},
              {"channel", n.channelId},
              {"fireTime", n.fireTimeSec}};
}

// False on a missing or mistyped field; `n` may then be partly filled, so the caller must drop it.
bool FromJson(const json& j, LocalNotification& n) {
  if (!j.is_object()) return false;
  try {
    n.id = j.at("id").get<int64_t>();
    n.title = j.at("title").get<std::string>().substr(0, MAX_TEXT_BYTES);
    n.text = j.at("text").get<std::string>().substr(0, MAX_TEXT_BYTES);
    n.channelId = j.at("channel").get<std::string>().substr(0, MAX_TEXT_BYTES);
    n.fireTimeSec = j.at("fireTime").get<int64_t>();
  } catch (const json::exception&) {
    return false;
  }
  return true;
}

}  // namespace

NotificationService::NotificationService(std::string folder,
                                         std::unique_ptr<DesktopNotifier> desktop,
                                         std::function<int64_t()> clock)
    : _path(folder + "/" + FILE_NAME), _desktop(std::move(desktop)), _clock(std::move(clock)) {
  if (!_clock)
    _clock = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  Load();
}

NotificationService& NotificationService::Instance() {
  auto& s = Installed();
  if (!s) {
    std::unique_ptr<DesktopNotifier> desktop;
    // Tests and tools never post to the desktop of whoever runs them.
    if (!Application::isHeadless()) desktop = DesktopNotifier::System();
    s = std::make_unique<NotificationService>(Application::persistentDataPath(),
                                              std::move(desktop));
  }
  // Runs on every call, not just on creation, because the module may have gone while the service
  // stayed or was set anew.
  EnsureModule();
  return *s;
}

void NotificationService::SetInstance(std::unique_ptr<NotificationService> service) {
  Installed() = std::move(service);
  if (Installed()) EnsureModule();
}

void NotificationService::Load() {
  FileService::RemoveStaleTemporaries(_path);
  FileReadResult read = FileService::ReadWhole(_path, MAX_FILE_BYTES);
  if (read.status == FileReadResult::Status::Missing) return;
  // With exceptions turned off, a syntax error yields a discarded value, which is no object, so
  // bad JSON and a failed read share the warning below.
  json j = read.ok() ? json::parse(read.data, nullptr, false) : json();
  if (!j.is_object()) {
    Log::Warning("notifications", _path + ": unreadable; starting with no reminders");
    return;
  }
  if (auto cs = j.find("channels"); cs != j.end() && cs->is_array()) {
    for (const json& c : *cs) {
      if (!c.is_object() || !c.contains("id") || !c["id"].is_string()) continue;
      NotificationChannel ch;
      ch.id = c["id"].get<std::string>();
      ch.name = c.value("name", "");
      ch.description = c.value("description", "");
      // A missing importance becomes 3, and one outside the range is pulled to its edge: 9 becomes
      // 5.
      ch.importance = std::clamp(c.value("importance", 3), 1, 5);
      _channels.push_back(ch);
    }
  }
  // Either list takes up to MAX_KEPT entries here; the limit on both together is applied by the
  // next Schedule.
  for (auto [key, list] : {std::pair{"scheduled", &_scheduled}, std::pair{"banners", &_banners}}) {
    if (auto ns = j.find(key); ns != j.end() && ns->is_array())
      for (const json& e : *ns) {
        LocalNotification n;
        if (FromJson(e, n) && list->size() < MAX_KEPT) list->push_back(n);
      }
  }
  // The counter must end above every kept id, or a new reminder could share one. A stored nextId
  // of 3 beside a kept id 7 gives 8.
  _nextId = std::max<int64_t>(1, j.value("nextId", int64_t{1}));
  for (auto* list : {&_scheduled, &_banners})
    for (const LocalNotification& n : *list) _nextId = std::max(_nextId, n.id + 1);
}

void NotificationService::Store() {
  json j{{"channels", json::array()},
         {"scheduled", json::array()},
         {"banners", json::array()},
         {"nextId", _nextId}};
  for (const NotificationChannel& c : _channels)
    j["channels"].push_back({{"id", c.id},
                             {"name", c.name},
                             {"description", c.description},
                             {"importance", c.importance}});
  for (const LocalNotification& n : _scheduled) j["scheduled"].push_back(ToJson(n));
  for (const LocalNotification& n : _banners) j["banners"].push_back(ToJson(n));
  // Loading cuts texts at a byte count, which can split a UTF-8 character. The replace handler
  // writes a substitute for it, where the default handler would throw.
  FileWriteResult w =
      FileService::ReplaceWhole(_path, j.dump(1, ' ', false, json::error_handler_t::replace));
  if (w.ok()) {
    // Remembering the last error logs a repeated failure once; a success clears it, so the same
    // failure is logged again if it returns.
    _lastError.clear();
  } else if (w.error != _lastError) {
    _lastError = w.error;
    Log::Warning("notifications", "cannot store the reminders: " + w.error);
  }
}

// The pointer leads into _channels, so a later RegisterChannel may invalidate it.
const NotificationChannel* NotificationService::FindChannel(const std::string& id) const {
  for (const NotificationChannel& c : _channels)
    if (c.id == id) return &c;
  return nullptr;
}

void NotificationService::RegisterChannel(const NotificationChannel& channel) {
  for (NotificationChannel& c : _channels) {
    if (c.id == channel.id) {
      c = channel;
      Store();
      return;
    }
  }
  _channels.push_back(channel);
  Store();
}

int64_t NotificationService::Schedule(LocalNotification n) {
  n.id = _nextId++;
  _scheduled.push_back(n);
  // Banners give way before reminders still to come. With none left, the reminder scheduled first
  // goes, whatever its fire time; the new one sits at the end and stays.
  while (_scheduled.size() + _banners.size() > MAX_KEPT) {
    auto& oldest = _banners.empty() ? _scheduled : _banners;
    oldest.erase(oldest.begin());
  }
  Store();
  return n.id;
}

void NotificationService::DeliverDue() {
  int64_t now = _clock();
  bool changed = false;
  // The desktop is asked at most once per call, and not at all when nothing is due.
  bool desktopChecked = false, desktop = false;
  for (size_t i = 0; i < _scheduled.size();) {
    if (_scheduled[i].fireTimeSec > now) {
      ++i;
      continue;
    }
    LocalNotification n = _scheduled[i];
    // Erasing moves the next entry to index i, so i stays put here; the copy above keeps the entry
    // alive.
    _scheduled.erase(_scheduled.begin() + static_cast<long>(i));
    changed = true;
    if (!desktopChecked) {
      desktopChecked = true;
      desktop = _desktop && _desktop->Available();
    }
    if (desktop && _desktop->Show(n, FindChannel(n.channelId))) {
      Log::Info("notifications", "shown on the desktop: " + n.title);
    } else {
      _banners.push_back(n);
    }
  }
  if (changed) Store();
}

std::vector<LocalNotification> NotificationService::TakeBanners() {
  // Picks up what fell due since the last poll, so the caller need not wait for the module.
  DeliverDue();
  std::vector<LocalNotification> out;
  out.swap(_banners);
  // Stores the emptied list, so the next run does not show these banners again.
  if (!out.empty()) Store();
  return out;
}

}  // namespace engine
