/*
 * Registers the kit's component types with one registry by calling the register function of each
 * group in turn, so a new group needs its include and its call here to be part of the kit.
 */
#include "kit/services/register.h"

#include "kit/services/register_access_device.h"
#include "kit/services/register_names_ads.h"
#include "kit/services/register_pool_atlas.h"
#include "kit/services/register_sound.h"
#include "kit/services/register_web.h"
#include "kit/ui/register_resolution_joystick.h"
#include "kit/ui/register_ui.h"

namespace kit {

void RegisterKitComponents(engine::TypeRegistry& types) {
  RegisterSoundManagerComponents(types);
  RegisterAccessDeviceComponents(types);
  RegisterPoolAndAtlasComponents(types);
  RegisterNamesAndAdsComponents(types);
  RegisterResolutionAndJoystickComponents(types);
  RegisterCommonUiComponents(types);
  RegisterWebComponents(types);
}

}  // namespace kit
