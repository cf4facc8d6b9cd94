// The field copier instantiate uses: a component's Fields() list read from the
// original into a tape of values, then played into the copy in the same order.
// Values land as a content round trip would leave them (a rotation normalised,
// a curve's keys sorted); references and event targets inside the copied tree
// are re-pointed at the copies. For the content units only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/curve.h"
#include "platform/core/fields.h"

namespace engine {

class Component;

// Originals and their copies, sorted by the original.
using CopyMap = std::vector<std::pair<const Object*, Object*>>;

// The copy of `o`, or `o` itself when it was not copied.
Object* CopyOf(const CopyMap& copies, Object* o);

class FieldCopier {
 public:
  explicit FieldCopier(const CopyMap& copies) : copies_(copies) {}

  // False when the copy's Fields() asked for other fields than the original's
  // gave (a list that depends on state no field holds); what matched is copied.
  bool Copy(Component& from, Component& to);

 private:
  enum class Kind : uint8_t {
    Bool,
    Int,
    Float,
    Double,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    Mask,
    Curve,
    Enum,
    Ref,
    Event,
    List,
    EndList,
    Record,
    EndRecord,
  };
  struct Entry {
    Kind kind;
    union {
      bool b;
      int i;
      float f;
      double d;
      float v[4];
      uint32_t bits;
      Object* object;
      EventBase* event;
      size_t index;  // of a string or a curve, or a list's length
    };
  };
  class Recorder;
  class Player;

  const CopyMap& copies_;
  std::vector<Entry> tape_;
  // Kept between components so their buffers are reused.
  std::vector<std::string> strings_;
  std::vector<Curve> curves_;
};

}  // namespace engine
