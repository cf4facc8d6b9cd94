// Registers the access-tracking and device-information components of the kit.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace kit {

void RegisterAccessDeviceComponents(engine::TypeRegistry& types);

}  // namespace kit
