// CanvasScaler: sets the scale factor of the root canvas on its entity from the
// screen (constant pixel size, scale with screen size, constant physical size).
#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"

namespace engine {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
enum class PhysicalUnit { Centimeters, Millimeters, Inches, Points, Picas };

template <>
struct EnumNames<ScaleMode> {
  static constexpr EnumValueName values[] = {
      {0, "ConstantPixelSize"}, {1, "ScaleWithScreenSize"}, {2, "ConstantPhysicalSize"}};
};
template <>
struct EnumNames<ScreenMatchMode> {
  static constexpr EnumValueName values[] = {
      {0, "MatchWidthOrHeight"}, {1, "Expand"}, {2, "Shrink"}};
};
template <>
struct EnumNames<PhysicalUnit> {
  static constexpr EnumValueName values[] = {
      {0, "Centimeters"}, {1, "Millimeters"}, {2, "Inches"}, {3, "Points"}, {4, "Picas"}};
};

class CanvasScaler : public Component {
 public:
  ScaleMode GetUiScaleMode() const { return uiScaleMode_; }
  void SetUiScaleMode(ScaleMode mode);
  // Constant pixel size.
  float GetScaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float factor);
  // Scale with screen size.
  Vec2 GetReferenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vec2 resolution);
  ScreenMatchMode GetScreenMatchMode() const { return screenMatchMode_; }
  void SetScreenMatchMode(ScreenMatchMode mode);
  // 0 matches the width, 1 the height, in between a logarithmic blend.
  float GetMatchWidthOrHeight() const { return matchWidthOrHeight_; }
  void SetMatchWidthOrHeight(float match);
  // Constant physical size: the screen's density, or the fallback when it reports none.
  PhysicalUnit GetPhysicalUnit() const { return physicalUnit_; }
  void SetPhysicalUnit(PhysicalUnit unit);
  float GetFallbackScreenDpi() const { return fallbackScreenDpi_; }
  void SetFallbackScreenDpi(float dpi);

  // The scale factor for a canvas covering `screenSize` pixels on a screen of `dpi`.
  float ComputeScaleFactor(Vec2 screenSize, float dpi) const;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& visit) override;

 private:
  void Refresh();

  ScaleMode uiScaleMode_ = ScaleMode::ConstantPixelSize;
  float scaleFactor_ = 1;
  Vec2 referenceResolution_{800, 600};
  ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight_ = 0;
  PhysicalUnit physicalUnit_ = PhysicalUnit::Points;
  float fallbackScreenDpi_ = 96;
};

}  // namespace engine
