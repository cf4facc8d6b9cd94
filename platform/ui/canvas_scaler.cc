/*
 * Turns screen size and density into the factor between canvas units and pixels, and asks for a
 * new layout when a setting changes. Each setter stores its value and goes through Refresh, which
 * has the Canvas on the same entity recompute its layout. ComputeScaleFactor only reads the
 * settings and its arguments, so calling it has no side effects.
 */
#include "platform/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/entity.h"
#include "platform/ui/canvas.h"

namespace engine {

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
  uiScaleMode_ = mode;
  Refresh();
}
void CanvasScaler::SetScaleFactor(float factor) {
  // The floor keeps out zero and negative factors: 0 and -2 both become 0.01.
  scaleFactor_ = std::max(0.01f, factor);
  Refresh();
}
void CanvasScaler::SetReferenceResolution(Vec2 resolution) {
  referenceResolution_ = resolution;
  Refresh();
}
void CanvasScaler::SetScreenMatchMode(ScreenMatchMode mode) {
  screenMatchMode_ = mode;
  Refresh();
}
void CanvasScaler::SetMatchWidthOrHeight(float match) {
  matchWidthOrHeight_ = std::clamp(match, 0.0f, 1.0f);
  Refresh();
}
void CanvasScaler::SetPhysicalUnit(PhysicalUnit unit) {
  physicalUnit_ = unit;
  Refresh();
}
void CanvasScaler::SetFallbackScreenDpi(float dpi) {
  fallbackScreenDpi_ = dpi;
  Refresh();
}

float CanvasScaler::ComputeScaleFactor(Vec2 screenSize, float dpi) const {
  switch (uiScaleMode_) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor_;
    case ScaleMode::ScaleWithScreenSize: {
      // A size of zero or less would give an infinite ratio or an undefined logarithm further
      // down, so the canvas stays unscaled.
      if (referenceResolution_.x <= 0 || referenceResolution_.y <= 0 || screenSize.x <= 0 ||
          screenSize.y <= 0)
        return 1;
      float rx = screenSize.x / referenceResolution_.x;
      float ry = screenSize.y / referenceResolution_.y;
      switch (screenMatchMode_) {
        case ScreenMatchMode::MatchWidthOrHeight: {
          // Blending in log space keeps the result symmetric: halfway between
          // half and double size is the reference size, not 1.25.
          float m = std::clamp(matchWidthOrHeight_, 0.0f, 1.0f);
          // A 1600x600 screen on an 800x600 reference has rx 2 and ry 1; with m at 0.5 the
          // logarithms 1 and 0 blend to 0.5, and the factor is about 1.41.
          float log = std::log2(rx) + (std::log2(ry) - std::log2(rx)) * m;
          return std::exp2(log);
        }
        case ScreenMatchMode::Expand:
          // The smaller ratio lets the whole reference area fit on the screen; with ratios 2 and 1
          // the factor is 1 here and 2 under Shrink.
          return std::min(rx, ry);
        case ScreenMatchMode::Shrink:
          return std::max(rx, ry);
      }
      return 1;
    }
    case ScaleMode::ConstantPhysicalSize: {
      float d = dpi > 0 ? dpi : fallbackScreenDpi_;
      if (d <= 0) return 1;
      float perInch = 72;
      switch (physicalUnit_) {
        case PhysicalUnit::Centimeters:
          perInch = 2.54f;
          break;
        case PhysicalUnit::Millimeters:
          perInch = 25.4f;
          break;
        case PhysicalUnit::Inches:
          perInch = 1;
          break;
        case PhysicalUnit::Points:
          perInch = 72;
          break;
        case PhysicalUnit::Picas:
          perInch = 6;
          break;
      }
      // Pixels per inch over units per inch: 96 dpi in points gives 96 / 72, about 1.33 pixels per
      // unit.
      return d / perInch;
    }
  }
  return 1;
}

void CanvasScaler::Refresh() {
  // Before creation a setter only stores its value; OnEnable applies it later.
  if (!IsCreated()) return;
  if (auto* canvas = GetEntity().GetComponent<Canvas>()) canvas->UpdateLayout();
}

void CanvasScaler::OnEnable() {
  Refresh();
}

void CanvasScaler::OnDisable() {
  // The canvas goes back to its own factor.
  if (auto* canvas = GetEntity().GetComponent<Canvas>()) canvas->UpdateLayout();
}

void CanvasScaler::Fields(FieldVisitor& visit) {
  visit("uiScaleMode", uiScaleMode_);
  visit("scaleFactor", scaleFactor_);
  visit("referenceResolution", referenceResolution_);
  visit("screenMatchMode", screenMatchMode_);
  visit("matchWidthOrHeight", matchWidthOrHeight_);
  visit("physicalUnit", physicalUnit_);
  visit("fallbackScreenDpi", fallbackScreenDpi_);
}

}  // namespace engine
