/*
 * Connects the UI toolkit to the engine's type registry and resource loading, so that components
 * can be found by name and font files by extension.
 */
#include "platform/ui/register.h"

#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/scene/resources.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/shadow.h"
#include "platform/ui/text.h"

namespace engine {

// Content names component classes by these strings, so changing one breaks content that uses it,
// while renaming only the C++ class does not. Graphic, the base of the image classes, gets no name
// of its own here.
void RegisterUiComponents(TypeRegistry& types) {
  types.Register<Canvas>("Canvas");
  types.Register<CanvasScaler>("CanvasScaler");
  types.Register<CanvasGroup>("CanvasGroup");
  types.Register<GraphicRaycaster>("GraphicRaycaster");
  types.Register<Image>("Image");
  types.Register<RawImage>("RawImage");
  types.Register<Text>("Text");
  types.Register<Shadow>("Shadow");
  types.Register<Outline>("Outline");
  types.Register<Selectable>("Selectable");
  types.Register<Button>("Button");
  types.Register<GridLayoutGroup>("GridLayoutGroup");
  types.Register<EventSystem>("EventSystem");
  types.Register<EventTrigger>("EventTrigger");
}

void RegisterUiResources(Runtime& runtime) {
  // One loader function serves all three extensions, which are given with their leading dot.
  runtime.GetResources().RegisterLoader("font", {".ttf", ".otf", ".ttc"}, &LoadFontFile);
}

}  // namespace engine
