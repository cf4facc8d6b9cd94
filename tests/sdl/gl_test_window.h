// A hidden GLES 3 window of kW x kH pixels (SDL's offscreen driver unless a display is
// set) and a world on a manual clock with the render and UI types, for the tests that
// draw real frames. Skipped where no such window or context can be made.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/device/screen.h"
#include "platform/gles/gl_renderer.h"
#include "platform/register_engine.h"
#include "platform/render/register.h"
#include "platform/ui/register.h"

namespace engine::test {

class GlWindowTest : public ::testing::Test {
 protected:
  static constexpr int kW = 160, kH = 120;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("gl test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) GTEST_SKIP() << "no GL window: " << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) GTEST_SKIP() << "no GLES 3 context: " << SDL_GetError();

    MakeWorld();
  }
  // A fresh world of kW x kH with the render and UI types, in place of the last one.
  void MakeWorld() {
    RuntimeOptions o;
    o.clock = std::make_shared<ManualClock>(1.0 / 60);
    o.readBuildList = false;
    rt_ = std::make_unique<Runtime>(std::move(o));
    RegisterEngineComponents(*rt_);
    RegisterRenderComponents(rt_->Types());
    RegisterRenderResources(*rt_);
    RegisterUiComponents(rt_->Types());
    RegisterUiResources(*rt_);
    rt_->Service<Screen>().SetSize(kW, kH);
  }
  void TearDown() override {
    renderer_.reset();
    rt_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // The pixel at column X of row Y counted from the top of a frame read back whole.
  static Color32 At(const std::vector<uint8_t>& px, int x, int yFromTop) {
    const uint8_t* p = &px[(static_cast<size_t>(yFromTop) * kW + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::unique_ptr<Runtime> rt_;
  std::unique_ptr<GlRenderer> renderer_;
};

}  // namespace engine::test
