// Small declarations shared by the game code: frame-time caps, layer numbers
// looked up by name, the canvas depth and activation-moment enums, and the
// empty declaration base with its record.
#pragma once

#include <string>

#include "platform/core/fields.h"

namespace sniper {

class DeclareBase {
 public:
  virtual ~DeclareBase() = default;
};

struct tagDeclare {
  std::string id;
  bool initialize = false;
  bool option = false;

  tagDeclare() = default;
  explicit tagDeclare(std::string declareId) : id(std::move(declareId)) {}
  bool Is() const { return false; }
};

struct SYSTEM_BASE {
  // One frame at 60 and at 30 frames per second: the caps of the capped frame times.
  static constexpr float UNSCALE_TIME_GRAPHIC_LIMIT_UNDER_FRAME_HARP = 0.016666668f;
  static constexpr float UNSCALE_TIME_GRAPHIC_LIMIT_UNDER_FRAME = 0.033333335f;
};

struct SYSTEM : SYSTEM_BASE {};

// A project layer named in code. It reads as the layer's number in the current
// world's layer table (-1 when the project does not define the name), so it can
// be used wherever an int is expected.
class LayerByName {
 public:
  explicit constexpr LayerByName(const char* name) : name_(name) {}
  operator int() const;
  const char* Name() const { return name_; }

 private:
  const char* name_;
};

struct LAYER_BASE {
  static constexpr LayerByName DEFAULT{"Default"};
  static constexpr LayerByName UI{"UI"};
};

struct LAYER : LAYER_BASE {
  static constexpr LayerByName TARGET{"Target"};
  static constexpr LayerByName FIELD{"Field"};
  static constexpr LayerByName PREVIEW{"Preview"};
  static constexpr LayerByName UNRENDER{"Unrender"};
};

// Drawing order of canvases.
enum class DEPTH { NOTHING = 0, CONTENT_UI = 5, UI = 10, END = 11 };

// The lifecycle moment at which a scene utility component applies its active flag.
enum class ENABLE { NOTHING = 0, AWAKE = 1, ENABLE = 2, START = 3, UPDATE = 4, END = 5 };

}  // namespace sniper

template <>
struct engine::EnumNames<sniper::DEPTH> {
  static constexpr engine::EnumValueName values[] = {
      {0, "NOTHING"}, {5, "CONTENT_UI"}, {10, "UI"}, {11, "END"}};
};

template <>
struct engine::EnumNames<sniper::ENABLE> {
  static constexpr engine::EnumValueName values[] = {{0, "NOTHING"}, {1, "AWAKE"},  {2, "ENABLE"},
                                                     {3, "START"},   {4, "UPDATE"}, {5, "END"}};
};
