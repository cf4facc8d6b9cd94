// Screen facts of this world: the rendering size in pixels (the GL drawable
// size on a desktop), the density, the orientation and the sleep timeout. The
// backend or the headless runner sets them; everything else reads them.
#pragma once

namespace engine {

class Runtime;

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// Never dim or sleep.
constexpr int kSleepTimeoutNever = -1;
constexpr int kSleepTimeoutSystem = -2;

class Screen {
 public:
  explicit Screen(Runtime&) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetSize(int width, int height) {
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
    ++version_;
  }
  // Changes whenever the size or the density does.
  unsigned Version() const { return version_; }
  // Dots per inch; 0 when the platform reports none.
  float Dpi() const { return dpi_; }
  void SetDpi(float dpi) {
    float d = dpi > 0 ? dpi : 0;
    if (d != dpi_) ++version_;
    dpi_ = d;
  }
  // The physical panel, which may differ from the rendering size.
  int NativeWidth() const { return nativeWidth_ > 0 ? nativeWidth_ : width_; }
  int NativeHeight() const { return nativeHeight_ > 0 ? nativeHeight_ : height_; }
  void SetNativeSize(int width, int height) {
    nativeWidth_ = width;
    nativeHeight_ = height;
  }
  ScreenOrientation Orientation() const { return orientation_; }
  void SetOrientation(ScreenOrientation o) { orientation_ = o; }
  int SleepTimeout() const { return sleepTimeout_; }
  void SetSleepTimeout(int value) { sleepTimeout_ = value; }

 private:
  int width_ = 540;
  int height_ = 960;
  int nativeWidth_ = 0;
  int nativeHeight_ = 0;
  float dpi_ = 0;
  ScreenOrientation orientation_ = ScreenOrientation::Portrait;
  int sleepTimeout_ = kSleepTimeoutSystem;
  unsigned version_ = 0;
};

}  // namespace engine
