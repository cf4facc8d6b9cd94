// GlRenderPhase: the GLES renderer as the Render phase of the frame. It draws
// every camera once the UI is laid out, inside Runtime::Step(), so that tasks
// waiting for the end of the frame run after the frame is drawn. What must
// happen to the drawn frame before the next one (screenshots) goes in the
// after-draw hook.
#pragma once

#include <functional>

#include "platform/core/runtime.h"
#include "platform/gles/gl_renderer.h"

namespace engine {

class GlRenderPhase : public Subsystem {
 public:
  // The drawable's size in pixels, asked at each draw.
  using DrawableSize = std::function<void(int& width, int& height)>;

  // Joins the runtime's frame until it is destroyed.
  GlRenderPhase(Runtime& runtime, GlRenderer& renderer, DrawableSize size);
  ~GlRenderPhase() override;
  GlRenderPhase(const GlRenderPhase&) = delete;
  GlRenderPhase& operator=(const GlRenderPhase&) = delete;

  SubsystemOrder Order() const override { return SubsystemOrder::Draw; }
  void Render(Runtime& runtime) override;

  void SetAfterDraw(std::function<void()> afterDraw) { afterDraw_ = std::move(afterDraw); }
  // Where in the drawable the game goes, asked at each draw; the whole drawable without it.
  void SetGameArea(std::function<PixelRect()> area) { area_ = std::move(area); }
  // Whether this frame is drawn, asked at each frame; every frame without it. A page that
  // runs several game frames in one of the browser's animation frames draws the last only.
  void SetDrawWhen(std::function<bool()> draw) { draw_ = std::move(draw); }
  // Frames drawn so far.
  uint64_t Frames() const { return frames_; }

 private:
  Runtime& runtime_;
  GlRenderer& renderer_;
  DrawableSize size_;
  std::function<void()> afterDraw_;
  std::function<PixelRect()> area_;
  std::function<bool()> draw_;
  uint64_t frames_ = 0;
};

}  // namespace engine
