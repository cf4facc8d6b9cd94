/*
 * Corrects an element's position, scale, size and edges for the device it runs on, once, at
 * creation. Both components get the screen class from ScreenClassIndex, pick the values for that
 * class and write the non-zero ones over the authored layout: position first, then scale, size and
 * edge insets. ResolutionResolver also serves plain transforms and remembers which record it used,
 * while UIRectByResolution needs a UI rectangle. The screen has to be measured before these
 * components are created, because a lookup that finds no class is not tried again.
 */
#include "kit/ui/resolution_resolver.h"

#include "kit/services/device_manager.h"
#include "kit/tasks/ui_rect_extensions.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace kit {

namespace {

// The device's screen class as an index into standard, galaxy, galaxy tab, iPad;
// -1 when it falls in none (or the device manager has not measured the screen).
int ScreenClassIndex() {
  // The first match wins. These numbers are shared by CurResolutionInfo, the records array in
  // ResolutionResolver::Init and the switch in UIRectByResolution::Init, so they must change
  // together.
  if (DeviceManager::StandardScreen()) return 0;
  if (DeviceManager::GalaxyScreen()) return 1;
  if (DeviceManager::GalaxyTabScreen()) return 2;
  if (DeviceManager::IpadScreen()) return 3;
  return -1;
}

// The correction replaces the value and is not added to it: with a current value of 40, a
// correction of 0 gives 40 and one of -15 gives -15.
float Corrected(float correction, float current) {
  return correction != 0 ? correction : current;
}

// Lets ChangePositionAndScale warn about a plain transform only when the record holds values that
// such a transform cannot take.
bool HasRectCorrections(const ResolutionInfo& info) {
  return info.Size != engine::Vec2(0) || info.OffsetHorizontal != engine::Vec2(0) ||
         info.OffsetVertical != engine::Vec2(0);
}

// Steps that only a UI rectangle has: the size, then the four edge insets.
void ApplySizeAndEdges(engine::RectTransform& rt, const ResolutionInfo& info) {
  if (info.Size != engine::Vec2(0)) {
    const engine::Vec2 current = rt.GetSize();
    rt.SetSizeDelta({Corrected(info.Size.x, current.x), Corrected(info.Size.y, current.y)});
  }
  // Each inset is tested by itself, so OffsetHorizontal {30, 0} sets the left inset to 30 and
  // makes no call for the right one.
  if (info.OffsetHorizontal.x != 0) UIRectExtensions::Left(rt, info.OffsetHorizontal.x);
  if (info.OffsetHorizontal.y != 0) UIRectExtensions::Right(rt, info.OffsetHorizontal.y);
  if (info.OffsetVertical.x != 0) UIRectExtensions::Top(rt, info.OffsetVertical.x);
  if (info.OffsetVertical.y != 0) UIRectExtensions::Bottom(rt, info.OffsetVertical.y);
}

// Writing a scale of 0 would collapse the element, so 0 is skipped; another value replaces the
// local scale on all three axes.
void ApplyScale(engine::Transform& transform, float scale) {
  if (scale != 0) transform.SetLocalScale({scale, scale, scale});
}

}  // namespace

// --- ResolutionResolver ------------------------------------------------------

const ResolutionInfo* ResolutionResolver::CurResolutionInfo() const {
  switch (curResolutionIndex_) {
    case 0:
      return &standard;
    case 1:
      return &galaxy;
    case 2:
      return &galaxyTab;
    case 3:
      return &ipad;
    default:
      return nullptr;
  }
}

// Both references must be set before Init, which works through them. A null rectTrans is what
// later selects the plain-transform path.
void ResolutionResolver::OnCreate() {
  trans = &GetTransform();
  rectTrans = GetTransform().AsRect();
  Init();
}

void ResolutionResolver::Init() {
  if (initialized) return;
  // Set before the lookup, so a device in no class also counts as done and later calls return at
  // once.
  initialized = true;
  const int index = ScreenClassIndex();
  if (index < 0) return;
  ResolutionInfo* records[] = {&standard, &galaxy, &galaxyTab, &ipad};
  // Kept even if the chosen record is all zeros: CurResolutionInfo tells which class was picked,
  // not whether something moved.
  curResolutionIndex_ = index;
  ChangePositionAndScale(*records[index]);
}

// The UI rectangle is tried first because trans is set for UI elements too. value.z matters just
// for a plain transform.
void ResolutionResolver::Pos(engine::Vec3 value) {
  if (engine::RectTransform* rt = rectTrans.Get()) {
    rt->SetAnchoredPosition({value.x, value.y});
  } else if (engine::Transform* t = trans.Get()) {
    t->SetLocalPosition(value);
  }
}

void ResolutionResolver::ChangePositionAndScale(const ResolutionInfo& info) {
  engine::Transform* transform = trans.Get();
  if (transform == nullptr) return;
  engine::RectTransform* rt = rectTrans.Get();

  // With Pos {0, 120} and a current position of {35, 10}, the result is {35, 120}.
  if (info.Pos != engine::Vec2(0)) {
    if (rt != nullptr) {
      const engine::Vec2 current = rt->GetAnchoredPosition();
      Pos({Corrected(info.Pos.x, current.x), Corrected(info.Pos.y, current.y), 0});
    } else {
      // A plain transform keeps its depth: only x and y are corrections.
      const engine::Vec3 current = transform->GetLocalPosition();
      Pos({Corrected(info.Pos.x, current.x), Corrected(info.Pos.y, current.y), current.z});
    }
  }
  ApplyScale(*transform, info.Scale);
  if (rt != nullptr) {
    ApplySizeAndEdges(*rt, info);
  } else if (HasRectCorrections(info)) {
    // By now position and scale have been applied; only the rectangle steps are left out.
    engine::Log::Warning("ResolutionResolver: \"" + GetEntity().GetName() +
                         "\" has no UI rectangle; its size and edge corrections are not applied");
  }
}

void ResolutionResolver::Fields(engine::FieldVisitor& visit) {
  visit("standard", standard);
  visit("galaxy", galaxy);
  visit("galaxyTab", galaxyTab);
  visit("ipad", ipad);
}

// --- UIRectByResolution ------------------------------------------------------

void UIRectByResolution::OnCreate() {
  rectTrans = GetTransform().AsRect();
  Init();
}

void UIRectByResolution::Init() {
  if (initialized) return;
  initialized = true;
  engine::RectTransform* rt = rectTrans.Get();
  if (rt == nullptr) return;
  ResolutionInfo info;
  switch (ScreenClassIndex()) {
    case 0:
      // The braces fill ResolutionInfo in its declared order. Four of its five members share the
      // type Vec2, so reordering them there could silently swap values in these cases.
      info = {posStandard, scaleStandard, sizeStandard, offsetHorizontalStandard,
              offsetVerticalStandard};
      break;
    case 1:
      info = {posGalaxy, scaleGalaxy, sizeGalaxy, offsetHorizontalGalaxy, offsetVerticalGalaxy};
      break;
    case 2:
      info = {posGalaxyTab, scaleGalaxyTab, sizeGalaxyTab, offsetHorizontalGalaxyTab,
              offsetVerticalGalaxyTab};
      break;
    case 3:
      info = {posIpad, scaleIpad, sizeIpad, offsetHorizontalIpad, offsetVerticalIpad};
      break;
    default:
      return;
  }
  if (info.Pos != engine::Vec2(0)) {
    const engine::Vec2 current = rt->GetAnchoredPosition();
    rt->SetAnchoredPosition({Corrected(info.Pos.x, current.x), Corrected(info.Pos.y, current.y)});
  }
  ApplyScale(*rt, info.Scale);
  ApplySizeAndEdges(*rt, info);
}

void UIRectByResolution::Fields(engine::FieldVisitor& visit) {
  visit("posStandard", posStandard);
  visit("scaleStandard", scaleStandard);
  visit("sizeStandard", sizeStandard);
  visit("offsetHorizontalStandard", offsetHorizontalStandard);
  visit("offsetVerticalStandard", offsetVerticalStandard);
  visit("posGalaxy", posGalaxy);
  visit("scaleGalaxy", scaleGalaxy);
  visit("sizeGalaxy", sizeGalaxy);
  visit("offsetHorizontalGalaxy", offsetHorizontalGalaxy);
  visit("offsetVerticalGalaxy", offsetVerticalGalaxy);
  visit("posGalaxyTab", posGalaxyTab);
  visit("scaleGalaxyTab", scaleGalaxyTab);
  visit("sizeGalaxyTab", sizeGalaxyTab);
  visit("offsetHorizontalGalaxyTab", offsetHorizontalGalaxyTab);
  visit("offsetVerticalGalaxyTab", offsetVerticalGalaxyTab);
  visit("posIpad", posIpad);
  visit("scaleIpad", scaleIpad);
  visit("sizeIpad", sizeIpad);
  visit("offsetHorizontalIpad", offsetHorizontalIpad);
  visit("offsetVerticalIpad", offsetVerticalIpad);
}

}  // namespace kit
