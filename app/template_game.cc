// The template game's entry: the ball rolling to its goal, on content/template.
#include "app/template_bot.h"
#include "kit/game/game_entry.h"
#include "platform/input/input.h"
#include "template/sdk_hooks_register.h"
#include "template/template_register.h"

namespace tmpl {
namespace {

// Called through the pointer in the entry below, to prepare a runtime for this game alone; none of
// the sniper modules are registered.
void RegisterTypes(engine::Runtime& runtime) {
  kit::RegisterKit(runtime);
  tmpl::RegisterSdkHookComponents(runtime.Types());
  tmpl::RegisterTemplateGame(runtime);
  runtime.Service<engine::Input>();
}

}  // namespace

const kit::GameEntry& Game() {
  // Built on the first call and shared by later ones, so the returned reference stays valid. It
  // names no strategy check; TemplateBot::Configure does the refusing.
  static const kit::GameEntry entry{"template", "the template game loop: a ball rolls to its goal",
                                    "content/template", &RegisterTypes,
                                    [](engine::Runtime& runtime) -> kit::GameBot& {
                                      return runtime.Service<longshot::TemplateBot>();
                                    }};
  return entry;
}

}  // namespace tmpl
