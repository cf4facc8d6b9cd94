// Registers the kit's player-name service. The advert front is abstract: an app
// registers its own provider class.
#pragma once

namespace engine {
class TypeRegistry;
}

void RegisterNamesAndAdsComponents(engine::TypeRegistry& types);
