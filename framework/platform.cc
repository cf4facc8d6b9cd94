/*
 * Keeps one device kind for the whole process, preset at build time and replaceable through
 * SetKind; the queries read it afresh on each call.
 */
#include "framework/platform.h"

namespace sniper {

namespace {

constexpr RuntimePlatform BuildKind() {
#if defined(__ANDROID__)
  return RuntimePlatform::Android;
#elif defined(__APPLE__) && defined(__ENVIRONMENT_IPHONE_OS_VERSION_MIN_REQUIRED__)
  return RuntimePlatform::IPhonePlayer;
#else
  // Also reached by Apple builds without the iPhone version macro, such as macOS.
  return RuntimePlatform::WindowsPlayer;
#endif
}

RuntimePlatform kind = BuildKind();

}  // namespace

RuntimePlatform Platform::Kind() {
  return kind;
}
void Platform::SetKind(RuntimePlatform k) {
  kind = k;
}

bool Platform::IsEditor() {
  return kind == RuntimePlatform::WindowsEditor;
}
bool Platform::IsWindows() {
  return kind == RuntimePlatform::WindowsPlayer || kind == RuntimePlatform::WindowsEditor;
}
bool Platform::IsAndroid() {
  return kind == RuntimePlatform::Android;
}
bool Platform::IsDesktop() {
  return IsEditor() || IsWindows();
}
bool Platform::IsSmart() {
  // Other counts as smart too, being neither editor nor Windows.
  return !IsEditor() && !IsWindows();
}
bool Platform::IsRuntime() {
  return !IsEditor();
}
bool Platform::IsRuntimeAndNotDesktop() {
  return !IsEditor() && !IsDesktop();
}

}  // namespace sniper
