// Canvas: the root of a UI tree. A root canvas drives its own rectangle from the
// screen (overlay: world space is screen pixels) or from its camera (placed at the
// plane distance, filling the view) every time its layout is asked for.
#pragma once

#include <vector>

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace engine {

class Screen;

class Camera;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

template <>
struct EnumNames<RenderMode> {
  static constexpr EnumValueName values[] = {
      {0, "ScreenSpaceOverlay"}, {1, "ScreenSpaceCamera"}, {2, "WorldSpace"}};
};

class Canvas : public Component {
 public:
  RenderMode GetRenderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode);
  // What the canvas really does: a camera canvas without a live camera draws as an overlay.
  RenderMode GetEffectiveRenderMode() const;
  Camera* GetWorldCamera() const;
  void SetWorldCamera(Camera* camera);
  // How far in front of its camera a camera canvas is drawn: the authored distance
  // clamped into the camera's clip range as it is now (a hair inside it, so the
  // canvas is not clipped at the plane itself). Without a camera, the authored one.
  float GetPlaneDistance() const;
  float GetAuthoredPlaneDistance() const { return planeDistance_; }
  void SetPlaneDistance(float distance);
  int GetSortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  // Canvas units to screen pixels. A canvas scaler on the entity overrides it.
  float GetScaleFactor() const;
  void SetScaleFactor(float factor);
  float GetReferencePixelsPerUnit() const { return referencePixelsPerUnit_; }
  void SetReferencePixelsPerUnit(float ppu) { referencePixelsPerUnit_ = ppu; }

  // A root canvas has no enabled canvas among its parents.
  bool IsRootCanvas() const;
  Canvas* GetRootCanvas();
  // The own rectangle, driven first when this is a root canvas.
  RectTransform& GetRectTransform();
  // Recomputes the scale factor and the rectangle of a root canvas from the
  // screen or camera as they are now. Nested and world-space canvases keep theirs.
  void UpdateLayout();
  // UpdateLayout when something it reads may have changed since it last ran: the
  // screen, the rectangle's own values or its ancestors', and for a camera canvas
  // its camera's placement and projection settings.
  void RefreshLayout();
  // How many times the layout of this root canvas was computed, for tests and benchmarks.
  uint64_t LayoutRuns() const { return layoutRuns_; }
  // UpdateLayout on every root canvas of the world.
  static void ForceUpdateCanvases(Runtime& runtime);

  // The camera the canvas is seen through: none for an overlay; for a world-space
  // canvas its world camera or else the main camera.
  Camera* GetEventCamera() const;
  // The pixels the canvas covers: the screen, or its camera's pixel rectangle.
  Rect GetPixelRect() const;
  // The ray through a screen point in world space. For an overlay the ray runs
  // along +Z through pixel space; for the others it is the camera's ray.
  // False when there is no camera to cast through.
  bool ScreenPointToRay(Vec2 screenPoint, Ray& ray) const;
  // A world point as screen pixels (z: distance in front of the camera; 0 for an overlay).
  Vec3 WorldToScreenPoint(Vec3 world) const;

  // Order in which canvases were enabled; breaks ties between equal sorting orders.
  uint64_t GetEnableOrder() const { return enableOrder_; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& visit) override;

 private:
  // The first canvas of each entity above this one, nearest first, found again only
  // when an entity gained or lost a child or a component.
  const std::vector<Canvas*>& AncestorCanvases() const;
  mutable std::vector<Canvas*> ancestors_;
  mutable uint64_t ancestorsVersion_ = ~uint64_t{0};
  // Re-places the root rectangle when the screen, the rectangle, what it hangs
  // from or its camera changed since it was last placed.
  void DriveIfStale();
  // What a camera canvas's layout reads of its camera.
  struct CameraKey {
    const Camera* camera = nullptr;
    uint64_t placement = 0;
    float fieldOfView = 0, orthographicSize = 0, nearPlane = 0, farPlane = 0;
    bool orthographic = false;
    int width = 0, height = 0;
    bool operator==(const CameraKey&) const = default;
  };
  CameraKey CurrentCameraKey() const;
  uint64_t layoutRuns_ = 0;
  CameraKey drivenCamera_;
  uint64_t drivenStamp_ = ~uint64_t{0};
  unsigned drivenScreen_ = ~0u;
  RenderMode drivenMode_ = RenderMode::WorldSpace;
  const Screen* screen_ = nullptr;

  friend class UiSystem;
  RectTransform& EnsureRect();

  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera_;
  float planeDistance_ = 100;
  int sortingOrder_ = 0;
  float scaleFactor_ = 1;
  float referencePixelsPerUnit_ = 100;
  uint64_t enableOrder_ = 0;
};

}  // namespace engine
