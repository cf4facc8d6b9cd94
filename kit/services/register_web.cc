/*
 * Registers the web data cache, the house-ad manager and the native house-ad component, each under
 * its class name.
 */
#include "kit/services/register_web.h"

#include "kit/services/data_manager.h"
#include "kit/services/house_ad_manager.h"
#include "kit/ui/house_ad_native.h"

namespace kit {

void RegisterWebComponents(engine::TypeRegistry& types) {
  types.Register<DataManager>("DataManager");
  types.Register<HouseAdManager>("HouseAdManager");
  types.Register<HouseAdNative>("HouseAdNative");
}

}  // namespace kit
