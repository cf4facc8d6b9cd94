// Registers the kit's player-name service. The advert front is abstract: an app
// registers its own provider class.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace kit {

void RegisterNamesAndAdsComponents(engine::TypeRegistry& types);

}  // namespace kit
