/*
 * Registers the access and device components under their class names; the header only declares the
 * registry type, so its full definition is included here.
 */
#include "kit/services/register_access_device.h"

#include "kit/services/access_manager.h"
#include "kit/services/device_manager.h"
#include "platform/core/registry.h"

namespace kit {

void RegisterAccessDeviceComponents(engine::TypeRegistry& types) {
  types.Register<AccessManager>("AccessManager");
  types.Register<DeviceManager>("DeviceManager");
  types.Register<DeviceDisplay>("DeviceDisplay");
  types.Register<IOSInstallChecker>("IOSInstallChecker");
}

}  // namespace kit
