#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// The identifiers that bind data to this machine. Both must stay the same across runs on one
/// machine; tests use Fixed to play "another device".
class DeviceIdentity {
 public:
  /// Where the system identity looks, in order; the defaults are the real places.
  struct Sources {
    std::vector<std::string> machineIdFiles{"/etc/machine-id", "/var/lib/dbus/machine-id"};
    /// Holds "device_id" when no machine id exists; empty means Application's data folder.
    std::string dataFolder;
    std::string graphicsDeviceFile{"/sys/class/drm/card0/device/device"};
  };

  virtual ~DeviceIdentity() = default;

  /// 32 lower-case hex digits. Derived from the machine id (hashed, so that the raw id, which
  /// the system asks applications not to expose, never leaves this class), else a random id
  /// generated once and kept in the data folder.
  virtual std::string UniqueIdentifier() const = 0;
  /// The graphics adapter's PCI device id, 0 when none is known.
  virtual int32_t GraphicsDeviceId() const = 0;

  static std::shared_ptr<DeviceIdentity> System();
  static std::shared_ptr<DeviceIdentity> System(Sources sources);
  static std::shared_ptr<DeviceIdentity> Fixed(std::string uniqueIdentifier,
                                               int32_t graphicsDeviceId);

  /// The name of the file that keeps a generated id in the data folder.
  static constexpr const char* DEVICE_ID_FILE = "device_id";
};

}  // namespace engine
