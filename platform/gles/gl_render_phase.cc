/*
 * Ties the GL renderer to the runtime's frame: the phase is registered from construction to
 * destruction, and each Render() draws into the whole drawable or the game area.
 */
#include "platform/gles/gl_render_phase.h"

namespace engine {

GlRenderPhase::GlRenderPhase(Runtime& runtime, GlRenderer& renderer, DrawableSize size)
    : runtime_(runtime), renderer_(renderer), size_(std::move(size)) {
  runtime_.AddSubsystem(this);
}

GlRenderPhase::~GlRenderPhase() {
  runtime_.RemoveSubsystem(this);
}

void GlRenderPhase::Render(Runtime&) {
  // A frame turned down here is not counted and does not run the after-draw hook.
  if (draw_ && !draw_()) return;
  int w = 0, h = 0;
  size_(w, h);
  if (area_)
    renderer_.Render(w, h, area_());
  else
    renderer_.Render(w, h);
  ++frames_;
  if (afterDraw_) afterDraw_();
}

}  // namespace engine
