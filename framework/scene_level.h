// SceneLevel: the build indices of the fixed scenes, in build order.
#pragma once

#include "platform/core/fields.h"

namespace sniper {

enum class SceneLevel {
  Startup = 0,
  MainUI = 1,
  Main = 2,
  Tutorial = 3,
  Stage = 4,  // stage scene k has build index Stage + k
  End = 4,    // the number of fixed scenes before the stage scenes
};

}  // namespace sniper

template <>
struct engine::EnumNames<sniper::SceneLevel> {
  static constexpr engine::EnumValueName values[] = {{0, "Startup"},  {1, "MainUI"}, {2, "Main"},
                                                     {3, "Tutorial"}, {4, "Stage"},  {4, "End"}};
};
