// The freedesktop notification service through libnotify (D-Bus).

#include <libnotify/notify.h>

#include "engine/services/NotificationService.h"

namespace engine {

namespace {

class LibnotifyDesktopNotifier : public DesktopNotifier {
 public:
  ~LibnotifyDesktopNotifier() override {
    if (_initialised) notify_uninit();
  }

  bool Available() override {
    if (!_initialised) _initialised = notify_init("Quarterturn");
    if (!_initialised) return false;
    char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
    // Asks the session bus whether a notification server is running.
    gboolean ok = notify_get_server_info(&name, &vendor, &version, &spec);
    g_free(name);
    g_free(vendor);
    g_free(version);
    g_free(spec);
    return ok;
  }

  bool Show(const LocalNotification& n, const NotificationChannel* channel) override {
    NotifyNotification* note = notify_notification_new(n.title.c_str(), n.text.c_str(), nullptr);
    if (!note) return false;
    int importance = channel ? channel->importance : 3;
    notify_notification_set_urgency(note, importance <= 2   ? NOTIFY_URGENCY_LOW
                                          : importance >= 4 ? NOTIFY_URGENCY_CRITICAL
                                                            : NOTIFY_URGENCY_NORMAL);
    GError* error = nullptr;
    gboolean shown = notify_notification_show(note, &error);
    if (error) g_error_free(error);
    g_object_unref(G_OBJECT(note));
    return shown;
  }

 private:
  bool _initialised = false;
};

}  // namespace

std::unique_ptr<DesktopNotifier> DesktopNotifier::System() {
  return std::make_unique<LibnotifyDesktopNotifier>();
}

}  // namespace engine
