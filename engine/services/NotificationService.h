#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A channel notifications are posted on (a name and an importance the player may see).
struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 3;  ///< 1 (min) .. 5 (max); 3 is the default middle level
};

/// A notification scheduled for a moment.
struct LocalNotification {
  int64_t id = 0;
  std::string title;
  std::string text;
  std::string channelId;
  int64_t fireTimeSec = 0;  ///< seconds since the epoch (UTC)
};

/// The desktop's notification service, when there is one.
class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  /// Whether a notification service answers now.
  virtual bool Available() = 0;
  /// Shows it; false when the service did not take it.
  virtual bool Show(const LocalNotification& n, const NotificationChannel* channel) = 0;
  /// libnotify's notifier, or null when this build has none.
  static std::unique_ptr<DesktopNotifier> System();
};

/// Local notifications: channels and a schedule kept in the data folder
/// ("notifications.json", written whole on every change), so a reminder outlives the run that
/// scheduled it. A due notification goes to the desktop when a notification service is there;
/// otherwise it waits as a banner that the title menu shows at its next start. Headless runs
/// never touch the desktop. Main loop only.
class NotificationService {
 public:
  static constexpr const char* FILE_NAME = "notifications.json";
  /// At most this many wait at once (scheduled plus banners); the oldest go first.
  static constexpr size_t MAX_KEPT = 64;

  /// `clock` gives seconds since the epoch (the system clock when unset).
  NotificationService(std::string folder, std::unique_ptr<DesktopNotifier> desktop,
                      std::function<int64_t()> clock = {});

  void RegisterChannel(const NotificationChannel& channel);
  /// Schedules a copy (with a fresh id, which it returns) and stores the schedule at once.
  int64_t Schedule(LocalNotification n);
  const std::vector<NotificationChannel>& channels() const { return _channels; }
  const NotificationChannel* FindChannel(const std::string& id) const;
  /// Not yet due, in the order scheduled.
  const std::vector<LocalNotification>& scheduled() const { return _scheduled; }
  /// Hands every due notification to the desktop, or keeps it for the banner.
  void DeliverDue();
  /// Due notifications the desktop did not show, oldest first; taking them forgets them.
  std::vector<LocalNotification> TakeBanners();
  /// Whether the last store of the schedule failed (then it is kept in memory only).
  const std::string& lastError() const { return _lastError; }

  /// The service for the data folder, made on first use (libnotify when not headless).
  static NotificationService& Instance();
  /// Replaces the service (null: made afresh on next use).
  static void SetInstance(std::unique_ptr<NotificationService> service);

 private:
  void Load();
  void Store();

  std::string _path;
  std::unique_ptr<DesktopNotifier> _desktop;
  std::function<int64_t()> _clock;
  std::vector<NotificationChannel> _channels;
  std::vector<LocalNotification> _scheduled;
  std::vector<LocalNotification> _banners;
  int64_t _nextId = 1;
  std::string _lastError;
};

}  // namespace engine
