// ListIndicator: a row of page dots for a paged list, one of them highlighted.
// The dots are either the template's own images (UsePrepared) or copies of
// IndicatorObject made by Init.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class Entity;
class Image;
}  // namespace engine

namespace kit {

class ListIndicator : public engine::Component {
 public:
  bool UsePrepared = false;
  engine::Ref<engine::Entity> IndicatorObject;
  engine::Color selectedColor = engine::Color::White();
  engine::Color deselectedColor = engine::Color::White();

  // Makes `listNum` dots from IndicatorObject, once, unless the dots are prepared.
  void Init(int listNum);
  // Highlights dot `index`; an index outside the dots leaves every dot deselected.
  void Show(int index);
  // One dot to the right or left, stopping at either end.
  void Move(bool right);

  int ListNum() const { return listNum; }
  int SelectedIndex() const { return selectedIndex; }
  const std::vector<engine::Ref<engine::Image>>& IndicatorImages() const { return indicatorImages; }

  void OnCreate() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  int listNum = 0;
  std::vector<engine::Ref<engine::Image>> indicatorImages;
  int selectedIndex = 0;
};

}  // namespace kit
