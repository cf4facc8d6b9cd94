// UiSystem: the UI's part of the frame. It keeps the enabled canvases,
// raycasters, layout groups and event systems of the world, drives the root
// canvases and dirty layouts, raycasts across every canvas, and in the UI event
// step (before OnUpdate) turns the pointer feed into pointer-down, pointer-up and
// click events and selection changes.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/ui/graphic_raycaster.h"
#include "platform/ui/pointer_event_data.h"
#include "platform/ui/ui_input.h"

namespace engine {

class Canvas;
class EventSystem;
class Font;
class GridLayoutGroup;

class UiSystem : public Subsystem {
 public:
  SubsystemOrder Order() const override { return SubsystemOrder::Ui; }
  explicit UiSystem(Runtime& runtime) : runtime_(runtime) {}
  static UiSystem& Of(Runtime& runtime) { return runtime.Service<UiSystem>(); }

  void Add(Canvas* canvas);
  void Remove(Canvas* canvas);
  void Add(GraphicRaycaster* raycaster);
  void Remove(GraphicRaycaster* raycaster);
  void Add(GridLayoutGroup* grid);
  void Remove(GridLayoutGroup* grid);
  void Add(EventSystem* eventSystem);
  void Remove(EventSystem* eventSystem);

  // The first enabled event system, or null.
  EventSystem* GetCurrentEventSystem() const;

  // Drives every enabled root canvas from the screen and cameras as they are now;
  // with `onlyStale`, only those whose layout may have changed (the frame's own pass).
  void UpdateCanvases(bool onlyStale = false);
  // The enabled root canvases in the order they are drawn: camera and world
  // canvases with their cameras (by camera depth, then sorting order), then the
  // overlays by sorting order; ties in enable order. Within a canvas, graphics
  // draw in depth-first order, later over earlier.
  void GetCanvasesInDrawOrder(std::vector<Canvas*>& out);
  // Lays out the layout groups whose layout is out of date.
  void UpdateLayouts();

  // Every hit of every enabled raycaster under the point, topmost first.
  void RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& results);

  // The state of a pointer that has been seen, or null (a finger is forgotten in
  // the UI step after its release); what is under it is brought up to date.
  PointerEventData* GetPointer(int pointerId);
  // Whether the pointer, where it last was, is over an element of any canvas now.
  bool IsPointerOverGameObject(int pointerId);

  // The faces of texts without a font of their own, in order: each glyph comes from
  // the first face that has it. Read once from the content's build list ("fonts":
  // resource paths, or absolute files such as system fonts); empty when it names none
  // that loads, and texts then measure without a font.
  const std::vector<std::shared_ptr<Font>>& DefaultFonts();

  void ProcessUiEvents(Runtime& runtime) override;
  void Render(Runtime& runtime) override;

 private:
  void FeedFromInput();
  // Buffers kept between frames, so a steady frame allocates nothing.
  std::vector<Ref<Canvas>> canvasScratch_;
  std::vector<GridLayoutGroup*> gridScratch_;
  std::vector<Ref<GraphicRaycaster>> raycasterScratch_;
  std::vector<PointerInput> eventScratch_;
  Vec2 lastMouse_{0, 0};
  bool hasMouse_ = false;

  void HandleDown(PointerEventData& data, EventSystem& es);
  void HandleUp(PointerEventData& data);
  void HandleMove(PointerEventData& data);
  Entity* RaycastTop(PointerEventData& data);

  Runtime& runtime_;
  uint64_t nextOrder_ = 1;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Ref<GraphicRaycaster>> raycasters_;
  std::vector<Ref<GridLayoutGroup>> grids_;
  std::vector<Ref<EventSystem>> eventSystems_;
  std::map<int, std::shared_ptr<PointerEventData>> pointers_;
  std::vector<int> releasedFingers_;
  std::vector<std::shared_ptr<Font>> defaultFonts_;
  bool defaultFontsRead_ = false;
};

}  // namespace engine
