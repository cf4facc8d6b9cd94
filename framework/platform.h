// Platform: which kind of device the app runs on. A desktop build counts as a
// Windows player, so desktop input takes the mouse as the finger.
#pragma once

namespace sniper {

enum class RuntimePlatform { WindowsPlayer, WindowsEditor, Android, IPhonePlayer, Other };

class Platform {
 public:
  static RuntimePlatform Kind();
  // For backends and tests that stand in for another kind of device.
  static void SetKind(RuntimePlatform kind);

  static bool IsEditor();
  static bool IsWindows();
  static bool IsAndroid();
  static bool IsDesktop();
  static bool IsSmart();
  static bool IsRuntime();
  static bool IsRuntimeAndNotDesktop();
};

}  // namespace sniper
