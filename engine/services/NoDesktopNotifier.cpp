// Builds without libnotify (the browser) have no desktop notifications: reminders become
// title-menu banners.

#ifdef QT_NO_LIBNOTIFY
#include "engine/services/NotificationService.h"

namespace engine {
std::unique_ptr<DesktopNotifier> DesktopNotifier::System() {
  return nullptr;
}
}  // namespace engine
#endif
