/*
 * Saves the screen on a key press through a capture function shared by the whole program, then
 * confirms it with a fading white overlay. OnUpdate picks a free file name, calls the hook and, on
 * success, raises flashNext_; ShowFlash consumes that flag on the following update and from then
 * on ages, fades and finally destroys the overlay.
 */
#include "gameplay/take_screenshot.h"

#include <string>

#include "camera/canvas_behaviour.h"
#include "framework/library.h"
#include "gameplay/ui_parts.h"
#include "platform/core/fields.h"
#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/image.h"
#include "spine/main_ui.h"

namespace sniper {

namespace {
// A function-local static is built on first use, so SetCapture works however early it is called.
// The hook is empty until then, which OnUpdate tests before calling it.
TakeScreenshot::Capture& CaptureHook() {
  static TakeScreenshot::Capture capture;
  return capture;
}
}  // namespace

void TakeScreenshot::SetCapture(Capture capture) {
  CaptureHook() = std::move(capture);
}

void TakeScreenshot::Fields(engine::FieldVisitor& visit) {
  visit("screenshotCount", screenshotCount);
}

std::filesystem::path TakeScreenshot::NextFile() {
  const std::filesystem::path folder = engine::Folders::DataPath();
  // Rebuilds the path from the current count at each call. With screenshot0.png and
  // screenshot1.png present, the loop stops at 2; a capture that writes nothing leaves the number
  // free for the next try.
  auto file = [&] { return folder / ("screenshot" + std::to_string(screenshotCount) + ".png"); };
  while (engine::files::FileExists(file())) ++screenshotCount;
  return file();
}

void TakeScreenshot::OnUpdate() {
  // Must run before the key test: after it, the flash would start in the same update as the
  // capture.
  ShowFlash();
  if (!GetRuntime().Service<engine::Input>().GetKeyDown(engine::KeyCode::F1)) return;
  const std::filesystem::path file = NextFile();
  if (!CaptureHook()) {
    engine::Log::Warning("TakeScreenshot: this platform cannot capture the screen (" +
                         file.string() + ")");
    return;
  }
  if (!CaptureHook()(file)) {
    engine::Log::Warning("TakeScreenshot: could not write " + file.string());
    return;
  }
  engine::Log::Info("TakeScreenshot: the screen goes to " + file.string());
  flashNext_ = true;
}

void TakeScreenshot::ShowFlash() {
  if (flashNext_) {
    flashNext_ = false;
    flashAge_ = 0;
    // A capture during a fade reuses the overlay and just restarts its age at zero.
    if (!flash_) {
      CanvasBehaviour* canvas = MainUI::Canvas();
      // The flag is already cleared, so a capture made without a canvas gets no flash later.
      if (canvas == nullptr) return;
      flash_ = ui_parts::MakeFull("ScreenshotFlash", canvas->GetTransform());
      ui_parts::AddImage(*flash_, engine::Color(1, 1, 1, 0));
    }
    flash_->GetTransform().SetSiblingIndex(
        static_cast<int>(flash_->GetTransform().GetParent()->GetChildCount()) - 1);
  } else if (flash_) {
    // Unscaled time lets the flash fade even while game time is stopped.
    flashAge_ += GetRuntime().GetTime().unscaledDeltaTime;
  }
  engine::Entity* flash = flash_.Get();
  if (flash == nullptr) return;
  // At an age of 0.15 s, left is 0.5 and the alpha set below is 0.3.
  const float left = 1 - flashAge_ / kFlashTime;
  if (left <= 0) {
    LibraryBase::Destroy(flash);
    flash_ = nullptr;
    return;
  }
  if (auto* image = flash->GetComponent<engine::Image>())
    image->SetColor(engine::Color(1, 1, 1, 0.6f * left));
}

}  // namespace sniper
