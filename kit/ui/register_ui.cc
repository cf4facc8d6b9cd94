/*
 * Enters the common managers, screens and smaller interface components in the registry the caller
 * passes in, each under its own class name. It is a plain list and keeps no state.
 */
#include "kit/ui/register_ui.h"

#include "kit/services/game_manager.h"
#include "kit/services/notification_manager.h"
#include "kit/services/publish_manager.h"
#include "kit/ui/billboard.h"
#include "kit/ui/caution_screen.h"
#include "kit/ui/common_ui.h"
#include "kit/ui/gradient_background.h"
#include "kit/ui/list_indicator.h"
#include "kit/ui/logo_screen.h"
#include "kit/ui/rate_app.h"
#include "kit/ui/settings_screen.h"
#include "kit/ui/social_screen.h"

namespace kit {

// Each call pairs one type with one string. Renaming a class changes the template argument but not
// the literal beside it, so the two have to be kept in step by hand.
void RegisterCommonUiComponents(engine::TypeRegistry& types) {
  types.Register<GameManager>("GameManager");
  types.Register<PublishManager>("PublishManager");
  types.Register<NotificationManager>("NotificationManager");
  types.Register<CommonUI>("CommonUI");
  types.Register<CautionScreen>("CautionScreen");
  types.Register<LogoScreen>("LogoScreen");
  types.Register<RateAppScreen>("RateAppScreen");
  types.Register<RateAppBox>("RateAppBox");
  types.Register<RateStar>("RateStar");
  types.Register<SocialScreen>("SocialScreen");
  types.Register<SettingsScreen>("SettingsScreen");
  types.Register<SettingsButton>("SettingsButton");
  types.Register<ListIndicator>("ListIndicator");
  types.Register<Billboard>("Billboard");
  types.Register<GradientBackground>("GradientBackground");
}

}  // namespace kit
