// TakeScreenshot (developer aid): the "f1" key saves the screen as
// screenshotN.png in the data folder, N the first number whose file does not
// exist yet.
#pragma once

#include <filesystem>
#include <functional>

#include "platform/core/component.h"

namespace sniper {

class TakeScreenshot : public engine::Component {
 public:
  int screenshotCount = 0;

  // What writes the screen into a PNG file; the windowed backend sets it.
  // Answers whether the file was written.
  using Capture = std::function<bool(const std::filesystem::path& file)>;
  static void SetCapture(Capture capture);

  void Fields(engine::FieldVisitor& visit) override;
  void OnUpdate() override;
  // The file the next capture goes to; advances screenshotCount past every
  // existing file.
  std::filesystem::path NextFile();
};

}  // namespace sniper
