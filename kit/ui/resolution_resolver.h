// Per-screen-class layout corrections. An interface is laid out once for the
// reference screen; these components correct the element they sit on for the
// device's screen class (DeviceManager), once, when the element is created.
// ResolutionResolver holds one ResolutionInfo record per class; UIRectByResolution
// holds the same values as flat fields. In every correction 0 means "keep the
// authored value", so no value can be corrected to exactly 0.
#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class RectTransform;
class Transform;
}  // namespace engine

namespace kit {

// The corrections for one screen class; every zero (or zero component) is left alone.
struct ResolutionInfo {
  // Anchored position; each non-zero component replaces that component.
  engine::Vec2 Pos{0, 0};
  // Uniform local scale.
  float Scale = 0;
  // Size delta; each non-zero component replaces that component.
  engine::Vec2 Size{0, 0};
  // x: left edge inset, y: right edge inset.
  engine::Vec2 OffsetHorizontal{0, 0};
  // x: top edge inset, y: bottom edge inset.
  engine::Vec2 OffsetVertical{0, 0};

  void Fields(engine::FieldVisitor& visit) {
    visit("Pos", Pos);
    visit("Scale", Scale);
    visit("Size", Size);
    visit("OffsetHorizontal", OffsetHorizontal);
    visit("OffsetVertical", OffsetVertical);
  }
};

class ResolutionResolver : public engine::Component {
 public:
  ResolutionInfo standard;
  ResolutionInfo galaxy;
  ResolutionInfo galaxyTab;
  ResolutionInfo ipad;

  // The record that was applied; null while none was (not yet initialised, or a
  // device in no screen class).
  const ResolutionInfo* CurResolutionInfo() const;

  // Applies the record of the device's screen class; only the first call does anything.
  void Init();

  void OnCreate() override;
  void Fields(engine::FieldVisitor& visit) override;

 protected:
  // On a UI rectangle the anchored position (x, y); on a plain transform the
  // local position.
  void Pos(engine::Vec3 value);

 private:
  void ChangePositionAndScale(const ResolutionInfo& info);

  engine::Ref<engine::Transform> trans;
  engine::Ref<engine::RectTransform> rectTrans;
  bool initialized = false;
  // Which of the four records was applied (-1: none). An index rather than a
  // pointer, so a copy of the component never points into the original.
  int curResolutionIndex_ = -1;
};

class UIRectByResolution : public engine::Component {
 public:
  engine::Vec2 posStandard{0, 0};
  float scaleStandard = 0;
  engine::Vec2 sizeStandard{0, 0};
  engine::Vec2 offsetHorizontalStandard{0, 0};
  engine::Vec2 offsetVerticalStandard{0, 0};

  engine::Vec2 posGalaxy{0, 0};
  float scaleGalaxy = 0;
  engine::Vec2 sizeGalaxy{0, 0};
  engine::Vec2 offsetHorizontalGalaxy{0, 0};
  engine::Vec2 offsetVerticalGalaxy{0, 0};

  engine::Vec2 posGalaxyTab{0, 0};
  float scaleGalaxyTab = 0;
  engine::Vec2 sizeGalaxyTab{0, 0};
  engine::Vec2 offsetHorizontalGalaxyTab{0, 0};
  engine::Vec2 offsetVerticalGalaxyTab{0, 0};

  engine::Vec2 posIpad{0, 0};
  float scaleIpad = 0;
  engine::Vec2 sizeIpad{0, 0};
  engine::Vec2 offsetHorizontalIpad{0, 0};
  engine::Vec2 offsetVerticalIpad{0, 0};

  // Applies the values of the device's screen class to the own UI rectangle;
  // only the first call does anything. A plain transform is left untouched.
  void Init();

  void OnCreate() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  engine::Ref<engine::RectTransform> rectTrans;
  bool initialized = false;
};

}  // namespace kit
