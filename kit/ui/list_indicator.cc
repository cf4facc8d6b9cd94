/*
 * Keeps a list of dot images and colours them by index. The list is filled either from the
 * children at creation or by Init cloning the template, and UsePrepared decides which. Show and
 * Move then work the same on both.
 */
#include "kit/ui/list_indicator.h"

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/ui/image.h"

namespace kit {

void ListIndicator::Fields(engine::FieldVisitor& visit) {
  visit("UsePrepared", UsePrepared);
  visit("IndicatorObject", IndicatorObject);
  visit("selectedColor", selectedColor);
  visit("deselectedColor", deselectedColor);
}

void ListIndicator::OnCreate() {
  if (!UsePrepared) return;
  indicatorImages.clear();
  for (engine::Image* image : GetEntity().GetComponentsInChildren<engine::Image>())
    indicatorImages.emplace_back(image);
  listNum = static_cast<int>(indicatorImages.size());
}

void ListIndicator::Init(int count) {
  // Dots that exist are kept, so a second call with another count changes nothing.
  if (UsePrepared || !indicatorImages.empty()) return;
  engine::Entity* original = IndicatorObject.Get();
  if (original == nullptr) {
    engine::Log::Warning("ListIndicator: no IndicatorObject to make the dots from");
    return;
  }
  for (int i = 0; i < count; ++i) {
    engine::Entity* dot = GetRuntime().Instantiate(*original);
    if (dot == nullptr) continue;
    dot->GetTransform().SetParent(&GetTransform(), true);
    // Activated explicitly, since the template may be inactive, as it is once this method has run.
    dot->SetActive(true);
    indicatorImages.emplace_back(dot->GetComponent<engine::Image>());
  }
  listNum = static_cast<int>(indicatorImages.size());
  original->SetActive(false);
}

void ListIndicator::Show(int index) {
  selectedIndex = index;
  for (int i = 0; i < static_cast<int>(indicatorImages.size()); ++i)
    if (engine::Image* dot = indicatorImages[i].Get())
      dot->SetColor(i == index ? selectedColor : deselectedColor);
}

void ListIndicator::Move(bool right) {
  if (listNum <= 0) return;
  const int previous = selectedIndex;
  int next = previous + (right ? 1 : -1);
  // Clamping also recovers from an index outside the dots: with 5 dots and index 9, a move left
  // gives 8, then 4. At an end, next equals previous and nothing is repainted.
  if (next > listNum - 1) next = listNum - 1;
  if (next < 0) next = 0;
  if (next == previous) return;
  Show(next);
}

}  // namespace kit
