/*
 * Opens a real SDL window, joins it to a runtime and checks what the game sees of the events it is
 * handed. Each event goes straight to HandleEvent and not through SDL's queue; Step() then runs a
 * frame, after which Input is asked for presses, positions and touches. Quit, minimise and restore
 * are checked right after their event, with no frame between. The letterbox arithmetic and the PNG
 * writer are tested on their own, without a window.
 */
#include "platform/sdl/sdl_window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/audio/audio_system.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/device/device_info.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/register_engine.h"

namespace engine::test {
namespace {

// A real window (the offscreen driver without a display) fed synthetic SDL events; the
// game's own 9:16 shape unless a test asks for another.
class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(180, 320); }
  // GTEST_SKIP only returns from this function, but a skip raised during SetUp keeps the test body
  // from running, so no test meets a null rt_ or input_.
  void Open(int width, int height) {
    // The final 0 keeps an SDL_VIDEODRIVER that is already set, so a driver chosen from outside
    // wins.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowSettings ws;
    ws.width = width;
    ws.height = height;
    if (!window_.Open(ws)) GTEST_SKIP() << "no window or GLES 3 context: " << SDL_GetError();
    RuntimeOptions o;
    // Time comes from a manual clock with a sixtieth of a second as its step, not from the
    // machine's speed.
    o.clock = std::make_shared<ManualClock>(1.0 / 60);
    o.readBuildList = false;
    rt_ = std::make_unique<Runtime>(std::move(o));
    engine::RegisterEngineComponents(*rt_);
    window_.Attach(*rt_);
    input_ = &rt_->Service<Input>();
  }
  // x and y are window units counted from the top-left, as SDL reports them. A `which` of 0 marks
  // a real mouse, unlike SDL_TOUCH_MOUSEID.
  void Mouse(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = 0;
    e.button.x = x;
    e.button.y = y;
    window_.HandleEvent(e);
  }
  // SDL gives finger positions as fractions of the window from the top-left, so 0.25 is a quarter
  // of the way across or down.
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    window_.HandleEvent(e);
  }
  void Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    window_.HandleEvent(e);
  }
  void WindowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    window_.HandleEvent(e);
  }

  SdlWindow window_;
  // Declared after window_ and so destroyed before it: the window outlives the runtime it was
  // attached to. input_ is borrowed from this runtime.
  std::unique_ptr<Runtime> rt_;
  Input* input_ = nullptr;
};

TEST_F(SdlWindowTest, TheScreenIsTheDrawableSize) {
  // At least, not exactly: a high-density display can give more pixels than the window units asked
  // for.
  EXPECT_GE(window_.DrawableWidth(), 180);
  EXPECT_GE(window_.DrawableHeight(), 320);
  EXPECT_EQ(rt_->Service<Screen>().Width(), window_.DrawableWidth());
  EXPECT_EQ(rt_->Service<Screen>().Height(), window_.DrawableHeight());
}

TEST_F(SdlWindowTest, TheMouseActsAsOneFingerFromTheBottomLeft) {
  const float h = static_cast<float>(window_.DrawableHeight());
  // Pixels per window unit, 1 on an ordinary display. The y axis is turned over as well: there, a
  // click 50 below the top of 320 rows reads as 270.
  const float scale = window_.DrawableWidth() / 180.0f;
  Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 50);
  rt_->Step();
  EXPECT_TRUE(input_->GetMouseButtonDown(0));
  EXPECT_FLOAT_EQ(input_->MousePosition().x, 20 * scale);
  EXPECT_FLOAT_EQ(input_->MousePosition().y, h - 50 * scale);

  // A release and another button's press within one frame must both be reported by the next
  // Step().
  Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 60);
  Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 60);
  rt_->Step();
  EXPECT_TRUE(input_->GetMouseButtonUp(0));
  EXPECT_TRUE(input_->GetMouseButtonDown(1));

  // What SDL makes from touches is dropped: touches arrive as touches.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_MIDDLE;
  e.button.which = SDL_TOUCH_MOUSEID;
  window_.HandleEvent(e);
  rt_->Step();
  EXPECT_FALSE(input_->GetMouseButton(2));
}

TEST_F(SdlWindowTest, TouchesGetSmallReusedFingerIds) {
  const float w = static_cast<float>(window_.DrawableWidth());
  const float h = static_cast<float>(window_.DrawableHeight());
  // The large ids stand for SDL's arbitrary ones; the game gets the lowest free numbers, 0 and 1,
  // in order of arrival.
  Finger(SDL_FINGERDOWN, 987654321, 0.25f, 0.25f);
  Finger(SDL_FINGERDOWN, 123456789, 0.5f, 0.5f);
  rt_->Step();
  ASSERT_EQ(input_->TouchCount(), 2);
  EXPECT_EQ(input_->GetTouch(0).fingerId, 0);
  EXPECT_EQ(input_->GetTouch(1).fingerId, 1);
  EXPECT_FLOAT_EQ(input_->GetTouch(0).position.x, 0.25f * w);
  EXPECT_FLOAT_EQ(input_->GetTouch(0).position.y, 0.75f * h);

  Finger(SDL_FINGERUP, 987654321, 0.25f, 0.25f);
  Finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f);  // never went down: ignored
  rt_->Step();
  // The second frame lets the ended touch leave the list before the count is taken.
  rt_->Step();
  ASSERT_EQ(input_->TouchCount(), 1);
  Finger(SDL_FINGERDOWN, 42, 0.9f, 0.9f);
  rt_->Step();
  ASSERT_EQ(input_->TouchCount(), 2);
  // The new finger takes the freed id 0 but stands second in the list, so a touch's index and its
  // fingerId need not agree.
  EXPECT_EQ(input_->GetTouch(1).fingerId, 0);
}

TEST_F(SdlWindowTest, EscapeIsTheBackKeyAndRepeatsAreNotPresses) {
  Key(SDL_KEYDOWN, SDLK_ESCAPE);
  Key(SDL_KEYDOWN, SDLK_F1);
  rt_->Step();
  EXPECT_TRUE(input_->GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(input_->GetKeyDown("f1"));
  // A repeat while the key is held keeps GetKey true but must not raise GetKeyDown again.
  Key(SDL_KEYDOWN, SDLK_ESCAPE, true);
  rt_->Step();
  EXPECT_FALSE(input_->GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(input_->GetKey(KeyCode::Escape));
  Key(SDL_KEYUP, SDLK_ESCAPE);
  rt_->Step();
  EXPECT_TRUE(input_->GetKeyUp(KeyCode::Escape));
}

TEST_F(SdlWindowTest, ClosingTheWindowAsksTheQuitHandlers) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  auto& device = rt_->Service<Device>();
  // A single handler answering false is enough to refuse the quit. Once it is removed, the same
  // event goes through.
  int refuse = device.AddQuitHandler([] { return false; });
  window_.HandleEvent(quit);
  EXPECT_FALSE(rt_->QuitRequested());
  device.RemoveQuitHandler(refuse);
  window_.HandleEvent(quit);
  EXPECT_TRUE(rt_->QuitRequested());
}

TEST_F(SdlWindowTest, MinimisingPausesAndLosingFocusLetsGo) {
  AudioSystem& audio = rt_->Service<AudioSystem>();
  rt_->Step();
  window_.AnnounceFocus();
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(window_.Minimized());
  EXPECT_TRUE(audio.IsPaused());
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  EXPECT_FALSE(audio.IsPaused());

  Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
  Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f);
  rt_->Step();
  ASSERT_TRUE(input_->GetMouseButton(0));
  // Losing focus must release what is held, since the real button-up may go to another window and
  // leave the button stuck down.
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_FALSE(window_.Focused());
  rt_->Step();
  EXPECT_FALSE(input_->GetMouseButton(0));
  // The finger's later lift belongs to nobody now.
  Finger(SDL_FINGERUP, 77, 0.5f, 0.5f);
  rt_->Step();
  EXPECT_EQ(input_->TouchCount(), 0);
}

TEST(LetterboxTest, ThePortraitGameKeepsItsShapeInAnyWindow) {
  struct Case {
    int w, h;
    PixelRect game;
  };
  // At 1280 x 720 the width is 720 * 9 / 16 = 405 and the left bar (1280 - 405) / 2 = 437.5, cut
  // to 437. At 300 x 1000 the height stops at 300 * 21 / 9 = 700, leaving 150 above and below.
  // Shapes between 9:16 and 9:21 are filled, and an empty window still gives a 1 x 1 area.
  const Case cases[] = {
      {540, 960, {0, 0, 540, 960}},     // the game's own shape
      {1280, 720, {437, 0, 405, 720}},  // landscape: bars at the sides
      {700, 800, {125, 0, 450, 800}},   // odd-sized, wider than 9:16
      {540, 1170, {0, 0, 540, 1170}},   // a tall phone's 9:19.5 is filled
      {300, 1000, {0, 150, 300, 700}},  // taller than 9:21: bars above and below
      {0, 0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitPortrait(c.w, c.h), c.game) << c.w << "x" << c.h;
}

// A 1280 x 720 window: the world's screen is the 405 x 720 letterbox, input is mapped into
// it, and a press on a bar never reaches the game.
class LetterboxedWindowTest : public SdlWindowTest {
 protected:
  // Replaces the base SetUp, so only the wide window is opened.
  void SetUp() override { Open(1280, 720); }
};

TEST_F(LetterboxedWindowTest, TheScreenIsTheLetterboxAndInputIsMappedIntoIt) {
  // The numbers below are literal pixels and hold only when one window unit is one pixel.
  if (window_.DrawableWidth() != 1280 || window_.DrawableHeight() != 720)
    GTEST_SKIP() << "the drawable is not 1280 x 720 here";
  const PixelRect game = window_.GameArea();
  EXPECT_EQ(game, (PixelRect{437, 0, 405, 720}));
  EXPECT_EQ(rt_->Service<Screen>().Width(), 405);
  EXPECT_EQ(rt_->Service<Screen>().Height(), 720);

  // A click in the middle of the window is the middle of the game.
  Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360);
  rt_->Step();
  EXPECT_TRUE(input_->GetMouseButtonDown(0));
  EXPECT_FLOAT_EQ(input_->MousePosition().x, 640 - 437);
  EXPECT_FLOAT_EQ(input_->MousePosition().y, 360);
  // A drag that ends over a bar is released there, off the game's edge.
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 1000;
  move.motion.y = 100;
  window_.HandleEvent(move);
  Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1000, 100);
  rt_->Step();
  EXPECT_TRUE(input_->GetMouseButtonUp(0));
  // 563 lies beyond the game's width of 405: the position is not clamped while a press that began
  // inside is being released. The height is 720 - 100 = 620.
  EXPECT_FLOAT_EQ(input_->MousePosition().x, 1000 - 437);
  EXPECT_FLOAT_EQ(input_->MousePosition().y, 620);

  // A press and a touch on a bar are not the game's, nor are their releases.
  Mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 300);
  rt_->Step();
  EXPECT_FALSE(input_->GetMouseButton(0));
  // This release is inside the game, at 600 - 437 = 163, and is still dropped: where the press
  // began decides whose it is.
  Mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 600, 300);
  rt_->Step();
  EXPECT_FALSE(input_->GetMouseButtonUp(0));
  // 0.05 * 1280 = 64 is on the left bar, which ends at 437, so finger 7 is ignored. Finger 8 lands
  // at 640 - 437 = 203 across and 0.75 * 720 = 540 up.
  Finger(SDL_FINGERDOWN, 7, 0.05f, 0.5f);
  Finger(SDL_FINGERDOWN, 8, 0.5f, 0.25f);
  rt_->Step();
  ASSERT_EQ(input_->TouchCount(), 1);
  EXPECT_FLOAT_EQ(input_->GetTouch(0).position.x, 640 - 437);
  EXPECT_FLOAT_EQ(input_->GetTouch(0).position.y, 540);
}

TEST(WritePngTest, WritesTopDownPixelsAndRefusesTooFew) {
  auto file = std::filesystem::temp_directory_path() / "longshot_write_png_test.png";
  std::vector<uint8_t> rgba(3 * 2 * 4, 0);
  rgba[0] = 255;  // the top-left pixel is red
  rgba[3] = 255;
  ASSERT_TRUE(WritePng(file, 3, 2, rgba));
  int w = 0, h = 0, n = 0;
  unsigned char* back = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // Byte 0 is the red of the first pixel in the top row; written upside down, it would come back
  // at byte 12, the start of the second row.
  EXPECT_EQ(back[0], 255);
  EXPECT_EQ(back[4], 0);
  stbi_image_free(back);
  std::filesystem::remove(file);

  // 3 x 3 pixels need 36 bytes and the buffer has 24. The next call has enough pixels but a folder
  // that does not exist.
  EXPECT_FALSE(WritePng(file, 3, 3, rgba));
  EXPECT_FALSE(WritePng(std::filesystem::path("/no/such/folder/x.png"), 3, 2, rgba));
}

}  // namespace
}  // namespace engine::test
