// objDefaultScale: the rest scale of an element, recorded when created, for
// objChubby to return to.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace sniper {

class objDefaultScale : public engine::Component {
 public:
  engine::Vec3 vDefault{1, 1, 1};

  void OnCreate() override;
  engine::Vec3 GetDefaultScale() const { return vDefault; }
};

}  // namespace sniper
