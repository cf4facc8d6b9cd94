/*
 * Turns each frame's mouse and touch input into down, up and click calls on entities, keeps
 * canvases and grid layouts current, and loads the fallback fonts for texts. ProcessUiEvents
 * refreshes the layouts first, then drains the pointer feed and passes each event to HandleDown,
 * HandleUp or HandleMove, which cast against the raycasters to find the entity concerned. The
 * state of a pointer stays in pointers_ between frames, so a release can be matched with its
 * press. Canvases, raycasters, grids and event systems are held as weak entries that may turn
 * null, so every loop over them tests the pointer first.
 */
#include "platform/ui/ui_system.h"

#include "platform/input/input.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <tuple>

#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/scene/resources.h"
#include "platform/ui/font.h"

#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_input.h"

namespace engine {
namespace {

// Fonts named by absolute path come from the content folder or the system's font
// folders, nowhere else.
bool InFontFolder(const std::filesystem::path& file, const std::filesystem::path& contentDir) {
  // The folder test below compares path parts as written, so "/usr/share/fonts/../x.ttf" would
  // count as inside; a path with ".." is refused before that.
  for (const auto& part : file)
    if (part == "..") return false;
  auto inside = [&file](std::filesystem::path folder) {
    folder = folder.lexically_normal();
    // A folder written with a trailing slash ends in an empty part that no file path would match;
    // the parent path drops it.
    if (folder.filename().empty()) folder = folder.parent_path();
    // Compares whole parts, so "/usr/share/fonts2/a.ttf" is not inside "/usr/share/fonts". Giving
    // both ends keeps a file path shorter than the folder within bounds.
    auto ends = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return ends.first == folder.end();
  };
  std::error_code ec;
  const std::filesystem::path content = std::filesystem::absolute(contentDir, ec);
  // When the content folder cannot be made absolute, only the system folders count.
  return (!ec && inside(content)) || inside("/usr/share/fonts") || inside("/usr/local/share/fonts");
}

// Adding an item twice keeps its first place. The place matters for event systems, where the first
// enabled one is current.
template <class T>
void AddTo(std::vector<Ref<T>>& list, T* item) {
  std::erase_if(list, [](const Ref<T>& r) { return !r; });
  for (auto& r : list)
    if (r.Get() == item) return;
  list.emplace_back(item);
}

template <class T>
void RemoveFrom(std::vector<Ref<T>>& list, T* item) {
  std::erase_if(list, [item](const Ref<T>& r) { return !r || r.Get() == item; });
}

// Asked both when handlers are collected and just before each is called, because an earlier
// handler may disable or destroy a later one.
bool Handles(Component& c) {
  return c.IsActiveAndEnabled() && !c.IsDestroyRequested();
}

// The first entity from `start` up through its parents with a running component
// of kind H.
template <class H>
Entity* FindHandler(Entity* start) {
  // A null start, such as a cast that hit nothing, gives null.
  for (Entity* e = start; e != nullptr; e = e->GetParent()) {
    for (auto& c : e->Components())
      if (dynamic_cast<H*>(c.get()) != nullptr && Handles(*c)) return e;
  }
  return nullptr;
}

// Calls `call` on every running H component of `target`; false when there was none.
template <class H, class F>
bool Execute(Runtime& rt, Entity* target, const char* moment, F&& call) {
  if (target == nullptr) return false;
  // Collected before the first call, since a handler may add or remove components of the entity
  // being walked.
  std::vector<Ref<Component>> handlers;
  for (auto& c : target->Components())
    if (dynamic_cast<H*>(c.get()) != nullptr && Handles(*c)) handlers.emplace_back(c);
  for (auto& ref : handlers) {
    Component* c = ref.Get();
    if (c == nullptr || !Handles(*c)) continue;
    rt.Guard(*c, moment, [&] { call(*dynamic_cast<H*>(c)); });
  }
  // Tells whether handlers were found, not whether they ran: one disabled by an earlier handler
  // still counts.
  return !handlers.empty();
}

// Execute on the first entity up from `start` that handles H; answers that entity.
template <class H, class F>
Entity* ExecuteHierarchy(Runtime& rt, Entity* start, const char* moment, F&& call) {
  // The event stops at this entity; parents above it that also handle H are not called.
  Entity* target = FindHandler<H>(start);
  if (target != nullptr) Execute<H>(rt, target, moment, call);
  return target;
}

// Any id but -2 and -3 counts as the left button, fingers included.
PointerButton ButtonOf(int pointerId) {
  if (pointerId == kPointerMouseRight) return PointerButton::Right;
  if (pointerId == kPointerMouseMiddle) return PointerButton::Middle;
  return PointerButton::Left;
}

int Depth(const Entity& e) {
  int d = 0;
  for (const Entity* p = e.GetParent(); p != nullptr; p = p->GetParent()) ++d;
  return d;
}

}  // namespace

void UiSystem::Add(Canvas* canvas) {
  AddTo(canvases_, canvas);
  // Enabling again always takes a new, higher number, so among canvases with equal sorting the one
  // enabled last is drawn last.
  canvas->enableOrder_ = nextOrder_++;
}
void UiSystem::Remove(Canvas* canvas) {
  RemoveFrom(canvases_, canvas);
}
void UiSystem::Add(GraphicRaycaster* raycaster) {
  AddTo(raycasters_, raycaster);
  raycaster->enableOrder_ = nextOrder_++;
}
void UiSystem::Remove(GraphicRaycaster* raycaster) {
  RemoveFrom(raycasters_, raycaster);
}
void UiSystem::Add(GridLayoutGroup* grid) {
  AddTo(grids_, grid);
}
void UiSystem::Remove(GridLayoutGroup* grid) {
  RemoveFrom(grids_, grid);
}
void UiSystem::Add(EventSystem* eventSystem) {
  AddTo(eventSystems_, eventSystem);
}
void UiSystem::Remove(EventSystem* eventSystem) {
  RemoveFrom(eventSystems_, eventSystem);
}

EventSystem* UiSystem::GetCurrentEventSystem() const {
  for (auto& r : eventSystems_) {
    EventSystem* es = r.Get();
    if (es != nullptr && es->IsActiveAndEnabled()) return es;
  }
  return nullptr;
}

void UiSystem::UpdateCanvases(bool onlyStale) {
  // A copy, in a buffer kept between frames: placing a canvas may add or remove one.
  canvasScratch_.assign(canvases_.begin(), canvases_.end());
  for (auto& r : canvasScratch_) {
    Canvas* c = r.Get();
    // Tested inside the loop, not when copying, so a canvas disabled by the placing of an earlier
    // one is skipped.
    if (c == nullptr || !c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
    if (onlyStale)
      c->RefreshLayout();
    else
      c->UpdateLayout();
  }
  canvasScratch_.clear();
}

void UiSystem::GetCanvasesInDrawOrder(std::vector<Canvas*>& out) {
  out.clear();
  for (auto& r : canvases_) {
    Canvas* c = r.Get();
    if (c != nullptr && c->IsActiveAndEnabled() && c->IsRootCanvas()) out.push_back(c);
  }
  // Compared left to right, and false sorts before true. A camera canvas (false, 2, 0, 7) thus
  // draws before an overlay (true, 0, -5, 3), whatever their sorting orders. A canvas without a
  // camera takes depth 0.
  auto key = [](Canvas* c) {
    bool overlay = c->GetEffectiveRenderMode() == RenderMode::ScreenSpaceOverlay;
    Camera* camera = overlay ? nullptr : c->GetEventCamera();
    float depth = camera ? camera->GetDepth() : 0;
    return std::make_tuple(overlay, depth, c->GetSortingOrder(), c->GetEnableOrder());
  };
  std::sort(out.begin(), out.end(), [&key](Canvas* a, Canvas* b) { return key(a) < key(b); });
}

void UiSystem::UpdateLayouts() {
  std::vector<GridLayoutGroup*>& grids = gridScratch_;
  grids.clear();
  for (auto& r : grids_)
    if (GridLayoutGroup* g = r.Get(); g != nullptr && g->IsActiveAndEnabled()) grids.push_back(g);
  // Outer groups first: an inner group's rectangle may be one of their cells.
  std::stable_sort(grids.begin(), grids.end(), [](GridLayoutGroup* a, GridLayoutGroup* b) {
    // Groups at equal depth keep the order they were added in, as the sort is stable.
    return Depth(a->GetEntity()) < Depth(b->GetEntity());
  });
  for (GridLayoutGroup* g : grids) g->LayoutIfNeeded();
}

void UiSystem::RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& results) {
  // Hits are appended: entries the caller already had stay in front, neither sorted nor
  // renumbered.
  size_t first = results.size();
  raycasterScratch_.assign(raycasters_.begin(), raycasters_.end());
  for (auto& r : raycasterScratch_) {
    GraphicRaycaster* rc = r.Get();
    if (rc != nullptr && rc->IsActiveAndEnabled()) rc->Raycast(screenPoint, results);
  }
  // Ties keep the order the raycasters answered in: their position is the last key,
  // which spares stable_sort's buffer on every cast.
  for (size_t i = first; i < results.size(); ++i) results[i].index = static_cast<int>(i);
  std::sort(results.begin() + static_cast<std::ptrdiff_t>(first), results.end(),
            [](const RaycastResult& a, const RaycastResult& b) {
              if (RaycastResultAbove(a, b)) return true;
              if (RaycastResultAbove(b, a)) return false;
              return a.index < b.index;
            });
  // The index ends as the rank within this cast. With two earlier entries, three new hits are
  // numbered 2, 3, 4 for the sort and leave as 0, 1, 2.
  for (size_t i = first; i < results.size(); ++i) results[i].index = static_cast<int>(i - first);
}

PointerEventData* UiSystem::GetPointer(int pointerId) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) return nullptr;
  PointerEventData& data = *it->second;
  if (data.castStale_) RaycastTop(data);
  return &data;
}

bool UiSystem::IsPointerOverGameObject(int pointerId) {
  PointerEventData* p = GetPointer(pointerId);
  if (p == nullptr) return false;
  // Casts at the last position instead of reading pointerEnter, because elements may have moved or
  // vanished under a resting pointer.
  std::vector<RaycastResult> hits;
  RaycastAll(p->position, hits);
  return !hits.empty();
}

Entity* UiSystem::RaycastTop(PointerEventData& data) {
  std::vector<RaycastResult> hits;
  RaycastAll(data.position, hits);
  // Without a hit the previous result is overwritten by an empty one, so no old entity lingers.
  data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  Entity* over = data.pointerCurrentRaycast.entity.Get();
  data.pointerEnter.Reset(over);
  data.castStale_ = false;
  return over;
}

void UiSystem::HandleDown(PointerEventData& data, EventSystem& es) {
  // A press counts as no movement, whatever distance ProcessUiEvents worked out from the last
  // position.
  data.delta = Vec2(0);
  data.pressPosition = data.position;
  data.eligibleForClick = true;
  data.used = false;
  Entity* over = RaycastTop(data);
  data.pointerPressRaycast = data.pointerCurrentRaycast;

  // Pressing anything but the selected element (empty space included) drops the
  // selection; a selectable that is pressed takes it again in its own handler.
  if (FindHandler<Selectable>(over) != es.GetCurrentSelectedGameObject())
    es.SetSelectedGameObject(nullptr);

  Entity* pressed = ExecuteHierarchy<IPointerDownHandler>(
      runtime_, over, "OnPointerDown", [&data](IPointerDownHandler& h) { h.OnPointerDown(data); });
  // With no down handler, the click handler is recorded as pressed, so that HandleUp can match the
  // release with it.
  if (pressed == nullptr) pressed = FindHandler<IPointerClickHandler>(over);

  double now = runtime_.GetTime().unscaledTime;
  if (pressed != nullptr && pressed == data.pointerPress.Get() && now - data.clickTime < 0.3)
    ++data.clickCount;
  else
    data.clickCount = 1;
  // The time of the press, not of the release; stored after the comparison above, which needs the
  // previous one.
  data.clickTime = now;
  data.pointerPress.Reset(pressed);
  data.rawPointerPress.Reset(over);
  data.gameDrag_ = over == nullptr;
}

void UiSystem::HandleUp(PointerEventData& data) {
  Entity* over = RaycastTop(data);
  Entity* pressed = data.pointerPress.Get();
  // The up event goes to the entity that took the press, even when the pointer has since left it.
  Execute<IPointerUpHandler>(runtime_, pressed, "OnPointerUp",
                             [&data](IPointerUpHandler& h) { h.OnPointerUp(data); });
  // Runs after the up handlers, so one that clears eligibleForClick cancels the click. Press and
  // release may hit different children of a button, as long as the nearest click handler above the
  // release is the pressed entity.
  if (pressed != nullptr && data.eligibleForClick &&
      FindHandler<IPointerClickHandler>(over) == pressed)
    Execute<IPointerClickHandler>(runtime_, pressed, "OnPointerClick",
                                  [&data](IPointerClickHandler& h) { h.OnPointerClick(data); });
  // Cleared only after the handlers, which can still read the press. ProcessUiEvents forgets a
  // finger only once these are empty.
  data.eligibleForClick = false;
  data.pointerPress.Reset();
  data.rawPointerPress.Reset();
  data.gameDrag_ = false;
}

void UiSystem::HandleMove(PointerEventData& data) {
  // A move delivers no event, and no element takes part in a drag the game owns:
  // what is under the pointer is cast only when someone asks.
  if (data.gameDrag_) {
    data.castStale_ = true;
    return;
  }
  RaycastTop(data);
}

// This frame's touches and mouse buttons from the input service become pointer
// events: mouse buttons as pointers -1, -2, -3, fingers by their id.
void UiSystem::FeedFromInput() {
  const Input* input = runtime_.FindService<Input>();
  if (input == nullptr) return;
  UiInput& ui = UiInput::Of(runtime_);
  Vec2 mouse = input->MousePosition();
  // The first reading only records the position, as there is nothing to have moved from. Movement
  // is reported for pointer -1 alone; the other buttons get a position with their press and
  // release.
  if (!hasMouse_ || mouse != lastMouse_) {
    if (hasMouse_) ui.Move(-1, mouse);
    lastMouse_ = mouse;
    hasMouse_ = true;
  }
  // Buttons 0, 1, 2 become pointers -1, -2, -3. Down is pushed before up, so a press and release
  // within one frame arrive in that order.
  for (int b = 0; b < 3; ++b) {
    if (input->GetMouseButtonDown(b)) ui.Press(-(b + 1), mouse);
    if (input->GetMouseButtonUp(b)) ui.Release(-(b + 1), mouse);
  }
  for (const Touch& t : input->Touches()) {
    switch (t.phase) {
      case TouchPhase::Began:
        ui.Press(t.fingerId, t.position);
        break;
      case TouchPhase::Moved:
        ui.Move(t.fingerId, t.position);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        ui.Release(t.fingerId, t.position);
        break;
      case TouchPhase::Stationary:
        break;
    }
  }
}

void UiSystem::ProcessUiEvents(Runtime&) {
  // A finger lifted in one step is erased at the start of the next, so its data can be read in
  // between. One pressed again in the meantime is kept.
  for (int id : releasedFingers_) {
    auto it = pointers_.find(id);
    if (it != pointers_.end() && !it->second->pointerPress && !it->second->eligibleForClick)
      pointers_.erase(it);
  }
  releasedFingers_.clear();

  // Canvases come before the grids placed in them, and both before the events, so that casts meet
  // current rectangles.
  UpdateCanvases(true);
  UpdateLayouts();

  FeedFromInput();
  std::vector<PointerInput>& events = eventScratch_;
  // Swaps the feed out, so an event pushed by a handler waits for the next step and cannot disturb
  // the loop.
  UiInput::Of(runtime_).TakeInto(events);
  for (const PointerInput& in : events) {
    auto& slot = pointers_[in.pointerId];
    bool fresh = !slot;
    if (fresh) {
      slot = std::make_shared<PointerEventData>();
      slot->pointerId = in.pointerId;
      slot->button = ButtonOf(in.pointerId);
    }
    // Keep the data alive through the handlers even if the slot is replaced.
    std::shared_ptr<PointerEventData> data = slot;
    // A new pointer has no earlier position to subtract. Otherwise (100, 50) to (104, 47) gives
    // (4, -3); the old position must be read before the next line replaces it.
    data->delta = fresh ? Vec2(0) : in.position - data->position;
    data->position = in.position;
    if (in.phase == PointerPhase::Up && in.pointerId >= 0) releasedFingers_.push_back(in.pointerId);
    // Looked up for each event, as a handler may disable the event system. Without one, position
    // and delta are still tracked but no handler is called.
    EventSystem* es = GetCurrentEventSystem();
    if (es == nullptr) continue;
    switch (in.phase) {
      case PointerPhase::Down:
        HandleDown(*data, *es);
        break;
      case PointerPhase::Up:
        HandleUp(*data);
        break;
      case PointerPhase::Move:
        HandleMove(*data);
        break;
    }
  }
}

void UiSystem::Render(Runtime&) {
  UpdateCanvases(true);
}

const std::vector<std::shared_ptr<Font>>& UiSystem::DefaultFonts() {
  if (defaultFontsRead_) return defaultFonts_;
  // Set before reading, so a missing or faulty list is not read, nor reported, again on later
  // calls.
  defaultFontsRead_ = true;
  const std::filesystem::path list = runtime_.ContentDir() / "build.json";
  nlohmann::json doc;
  std::string error;
  // The scene manager reports a build list that does not read.
  if (!ReadJsonFile(list, doc, error)) return defaultFonts_;
  if (!doc.is_object() || !doc.contains("fonts")) return defaultFonts_;
  if (!doc["fonts"].is_array()) {
    Log::Error("ui: \"fonts\" in " + list.string() + " is not a list of font files");
    return defaultFonts_;
  }
  // A bad entry is skipped and the rest still load, in list order, which is the order glyphs are
  // looked up in.
  for (const auto& entry : doc["fonts"]) {
    if (!entry.is_string()) {
      Log::Error("ui: a \"fonts\" entry in " + list.string() + " is not a text");
      continue;
    }
    const std::string name = entry.get<std::string>();
    std::shared_ptr<Font> font;
    if (std::filesystem::path(name).is_absolute()) {
      if (!InFontFolder(name, runtime_.ContentDir())) {
        Log::Error("ui: the font " + name +
                   " is outside the content folder and the system font folders");
        continue;
      }
      std::error_code ec;
      if (!std::filesystem::exists(name, ec)) {
        Log::Warning("ui: the font " + name + " is not on this system");
        continue;
      }
      // A font that throws while loading is logged and leaves `font` null, so the remaining
      // entries are still tried.
      try {
        font = std::dynamic_pointer_cast<Font>(LoadFontFile(runtime_, name, name));
      } catch (const std::exception& e) {
        Log::Error("ui: the font " + name + " does not load: " + e.what());
      }
    } else {
      font = runtime_.GetResources().Load<Font>(name);
      if (!font) Log::Warning("ui: the font " + name + " is not in the content's resources");
    }
    if (font) defaultFonts_.push_back(std::move(font));
  }
  if (defaultFonts_.empty())
    Log::Warning("ui: none of the fonts in " + list.string() +
                 " loads; texts measure without a font");
  return defaultFonts_;
}

}  // namespace engine
