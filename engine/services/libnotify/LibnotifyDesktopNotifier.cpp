// The freedesktop notification service through libnotify (D-Bus). The library is opened when a
// reminder first falls due, not at start: it brings GIO, GdkPixbuf and their own libraries,
// whose loading and linking every start paid for, while most runs show no notification at all.
// Without it (or without its functions) reminders show as title-menu banners, as without a
// notification server.

#include <dlfcn.h>
#include <libnotify/notify.h>

#include "engine/core/Log.h"
#include "engine/services/NotificationService.h"

namespace engine {

namespace {

/// The functions used, looked up in the opened library (GLib's own come along with it).
struct Libnotify {
  decltype(&notify_init) init = nullptr;
  decltype(&notify_uninit) uninit = nullptr;
  decltype(&notify_get_server_info) serverInfo = nullptr;
  decltype(&notify_notification_new) newNote = nullptr;
  decltype(&notify_notification_set_urgency) setUrgency = nullptr;
  decltype(&notify_notification_show) show = nullptr;
  decltype(&g_free) free = nullptr;
  decltype(&g_error_free) errorFree = nullptr;
  decltype(&g_object_unref) unref = nullptr;
  void* handle = nullptr;

  bool Open() {
    handle = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      Log::Info("notifications", std::string("no desktop notifications: ") +
                                     (why ? why : "libnotify.so.4 not found"));
      return false;
    }
    bool found = Find(init, "notify_init") && Find(uninit, "notify_uninit") &&
                 Find(serverInfo, "notify_get_server_info") &&
                 Find(newNote, "notify_notification_new") &&
                 Find(setUrgency, "notify_notification_set_urgency") &&
                 Find(show, "notify_notification_show") && Find(free, "g_free") &&
                 Find(errorFree, "g_error_free") && Find(unref, "g_object_unref");
    if (!found) {
      Log::Info("notifications", "no desktop notifications: libnotify.so.4 lacks a function");
      dlclose(handle);
      handle = nullptr;
    }
    return found;
  }

  template <typename F>
  bool Find(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(handle, name));
    return f != nullptr;
  }
};

class LibnotifyDesktopNotifier : public DesktopNotifier {
 public:
  // The library stays loaded to the end (GLib keeps threads and types of its own alive).
  ~LibnotifyDesktopNotifier() override {
    if (_initialised) _lib.uninit();
  }

  bool Available() override {
    if (!_tried) {
      _tried = true;
      _opened = _lib.Open();
    }
    if (!_opened) return false;
    if (!_initialised) _initialised = _lib.init("Quarterturn");
    if (!_initialised) return false;
    char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
    // Asks the session bus whether a notification server is running.
    gboolean ok = _lib.serverInfo(&name, &vendor, &version, &spec);
    _lib.free(name);
    _lib.free(vendor);
    _lib.free(version);
    _lib.free(spec);
    return ok;
  }

  bool Show(const LocalNotification& n, const NotificationChannel* channel) override {
    if (!_initialised) return false;
    NotifyNotification* note = _lib.newNote(n.title.c_str(), n.text.c_str(), nullptr);
    if (!note) return false;
    int importance = channel ? channel->importance : 3;
    _lib.setUrgency(note, importance <= 2   ? NOTIFY_URGENCY_LOW
                          : importance >= 4 ? NOTIFY_URGENCY_CRITICAL
                                            : NOTIFY_URGENCY_NORMAL);
    GError* error = nullptr;
    gboolean shown = _lib.show(note, &error);
    if (error) _lib.errorFree(error);
    _lib.unref(note);
    return shown;
  }

 private:
  Libnotify _lib;
  bool _tried = false, _opened = false, _initialised = false;
};

}  // namespace

std::unique_ptr<DesktopNotifier> DesktopNotifier::System() {
  return std::make_unique<LibnotifyDesktopNotifier>();
}

}  // namespace engine
