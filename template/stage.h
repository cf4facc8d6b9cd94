// Stage: the root component of a level template. The level itself is content.
#pragma once

#include "platform/core/component.h"

namespace tmpl {

class Stage : public engine::Component {
 public:
  void Init() {}
  void Play() {}
};

}  // namespace tmpl
