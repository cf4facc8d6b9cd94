// SdlWindow: the desktop player's window — an SDL2 window with an OpenGL ES 3.0
// context — and its events turned into the engine's input, focus, pause and quit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gles/letterbox.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Runtime;

struct WindowSettings {
  // In window points; on a high-DPI display the drawable has more pixels.
  int width = 540;
  int height = 960;
  std::string title = "Longshot";
  // A PNG or JPEG file for the window's icon; empty: the system's default.
  std::filesystem::path icon;
  bool vsync = true;
};

class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // False, after one log line with SDL's reason, when the window or the GLES
  // context cannot be made.
  bool Open(const WindowSettings& settings);
  // Connects a world: its screen takes the letterbox's size and display facts, URLs
  // go to the system's opener, and events are fed into it from now on.
  void Attach(Runtime& runtime);
  // Tells the world whether the window has focus; the first frame runs
  // before, as in the headless runner. Later changes are sent as they happen.
  void AnnounceFocus();

  // Handles every pending event; waits up to `waitMs` for one when nothing is pending.
  void PollEvents(int waitMs = 0);
  void SwapBuffers();
  // Takes the window off the screen at once; what is left of the run (the world, the sound,
  // the renderer) is torn down behind it.
  void Hide();

  // The GL drawable in pixels, bars included.
  int DrawableWidth() const { return drawableWidth_; }
  int DrawableHeight() const { return drawableHeight_; }
  // The game's letterbox in the drawable: the world's screen.
  PixelRect GameArea() const { return game_; }
  bool Focused() const { return focused_; }
  bool Minimized() const { return minimized_; }
  // Whether the swap waits for the display.
  bool HasVsync() const { return vsync_; }

  // Sets the window's icon from an image file; a file that cannot be read is logged.
  void SetIcon(const std::filesystem::path& file);

  // Handles one event (public so tests can feed synthetic ones).
  void HandleEvent(const SDL_Event& event);

 private:
  void UpdateDrawableSize();
  // Window points to the game's screen pixels from the letterbox's bottom-left.
  void ToScreen(float x, float y, float& outX, float& outY) const;
  // Whether a point of the game's screen lies inside the letterbox (not on a bar).
  bool OnGame(float x, float y) const;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool videoInitialized_ = false;
  Runtime* runtime_ = nullptr;
  int windowWidth_ = 1;
  int windowHeight_ = 1;
  int drawableWidth_ = 1;
  int drawableHeight_ = 1;
  PixelRect game_{0, 0, 1, 1};
  // Mouse buttons pressed on a bar: their release is dropped too.
  unsigned barButtons_ = 0;
  bool vsync_ = false;
  bool focused_ = true;
  bool announced_ = false;
  bool minimized_ = false;
  bool screenSaverOff_ = false;
  // SDL's finger ids are large numbers; the engine's are small and reused.
  std::unordered_map<int64_t, int> fingers_;
};

// Writes top-down RGBA pixels as a PNG file; false after one log line when it cannot.
bool WritePng(const std::filesystem::path& file, int width, int height,
              const std::vector<uint8_t>& rgba);

}  // namespace engine
