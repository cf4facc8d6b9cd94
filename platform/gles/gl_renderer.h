// GlRenderer: draws one frame of a Runtime with OpenGL ES 3.0 — every camera (render
// textures first), its meshes, outlines, particles and night-vision effect, then the
// canvases with their images, raw images and texts. It only reads the engine's data.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gles/letterbox.h"
#include "platform/gles/text_rasteriser.h"

namespace engine {

class Runtime;

class GlRenderer {
 public:
  // Texts are drawn by `text`; none: the stb_truetype rasteriser.
  explicit GlRenderer(Runtime& runtime, std::unique_ptr<TextRasteriser> text = nullptr);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Call once the GLES 3 context is current; compiles the programs. False (and a log
  // line) when a program does not build.
  bool Init();
  // One frame into the default framebuffer of the given size.
  void Render(int drawableWidth, int drawableHeight);
  // One frame drawn inside `game` only; the rest of the drawable is cleared to black.
  void Render(int drawableWidth, int drawableHeight, PixelRect game);
  // The default framebuffer as RGBA bytes, rows from the top.
  bool ReadPixels(int w, int h, std::vector<uint8_t>& rgba);
  // The draw calls the last Render made.
  int DrawCalls() const;
  // Opaque meshes gathered into merged and instanced draws (the default), or each drawn
  // on its own: the same picture either way.
  void SetBatching(bool on);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
