// The JSON side of the content format (content.h): a field visitor that reads
// component fields from JSON and names every problem, one that writes them for
// copies, and the number reading both the reader and the builder use. For the
// content units (content.cc, content_json.cc) only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/fields.h"
#include "platform/core/layers.h"

namespace engine {

using json = nlohmann::json;

// What a reader does with reference values and event lists.
class RefHandler {
 public:
  virtual ~RefHandler() = default;
  // Answers an error text, or empty when the value was taken.
  virtual std::string OnRef(const json& value, RefSlot& slot, const std::string& field) = 0;
  virtual std::string OnEvent(const json& value, EventBase& event, const std::string& field) = 0;
};

// How a number read went.
enum class Num { Ok, Wrong, NotWhole, OutOfRange };

// A whole number in [lo, hi]; integral floats count. The bounds must be exact as
// doubles, as every 32-bit bound is.
Num ReadWhole(const json& j, int64_t lo, int64_t hi, int64_t& out);

// Content never holds infinities (an overflowing literal such as 1e400 parses as
// one); copies of fields set in code may.
Num ReadDouble(const json& j, bool allowNonFinite, double& out);

Num ReadFloat(const json& j, bool allowNonFinite, float& out);

// A list of exactly `n` numbers; `out` is written only when all of them fit.
Num ReadFloats(const json& v, float* out, size_t n, bool allowNonFinite = false);

std::string FloatsText(size_t n);
inline constexpr char kOutOfRange[] = "a number is out of range";

std::string NumberText(const json& j);

// What was wrong with a number that did not read.
std::string NumberError(Num r, const json& j, int64_t lo, int64_t hi);

inline constexpr int64_t kIntMin = std::numeric_limits<int>::min();
inline constexpr int64_t kIntMax = std::numeric_limits<int>::max();

// Reads fields from a JSON object; absent fields keep their defaults.
class JsonReader final : public FieldVisitor {
 public:
  // `fromCode` is set for copies of live fields, which may hold values content cannot.
  JsonReader(const json& object, RefHandler& refs, std::vector<std::string>& errors,
             const LayerTable* layers, bool fromCode = false)
      : refs_(refs), errors_(errors), layers_(layers), fromCode_(fromCode) {
    stack_.reserve(4);
    used_.reserve(16);
    stack_.push_back({&object, 0, ""});
  }

  // Reads another object, keeping what was reserved.
  void Restart(const json& object) {
    stack_.clear();
    used_.clear();
    stack_.push_back({&object, 0, ""});
  }

  // Keys of the top object that no field took.
  std::vector<std::string> UnusedKeys(const std::set<std::string>& allowed) const;

  void Visit(std::string_view name, bool& v) override;
  void Visit(std::string_view name, int& v) override;
  void Visit(std::string_view name, float& v) override;
  void Visit(std::string_view name, double& v) override;
  void Visit(std::string_view name, std::string& v) override;
  void Visit(std::string_view name, Vec2& v) override { Floats(name, &v.x, 2); }
  void Visit(std::string_view name, Vec3& v) override { Floats(name, &v.x, 3); }
  void Visit(std::string_view name, Vec4& v) override { Floats(name, &v.x, 4); }
  void Visit(std::string_view name, Quat& v) override;
  void Visit(std::string_view name, Color& v) override;
  void Visit(std::string_view name, LayerMask& v) override;
  void Visit(std::string_view name, Curve& v) override;
  void VisitEnum(std::string_view name, int& v, const EnumValueName* names, size_t count) override;
  void VisitRef(std::string_view name, RefSlot& slot) override;
  void VisitEvent(std::string_view name, EventBase& event) override;
  bool BeginList(std::string_view name, size_t& count) override;
  void EndList() override { stack_.pop_back(); }
  bool BeginRecord(std::string_view name) override;
  void EndRecord() override;

 private:
  struct Frame {
    const json* node;
    size_t index;
    std::string path;
  };
  bool Used(const json& value) const {
    return std::find(used_.begin(), used_.end(), &value) != used_.end();
  }

  const json* Take(std::string_view name);
  std::string FieldPath(std::string_view name) const;
  void Fail(std::string_view name, const std::string& what);
  void ReadInt(std::string_view name, const json& j, int& v);
  void Floats(std::string_view name, float* out, size_t n);
  // [time, value] or [time, value, inTangent, outTangent], or an object of those names.
  std::string ReadKey(const json& k, Keyframe& key) const;
  static bool ParseHex(const std::string& s, Color& c);

  RefHandler& refs_;
  std::vector<std::string>& errors_;
  const LayerTable* layers_;
  const bool fromCode_;
  std::vector<Frame> stack_;
  // The values fields took, of every level.
  std::vector<const json*> used_;
};

// Writes fields to JSON for copying; references and events go to side tables.
class JsonWriter final : public FieldVisitor {
 public:
  JsonWriter() { stack_.push_back(&root_); }
  json& Result() { return root_; }
  std::vector<Object*> objects;
  std::vector<const EventBase*> events;

  void Visit(std::string_view n, bool& v) override { Put(n, v); }
  void Visit(std::string_view n, int& v) override { Put(n, v); }
  void Visit(std::string_view n, float& v) override { Put(n, v); }
  void Visit(std::string_view n, double& v) override { Put(n, v); }
  void Visit(std::string_view n, std::string& v) override { Put(n, v); }
  void Visit(std::string_view n, Vec2& v) override { Put(n, json::array({v.x, v.y})); }
  void Visit(std::string_view n, Vec3& v) override { Put(n, json::array({v.x, v.y, v.z})); }
  void Visit(std::string_view n, Vec4& v) override { Put(n, json::array({v.x, v.y, v.z, v.w})); }
  void Visit(std::string_view n, Quat& v) override { Put(n, json::array({v.x, v.y, v.z, v.w})); }
  void Visit(std::string_view n, Color& v) override { Put(n, json::array({v.r, v.g, v.b, v.a})); }
  void Visit(std::string_view n, LayerMask& v) override { Put(n, static_cast<int64_t>(v.bits)); }
  void Visit(std::string_view n, Curve& v) override;
  void VisitEnum(std::string_view n, int& v, const EnumValueName*, size_t) override { Put(n, v); }
  void VisitRef(std::string_view n, RefSlot& slot) override;
  void VisitEvent(std::string_view n, EventBase& e) override;
  bool BeginList(std::string_view n, size_t&) override;
  void EndList() override { stack_.pop_back(); }
  bool BeginRecord(std::string_view n) override;
  void EndRecord() override { stack_.pop_back(); }

 private:
  json& Put(std::string_view name, json value);
  json root_ = json::object();
  std::vector<json*> stack_;
};

}  // namespace engine
