// WebPage: the browser's side of the game — the page's canvas with a WebGL 2 context,
// sized to its CSS box times the device pixel ratio and letterboxed as the desktop
// window is; touch (the first finger is the game's finger), mouse, Escape and the
// browser's back gesture as the back key, and the page's visibility as pause.
#pragma once

#include <string>

#include "platform/gles/letterbox.h"

namespace engine {

class Runtime;

class WebPage {
 public:
  WebPage() = default;
  ~WebPage();
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  // False, after one log line, when the canvas has no WebGL 2 context.
  bool Open(const std::string& canvasSelector = "#canvas");
  // Connects a world: its screen takes the letterbox's size, URLs open in a new tab,
  // and the page's events are fed into it from now on.
  void Attach(Runtime& runtime);
  // Once before each frame: follows the canvas's size and sends a pending back key.
  void BeginFrame();
  // The back gesture's history entry asks for this.
  void PressBack() { backPending_ = true; }

  int DrawableWidth() const { return drawableWidth_; }
  int DrawableHeight() const { return drawableHeight_; }
  PixelRect GameArea() const { return game_; }
  bool Hidden() const { return hidden_; }
  // A point of the game's screen (pixels, from the bottom left) in the page's CSS pixels.
  void ToCss(float x, float y, double& cssX, double& cssY) const;

  // For the page's event callbacks.
  void OnTouch(int type, int count, const void* touches);
  void OnMouse(int type, int button, double x, double y);
  void OnKey(int type, const char* key, bool repeat);
  void OnVisibility(bool hidden);

 private:
  void UpdateSize();
  void ToScreen(double cssX, double cssY, float& x, float& y) const;
  bool OnGame(float x, float y) const;

  std::string canvas_;
  int context_ = 0;
  Runtime* runtime_ = nullptr;
  double cssWidth_ = 1;
  double cssHeight_ = 1;
  int drawableWidth_ = 1;
  int drawableHeight_ = 1;
  PixelRect game_{0, 0, 1, 1};
  // The browser's identifier of the game's finger and the engine's id for it; -1: none.
  long touchId_ = -1;
  int finger_ = -1;
  bool mouseOnGame_ = false;
  bool hidden_ = false;
  bool backPending_ = false;
  bool backDown_ = false;
};

}  // namespace engine
