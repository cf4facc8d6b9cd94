// Stage: the root component of a level template. The level itself is content.
#pragma once

#include "platform/core/component.h"

class Stage : public engine::Component {
 public:
  void Init() {}
  void Play() {}
};
