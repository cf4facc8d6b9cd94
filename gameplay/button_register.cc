/*
 * Registers the button and settings-view components under their type names, and the click handlers
 * under "Type.OnClick" names. The two lists are kept by hand, so a new button needs a line in
 * each, with the same spelling of its type.
 */
#include "gameplay/button_register.h"

#include "gameplay/button_close.h"
#include "gameplay/button_config.h"
#include "gameplay/button_hint.h"
#include "gameplay/button_next_stage.h"
#include "gameplay/button_restart.h"
#include "gameplay/button_setting.h"
#include "gameplay/config_option.h"
#include "gameplay/config_value.h"
#include "gameplay/view_config.h"
#include "platform/core/registry.h"

namespace sniper {

namespace {
// Builds the method name from the type name, so ButtonClose becomes "ButtonClose.OnClick". T has
// to declare OnClick itself: for an inherited one, &T::OnClick is a pointer to a member of the
// base class, and T is lost.
template <class T>
void RegisterClick(engine::MethodRegistry& methods, const char* typeName) {
  methods.Register<&T::OnClick>(std::string(typeName) + ".OnClick");
}
}  // namespace

void RegisterButtonComponents(engine::TypeRegistry& types) {
  types.Register<ButtonClose>("ButtonClose");
  types.Register<ButtonConfig>("ButtonConfig");
  types.Register<ButtonHint>("ButtonHint");
  types.Register<ButtonNextStage>("ButtonNextStage");
  types.Register<ButtonRestart>("ButtonRestart");
  types.Register<ButtonSetting>("ButtonSetting");
  types.Register<ConfigOption>("ConfigOption");
  types.Register<ConfigValue>("ConfigValue");
  types.Register<ButtonStep>("ButtonStep");
  types.Register<ViewBehaviour>("ViewBehaviour");
  types.Register<ViewConfig>("ViewConfig");
}

// ConfigValue, ViewBehaviour and ViewConfig are registered as types only and have no entry here.
void RegisterButtonMethods(engine::MethodRegistry& methods) {
  RegisterClick<ButtonClose>(methods, "ButtonClose");
  RegisterClick<ButtonConfig>(methods, "ButtonConfig");
  RegisterClick<ButtonHint>(methods, "ButtonHint");
  RegisterClick<ButtonNextStage>(methods, "ButtonNextStage");
  RegisterClick<ButtonRestart>(methods, "ButtonRestart");
  RegisterClick<ButtonSetting>(methods, "ButtonSetting");
  RegisterClick<ConfigOption>(methods, "ConfigOption");
  RegisterClick<ButtonStep>(methods, "ButtonStep");
}

}  // namespace sniper
