// NightVisionEffect: a full-screen image effect on a camera's entity. While the component
// is enabled the backend draws the camera's image through the "Hidden/NightVision" shader
// (tinted, brightened, with noise); disabled, the image is left as it is.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

class NightVisionEffect : public Component {
 public:
  static constexpr const char* kShaderName = "Hidden/NightVision";

  Color GetTint() const { return tint_; }
  void SetTint(Color c) { tint_ = c; }
  float GetBrightness() const { return brightness_; }
  void SetBrightness(float b) { brightness_ = b; }
  // 0 (none) to 1 (heavy grain).
  float GetNoiseAmount() const { return noiseAmount_; }
  void SetNoiseAmount(float n) { noiseAmount_ = n; }

  void Fields(FieldVisitor& visit) override;

 private:
  Color tint_{0.1f, 0.95f, 0.2f, 1};
  float brightness_ = 1.5f;
  float noiseAmount_ = 0.15f;
};

}  // namespace engine
