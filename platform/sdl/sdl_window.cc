/*
 * Opens an SDL window with a GL context and feeds SDL's event queue into the services of the
 * attached world. Open comes first, then Attach; until then HandleEvent drops what it is given.
 * Each size change recomputes the letterbox, which ToScreen and OnGame use to place pointer
 * events, so sizes and letterbox must be updated together. Presses and fingers that begin on a bar
 * are kept from the game until they end. Focus and pause are remembered here so that the world
 * hears of changes, not repeats.
 */
#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <stb/stb_image_write.h>
#include <algorithm>
#include <vector>

#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/device_info.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/render/texture.h"

namespace engine {
namespace {

KeyCode KeyOf(SDL_Keycode k) {
  // SDL's letter codes are consecutive, and this needs KeyCode's letters to be so too: SDLK_c is 2
  // past SDLK_a and becomes A + 2. The digits and function keys below rely on the same.
  if (k >= SDLK_a && k <= SDLK_z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_RETURN:
      return KeyCode::Return;
    // The desktop's back key; Android's back button arrives as SDLK_AC_BACK.
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_INSERT:
      return KeyCode::Insert;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    case SDLK_PAGEUP:
      return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
      return KeyCode::PageDown;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    case SDLK_RCTRL:
      return KeyCode::RightControl;
    case SDLK_LALT:
      return KeyCode::LeftAlt;
    case SDLK_RALT:
      return KeyCode::RightAlt;
    // HandleEvent drops None, so a key without a case here never reaches Input.
    default:
      return KeyCode::None;
  }
}

// SDL's buttons 1 left, 2 middle, 3 right; the engine's 0 left, 1 right, 2 middle.
int MouseButtonOf(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    // Side buttons end here; the caller must test for -1 before it shifts by the result.
    default:
      return -1;
  }
}

}  // namespace

// Releases in the reverse order of Open. Each step is guarded because Open can fail between any
// two of them and leaves what it made to this destructor.
SdlWindow::~SdlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoInitialized_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::SetIcon(const std::filesystem::path& file) {
  std::string bytes, why;
  auto image = Texture2D::Create(1, 1);
  if (!ReadFileText(file, 16u << 20, bytes, why) ||
      !image->LoadImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
    Log::Warning("window: no icon from " + file.string() + (why.empty() ? "" : ": " + why));
    return;
  }
  // The texture's rows run from the bottom; SDL's from the top.
  const int w = image->GetWidth(), h = image->GetHeight();
  // A copy, because the flip below works in place.
  std::vector<Color32> rows(image->GetPixels32());
  // Swaps row y with row h - 1 - y up to the middle: with h = 5, rows 0 and 4 then 1 and 3 change
  // places and row 2 stays.
  for (int y = 0; y < h / 2; ++y)
    std::swap_ranges(rows.begin() + y * w, rows.begin() + (y + 1) * w,
                     rows.begin() + (h - 1 - y) * w);
  // The surface borrows the pixels of `rows` instead of copying them, so `rows` must outlive it.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(rows.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    Log::Warning(std::string("window: no icon: ") + SDL_GetError());
    return;
  }
  // SDL keeps its own converted copy of the icon, so the surface can be freed right after.
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

void SdlWindow::Hide() {
  if (window_) SDL_HideWindow(window_);
}

bool SdlWindow::Open(const WindowSettings& settings) {
  // Touches arrive as touches; the Input service lets the first one act as the mouse.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("window: no video: ") + SDL_GetError());
    return false;
  }
  videoInitialized_ = true;
  // SDL reads these attributes while it creates the window and the context; set later, they would
  // not affect this window.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             settings.width, settings.height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    Log::Error(std::string("window: cannot create the window: ") + SDL_GetError());
    return false;
  }
  // A missing or broken icon is only logged; it does not make Open fail.
  if (!settings.icon.empty()) SetIcon(settings.icon);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Log::Error(std::string("window: cannot create an OpenGL ES 3.0 context: ") + SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // The swap interval belongs to the current context, so this must follow SDL_GL_MakeCurrent. A
  // driver that refuses the interval leaves vsync_ false.
  vsync_ = settings.vsync && SDL_GL_SetSwapInterval(1) == 0;
  UpdateDrawableSize();
  return true;
}

// Measures the window and the drawable, refits the letterbox and passes its size to the world's
// screen. Before Attach there is no world, and only the members change.
void SdlWindow::UpdateDrawableSize() {
  SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
  SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
  // Sizes are kept at 1 or more because ToScreen divides by the window's. A drawable without a
  // size takes the window's, which amounts to a scale of 1.
  if (windowWidth_ <= 0) windowWidth_ = 1;
  if (windowHeight_ <= 0) windowHeight_ = 1;
  if (drawableWidth_ <= 0) drawableWidth_ = windowWidth_;
  if (drawableHeight_ <= 0) drawableHeight_ = windowHeight_;
  const PixelRect before = game_;
  game_ = FitPortrait(drawableWidth_, drawableHeight_);
  // Logged only when the letterbox changed and leaves bars, so repeated size events do not repeat
  // the line.
  if (game_ != before && (game_.width != drawableWidth_ || game_.height != drawableHeight_))
    Log::Info("window: the game is letterboxed to " + std::to_string(game_.width) + "x" +
              std::to_string(game_.height) + " in the " + std::to_string(drawableWidth_) + "x" +
              std::to_string(drawableHeight_) + " window");
  if (runtime_) runtime_->Service<Screen>().SetSize(game_.width, game_.height);
}

void SdlWindow::Attach(Runtime& runtime) {
  // Set before UpdateDrawableSize, which hands the screen its size only when runtime_ is there.
  // The pointer is not owned: the world must live as long as events are handled.
  runtime_ = &runtime;
  Screen& screen = runtime.Service<Screen>();
  UpdateDrawableSize();
  int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  // SDL answers a negative index when it fails; the first display stands in.
  if (display < 0) display = 0;
  float dpi = 0;
  // When SDL knows no DPI or desktop mode, the screen keeps the values it already has.
  if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0) screen.SetDpi(dpi);
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display, &mode) == 0) screen.SetNativeSize(mode.w, mode.h);
  runtime.Service<Input>().simulateMouseWithTouches = true;
  runtime.Service<Device>().SetUrlOpener([](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0)
      Log::Warning("window: cannot open " + url + ": " + SDL_GetError());
  });
}

// Works once: it sends the focus as it is now, including changes that HandleEvent had only
// recorded in focused_ until this call.
void SdlWindow::AnnounceFocus() {
  if (announced_ || !runtime_) return;
  announced_ = true;
  runtime_->SendAppFocus(focused_);
}

void SdlWindow::PollEvents(int waitMs) {
  SDL_Event event;
  // Only the first event is waited for; the loop below then empties the queue without blocking.
  if (waitMs > 0 && SDL_WaitEventTimeout(&event, waitMs)) HandleEvent(event);
  while (SDL_PollEvent(&event)) HandleEvent(event);
  if (runtime_) {
    // The game's sleep setting is looked at on every poll, but SDL is called only when the answer
    // differs from the last one applied.
    bool never = runtime_->Service<Screen>().SleepTimeout() == kSleepTimeoutNever;
    if (never != screenSaverOff_) {
      screenSaverOff_ = never;
      never ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
    }
  }
}

void SdlWindow::SwapBuffers() {
  if (window_) SDL_GL_SwapWindow(window_);
}

// Scales points to drawable pixels, flips y and subtracts the letterbox's corner. With an 800x600
// window, a 1600x1200 drawable and game_ at x 462, y 0, the point (400, 150) gives x = 800 - 462 =
// 338 and y = 1200 - 300 = 900.
void SdlWindow::ToScreen(float x, float y, float& outX, float& outY) const {
  float sx = static_cast<float>(drawableWidth_) / static_cast<float>(windowWidth_);
  float sy = static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight_);
  outX = x * sx - static_cast<float>(game_.x);
  outY = static_cast<float>(drawableHeight_) - y * sy - static_cast<float>(game_.y);
}

// The right and top edges are excluded: in a game 675 wide, x = 674.5 is inside and x = 675 is on
// the bar.
bool SdlWindow::OnGame(float x, float y) const {
  return x >= 0 && y >= 0 && x < static_cast<float>(game_.width) &&
         y < static_cast<float>(game_.height);
}

void SdlWindow::HandleEvent(const SDL_Event& e) {
  // Size changes dropped here are not lost, since Attach measures the window again.
  if (!runtime_) return;
  Input& input = runtime_->Service<Input>();
  float x = 0, y = 0;
  switch (e.type) {
    case SDL_QUIT:
      runtime_->Service<Device>().RequestQuitFromPlatform();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL can send both events for one resize; measuring twice gives the same letterbox.
        case SDL_WINDOWEVENT_RESIZED:
          UpdateDrawableSize();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
          bool focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          if (focused == focused_) break;
          focused_ = focused;
          // Losing focus lets go of every finger in the Input service too.
          if (!focused) {
            // With the map empty, later motion or release of these fingers finds no entry and is
            // ignored; a finger counts again only from its next press.
            fingers_.clear();
            barButtons_ = 0;
          }
          // Before AnnounceFocus the change is only remembered, so the world does not hear of
          // focus too early.
          if (announced_) runtime_->SendAppFocus(focused);
          break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
          // This test and the one under SHOWN make pause and resume alternate, even when one
          // restore arrives as several events.
          if (minimized_) break;
          minimized_ = true;
          runtime_->SendAppPause(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          if (!minimized_) break;
          minimized_ = false;
          runtime_->SendAppPause(false);
          break;
        default:
          break;
      }
      break;
    // SDL's mouse events made from touches are dropped: the touches come themselves.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      int button = MouseButtonOf(e.button.button);
      // Must come before the shift below, which is undefined for a negative count.
      if (button < 0) break;
      ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), x, y);
      // A press on a bar is not the game's; a press on the game is released wherever it ends.
      const unsigned bit = 1u << button;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (!OnGame(x, y)) {
          barButtons_ |= bit;
          break;
        }
        // Clears a bit left by an earlier press on a bar whose release never arrived; otherwise
        // this press's release would be swallowed.
        barButtons_ &= ~bit;
        input.PressMouse(button, {x, y});
      } else {
        // The press decides, not the place of release: a button pressed on a bar and let go over
        // the game sends nothing.
        if (barButtons_ & bit) {
          barButtons_ &= ~bit;
          break;
        }
        input.ReleaseMouse(button, {x, y});
      }
      break;
    }
    // Motion is passed on over the bars too, so positions can be negative or beyond the game's
    // size during a drag.
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), x, y);
      input.MoveMouse({x, y});
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      input.ScrollMouse({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touch positions are fractions of the window.
      x = e.tfinger.x * static_cast<float>(drawableWidth_) - static_cast<float>(game_.x);
      // SDL counts from the top: a touch 0.25 down a 1200-pixel drawable is 900 pixels up, before
      // the letterbox's offset is taken off.
      y = (1.0f - e.tfinger.y) * static_cast<float>(drawableHeight_) - static_cast<float>(game_.y);
      auto it = fingers_.find(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) {
        // A finger put down on a bar is not followed.
        if (it != fingers_.end() || !OnGame(x, y)) break;
        int id = input.TouchDown({x, y});
        // A negative id is not stored, so the rest of that finger's events are ignored.
        if (id >= 0) fingers_[e.tfinger.fingerId] = id;
      } else if (it != fingers_.end()) {
        if (e.type == SDL_FINGERMOTION) {
          input.TouchMove(it->second, {x, y});
        } else {
          input.TouchUp(it->second, {x, y});
          // Erased after TouchUp, which still reads the id through the iterator.
          fingers_.erase(it);
        }
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Held keys repeat in SDL; dropping the repeats leaves one KeyDown per press.
      if (e.key.repeat) break;
      KeyCode key = KeyOf(e.key.keysym.sym);
      if (key == KeyCode::None) break;
      if (e.type == SDL_KEYDOWN)
        input.KeyDown(key);
      else
        input.KeyUp(key);
      break;
    }
    default:
      break;
  }
}

// Needs at least width * height * 4 bytes, so 16 for a 2x2 image; extra bytes are ignored. The
// product is taken in size_t so that large sizes do not overflow int.
bool WritePng(const std::filesystem::path& file, int width, int height,
              const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Log::Error("window: no pixels to write to " + file.string());
    return false;
  }
  // The last argument is the row stride: rows follow each other without padding.
  if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
    Log::Error("window: cannot write " + file.string());
    return false;
  }
  return true;
}

}  // namespace engine
