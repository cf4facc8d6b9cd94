/*
 * Feeds browser events and the canvas's size into an engine Runtime. Open has to succeed first: it
 * creates the context, then registers the static callbacks, which cast their user pointer back to
 * the page and forward to its On methods. Until Attach supplies a runtime, those methods pass
 * nothing on. BeginFrame then refits the canvas and turns a noted back gesture into Escape down
 * and up. Touch and mouse positions go through ToScreen, which relies on the sizes UpdateSize last
 * stored.
 */
#include "platform/web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/device_info.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"

namespace engine {
namespace {

// The page engine_web_back reaches, because the JavaScript listener passes no pointer. Open sets
// it, and the destructor clears it only if it still names the page being destroyed.
WebPage* activePage = nullptr;

// The back gesture takes the page off a history entry of its own, which is put back
// at once so the next gesture comes here too.
EM_JS(void, InstallBackEntry, (), {
  history.pushState({longshot : true}, "");
  window.addEventListener(
      "popstate", function() {
        history.pushState({longshot : true}, "");
        Module._engine_web_back();
      });
});

EM_JS(void, OpenInNewTab, (const char* url), { window.open(UTF8ToString(url), "_blank"); });

EM_BOOL TouchCallback(int type, const EmscriptenTouchEvent* e, void* page) {
  static_cast<WebPage*>(page)->OnTouch(type, e->numTouches, e->touches);
  return EM_TRUE;  // no scrolling, no zoom, no mouse events made from the touch
}

EM_BOOL MouseCallback(int type, const EmscriptenMouseEvent* e, void* page) {
  static_cast<WebPage*>(page)->OnMouse(type, e->button, e->targetX, e->targetY);
  return EM_TRUE;
}

EM_BOOL KeyCallback(int type, const EmscriptenKeyboardEvent* e, void* page) {
  static_cast<WebPage*>(page)->OnKey(type, e->key, e->repeat);
  return std::strcmp(e->key, "Escape") == 0;
}

EM_BOOL VisibilityCallback(int, const EmscriptenVisibilityChangeEvent* e, void* page) {
  static_cast<WebPage*>(page)->OnVisibility(e->hidden);
  return EM_FALSE;
}

}  // namespace

WebPage::~WebPage() {
  if (activePage == this) activePage = nullptr;
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

bool WebPage::Open(const std::string& canvasSelector) {
  canvas_ = canvasSelector;
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.antialias = EM_FALSE;
  // Screenshots read the frame after it is drawn.
  attrs.preserveDrawingBuffer = EM_TRUE;
  context_ = emscripten_webgl_create_context(canvas_.c_str(), &attrs);
  if (context_ <= 0) {
    Log::Error("page: no WebGL 2 context on " + canvas_ + " (error " + std::to_string(context_) +
               ")");
    context_ = 0;
    return false;
  }
  emscripten_webgl_make_context_current(context_);
  UpdateSize();
  const char* c = canvas_.c_str();
  emscripten_set_touchstart_callback(c, this, EM_TRUE, TouchCallback);
  emscripten_set_touchmove_callback(c, this, EM_TRUE, TouchCallback);
  emscripten_set_touchend_callback(c, this, EM_TRUE, TouchCallback);
  emscripten_set_touchcancel_callback(c, this, EM_TRUE, TouchCallback);
  emscripten_set_mousedown_callback(c, this, EM_TRUE, MouseCallback);
  // Release and move are heard on the window, so a drag that leaves the canvas still ends with a
  // mouse up.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, MouseCallback);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, MouseCallback);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, KeyCallback);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, KeyCallback);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, VisibilityCallback);
  activePage = this;
  InstallBackEntry();
  // The starting state is read here because OnVisibility ignores an event that repeats hidden_.
  EmscriptenVisibilityChangeEvent visibility;
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
    hidden_ = visibility.hidden;
  return true;
}

void WebPage::Attach(Runtime& runtime) {
  runtime_ = &runtime;
  Screen& screen = runtime.Service<Screen>();
  UpdateSize();
  // CSS pixels are 1/96 inch.
  screen.SetDpi(static_cast<float>(96.0 * emscripten_get_device_pixel_ratio()));
  screen.SetNativeSize(drawableWidth_, drawableHeight_);
  runtime.Service<Input>().simulateMouseWithTouches = true;
  runtime.Service<Device>().SetUrlOpener([](const std::string& url) { OpenInNewTab(url.c_str()); });
}

void WebPage::UpdateSize() {
  double w = 0, h = 0;
  if (emscripten_get_element_css_size(canvas_.c_str(), &w, &h) != EMSCRIPTEN_RESULT_SUCCESS) return;
  const double ratio = emscripten_get_device_pixel_ratio();
  // Rounded to whole device pixels: 390.5 CSS pixels at a ratio of 1.5 are 585.75, so 586. The
  // floor of 1 keeps a collapsed canvas from giving ToCss a zero divisor.
  const int pw = std::max(1, static_cast<int>(std::lround(w * ratio)));
  const int ph = std::max(1, static_cast<int>(std::lround(h * ratio)));
  // Stored before the early return, because a zoom can change the CSS size and leave the pixels
  // alone: 400 at a ratio of 2 and 800 at 1 both make 800, yet ToScreen needs a different scale.
  cssWidth_ = std::max(1.0, w);
  cssHeight_ = std::max(1.0, h);
  // Setting a canvas's size clears it, even to the same size, so that happens only on a real
  // change.
  if (pw == drawableWidth_ && ph == drawableHeight_) return;
  drawableWidth_ = pw;
  drawableHeight_ = ph;
  emscripten_set_canvas_element_size(canvas_.c_str(), pw, ph);
  game_ = FitPortrait(pw, ph);
  Log::Info("page: the canvas is " + std::to_string(pw) + "x" + std::to_string(ph) +
            " pixels, the game " + std::to_string(game_.width) + "x" +
            std::to_string(game_.height));
  if (runtime_) runtime_->Service<Screen>().SetSize(game_.width, game_.height);
}

void WebPage::BeginFrame() {
  UpdateSize();
  if (!runtime_) return;
  Input& input = runtime_->Service<Input>();
  // The back key is down for one frame and up the next, as a key press is.
  if (backDown_) {
    input.KeyUp(KeyCode::Escape);
    backDown_ = false;
  } else if (backPending_) {
    // A gesture noted during the down frame waits its turn: frame 1 sends down, frame 2 up, frame
    // 3 down again. Several gestures before one frame merge into one press, since backPending_ is
    // a flag.
    input.KeyDown(KeyCode::Escape);
    backDown_ = true;
    backPending_ = false;
  }
}

// Scales CSS pixels to device pixels, flips y to count from the bottom, then subtracts the game's
// corner. On an 800x600 box with 1600x1200 pixels and a game at (500, 0), the CSS point (400, 150)
// becomes (800 - 500, 1200 - 300) = (300, 900). Points on the bars come out negative or past the
// game's size.
void WebPage::ToScreen(double cssX, double cssY, float& x, float& y) const {
  const double sx = drawableWidth_ / cssWidth_, sy = drawableHeight_ / cssHeight_;
  x = static_cast<float>(cssX * sx) - static_cast<float>(game_.x);
  y = static_cast<float>(drawableHeight_ - cssY * sy) - static_cast<float>(game_.y);
}

// The inverse of ToScreen, with its steps in reverse order: (300, 900) in that example goes back
// to (400, 150).
void WebPage::ToCss(float x, float y, double& cssX, double& cssY) const {
  cssX = (x + game_.x) * cssWidth_ / drawableWidth_;
  cssY = (drawableHeight_ - (y + game_.y)) * cssHeight_ / drawableHeight_;
}

bool WebPage::OnGame(float x, float y) const {
  return x >= 0 && y >= 0 && x < static_cast<float>(game_.width) &&
         y < static_cast<float>(game_.height);
}

void WebPage::OnTouch(int type, int count, const void* touches) {
  if (!runtime_) return;
  Input& input = runtime_->Service<Input>();
  const auto* t = static_cast<const EmscriptenTouchPoint*>(touches);
  for (int i = 0; i < count; ++i) {
    // The list also carries fingers that merely rest on the screen; only the changed ones belong
    // to this event.
    if (!t[i].isChanged) continue;
    float x = 0, y = 0;
    ToScreen(t[i].targetX, t[i].targetY, x, y);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      // Only the first finger plays; one put down on a bar is not followed.
      if (finger_ >= 0 || !OnGame(x, y)) continue;
      finger_ = input.TouchDown({x, y});
      if (finger_ >= 0) touchId_ = t[i].identifier;
    } else if (finger_ >= 0 && t[i].identifier == touchId_) {
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        input.TouchMove(finger_, {x, y});
      } else {
        input.TouchUp(finger_, {x, y});
        finger_ = -1;
        touchId_ = -1;
      }
    }
  }
}

void WebPage::OnMouse(int type, int button, double cssX, double cssY) {
  if (!runtime_ || button < 0 || button > 2) return;
  Input& input = runtime_->Service<Input>();
  float x = 0, y = 0;
  ToScreen(cssX, cssY, x, y);
  // The DOM's middle button is 1 and its right 2; the engine's are 2 and 1.
  const int engineButton = button == 1 ? 2 : button == 2 ? 1 : 0;
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (!OnGame(x, y)) break;
      mouseOnGame_ = true;
      input.PressMouse(engineButton, {x, y});
      break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      // A press on the game is released wherever it ends.
      if (!mouseOnGame_) break;
      mouseOnGame_ = false;
      input.ReleaseMouse(engineButton, {x, y});
      break;
    default:
      input.MoveMouse({x, y});
      break;
  }
}

void WebPage::OnKey(int type, const char* key, bool repeat) {
  if (!runtime_ || repeat || std::strcmp(key, "Escape") != 0) return;
  Input& input = runtime_->Service<Input>();
  if (type == EMSCRIPTEN_EVENT_KEYDOWN)
    input.KeyDown(KeyCode::Escape);
  else
    input.KeyUp(KeyCode::Escape);
}

void WebPage::OnVisibility(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (!runtime_) return;
  // A hidden page lets go of its finger, as a window that loses focus does.
  if (hidden && finger_ >= 0) {
    runtime_->Service<Input>().TouchUp(finger_, {0, 0});
    // With finger_ cleared, a late touchend for the same finger matches nothing in OnTouch, so it
    // is not released twice.
    finger_ = -1;
    touchId_ = -1;
  }
  runtime_->SendAppFocus(!hidden);
  runtime_->SendAppPause(hidden);
}

}  // namespace engine

// C linkage and keepalive preserve the name the popstate listener calls. The press is only noted
// here; BeginFrame sends the key, so it starts on a frame boundary.
extern "C" EMSCRIPTEN_KEEPALIVE void engine_web_back() {
  if (engine::activePage) engine::activePage->PressBack();
}
