// TakeScreenshot (developer aid): the "f1" key saves the screen as
// screenshotN.png in the data folder, N the first number whose file does not
// exist yet.
#pragma once

#include <filesystem>
#include <functional>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/object.h"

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

  // Seconds the white flash that tells of a capture takes to fade.
  static constexpr float kFlashTime = 0.3f;
  // The flash over the interface, while it shows.
  engine::Entity* Flash() const { return flash_.Get(); }

 private:
  void ShowFlash();
  // The flash starts the frame after the capture, so it is not in the picture.
  bool flashNext_ = false;
  float flashAge_ = 0;
  engine::Ref<engine::Entity> flash_;
};

}  // namespace sniper
