#include "gameplay/take_screenshot.h"

#include <string>

#include "platform/core/fields.h"
#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"

namespace sniper {

namespace {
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
  auto file = [&] { return folder / ("screenshot" + std::to_string(screenshotCount) + ".png"); };
  while (engine::files::FileExists(file())) ++screenshotCount;
  return file();
}

void TakeScreenshot::OnUpdate() {
  if (!GetRuntime().Service<engine::Input>().GetKeyDown(engine::KeyCode::F1)) return;
  const std::filesystem::path file = NextFile();
  if (!CaptureHook()) {
    engine::Log::Warning("TakeScreenshot: this platform cannot capture the screen (" +
                         file.string() + ")");
    return;
  }
  if (!CaptureHook()(file))
    engine::Log::Warning("TakeScreenshot: could not write " + file.string());
}

}  // namespace sniper
