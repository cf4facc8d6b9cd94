/*
 * Turns JSON values into component fields and back. A reading Visit gets its value from Take,
 * checks it, and either fills the field or adds a message with the field's path to the error list;
 * a missing value is no error and leaves the field alone. Lists and records push a frame on a
 * stack, and Take and FieldPath work on the innermost one. The writer keeps a similar stack of
 * open containers, and puts objects and events in side lists with only their indexes in the JSON.
 */
#include "platform/scene/content_json.h"

#include <algorithm>
#include <cmath>

#include "platform/core/json_text.h"

namespace engine {

// A whole number in [lo, hi]; integral floats count. The bounds must be exact as
// doubles, as every 32-bit bound is.
Num ReadWhole(const json& j, int64_t lo, int64_t hi, int64_t& out) {
  // Tested first because nlohmann counts unsigned values as integers too: 18446744073709551615
  // fetched as int64_t would become -1 and could pass the range. The comparison is unsigned, so a
  // negative hi is ruled out before its cast.
  if (j.is_number_unsigned()) {
    const uint64_t u = j.get<uint64_t>();
    if (hi < 0 || u > static_cast<uint64_t>(hi)) return Num::OutOfRange;
    if (static_cast<int64_t>(u) < lo) return Num::OutOfRange;
    out = static_cast<int64_t>(u);
    return Num::Ok;
  }
  if (j.is_number_integer()) {
    const int64_t i = j.get<int64_t>();
    if (i < lo || i > hi) return Num::OutOfRange;
    out = i;
    return Num::Ok;
  }
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // The range comes before the cast, which is undefined for a double that int64_t cannot hold.
    // NaN needs isfinite, as both comparisons are false for it. With bounds 0 to 31, 3.0 reads as
    // 3, 2.5 is NotWhole and 40.5 is OutOfRange.
    if (!std::isfinite(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi))
      return Num::OutOfRange;
    if (d != std::trunc(d)) return Num::NotWhole;
    out = static_cast<int64_t>(d);
    return Num::Ok;
  }
  return Num::Wrong;
}

// Content never holds infinities (an overflowing literal such as 1e400 parses as
// one); copies of fields set in code may.
Num ReadDouble(const json& j, bool allowNonFinite, double& out) {
  if (!j.is_number()) return Num::Wrong;
  const double d = j.get<double>();
  if (!std::isfinite(d) && !allowNonFinite) return Num::OutOfRange;
  out = d;
  return Num::Ok;
}

Num ReadFloat(const json& j, bool allowNonFinite, float& out) {
  double d = 0;
  if (Num r = ReadDouble(j, allowNonFinite, d); r != Num::Ok) return r;
  // A finite double beyond the float range, such as 1e39, is refused even with allowNonFinite. An
  // infinity or NaN skips this test, as ReadDouble has already decided on it.
  if (std::isfinite(d) && std::abs(d) > std::numeric_limits<float>::max()) return Num::OutOfRange;
  out = static_cast<float>(d);
  return Num::Ok;
}

// A list of exactly `n` numbers; `out` is written only when all of them fit.
Num ReadFloats(const json& v, float* out, size_t n, bool allowNonFinite) {
  if (!v.is_array() || v.size() != n) return Num::Wrong;
  // Holds the numbers until the last one has passed; its size limits n to 4.
  float f[4];
  for (size_t i = 0; i < n; ++i)
    if (Num r = ReadFloat(v[i], allowNonFinite, f[i]); r != Num::Ok) return r;
  std::copy(f, f + n, out);
  return Num::Ok;
}

std::string FloatsText(size_t n) {
  return "expected a list of " + std::to_string(n) + " numbers";
}

std::string NumberText(const json& j) {
  // nlohmann dumps a non-finite number as null, which would mislead in an error text.
  if (j.is_number_float() && !std::isfinite(j.get<double>())) return "a number too large";
  return ShortJson(j);
}

// What was wrong with a number that did not read.
std::string NumberError(Num r, const json& j, int64_t lo, int64_t hi) {
  switch (r) {
    case Num::Ok:
      break;
    case Num::Wrong:
      return "expected a whole number";
    case Num::NotWhole:
      return "expected a whole number, not " + ShortJson(j);
    case Num::OutOfRange:
      return NumberText(j) + " is out of range (" + std::to_string(lo) + " to " +
             std::to_string(hi) + ")";
  }
  return {};
}

std::vector<std::string> JsonReader::UnusedKeys(const std::set<std::string>& allowed) const {
  std::vector<std::string> out;
  // The bottom frame is the top object. Call this after the fields were visited, as Used knows
  // only values already taken.
  const Frame& f = stack_.front();
  if (!f.node->is_object()) return out;
  for (auto& [k, v] : f.node->items())
    if (!Used(v) && !allowed.count(k)) out.push_back(k);
  return out;
}

void JsonReader::Visit(std::string_view name, bool& v) {
  if (auto j = Take(name)) {
    if (j->is_boolean())
      v = j->get<bool>();
    else
      Fail(name, "expected true or false");
  }
}

void JsonReader::Visit(std::string_view name, int& v) {
  if (auto j = Take(name)) ReadInt(name, *j, v);
}

void JsonReader::Visit(std::string_view name, float& v) {
  if (auto j = Take(name)) {
    Num r = ReadFloat(*j, fromCode_, v);
    if (r == Num::Wrong) Fail(name, "expected a number");
    if (r == Num::OutOfRange) Fail(name, NumberText(*j) + " is out of range for a float");
  }
}

void JsonReader::Visit(std::string_view name, double& v) {
  if (auto j = Take(name)) {
    Num r = ReadDouble(*j, fromCode_, v);
    if (r == Num::Wrong) Fail(name, "expected a number");
    if (r == Num::OutOfRange) Fail(name, NumberText(*j) + " is out of range");
  }
}

void JsonReader::Visit(std::string_view name, std::string& v) {
  if (auto j = Take(name)) {
    if (j->is_string())
      v = j->get<std::string>();
    else
      Fail(name, "expected a string");
  }
}

void JsonReader::Visit(std::string_view name, Quat& v) {
  if (auto j = Take(name)) {
    float f[4];
    // ReadFloats wants the exact length, so at most one of these two reads can answer anything but
    // Wrong.
    Num four = ReadFloats(*j, f, 4, fromCode_);
    Num three = four == Num::Ok ? Num::Wrong : ReadFloats(*j, f, 3, fromCode_);
    if (four == Num::Ok) {
      // The list is x, y, z, w, but the glm constructor takes w first. [0, 0, 0, 2] gives w = 2
      // and a squared length of 4, and normalising makes w = 1. A zero quaternion has no direction
      // to normalise: an error in content, kept as it is in a copy.
      const Quat q(f[3], f[0], f[1], f[2]);
      if (glm::dot(q, q) > 0)
        v = glm::normalize(q);
      else if (fromCode_)
        v = q;
      else
        Fail(name, "a rotation of length 0");
    } else if (three == Num::Ok) {
      v = EulerToQuat({f[0], f[1], f[2]});
    } else if (four == Num::OutOfRange || three == Num::OutOfRange) {
      Fail(name, kOutOfRange);
    } else {
      Fail(name, "expected [x, y, z, w] or Euler angles [x, y, z]");
    }
  }
}

void JsonReader::Visit(std::string_view name, Color& v) {
  if (auto j = Take(name)) {
    // Alpha stays 1 for a list of three, because ReadFloats writes just n floats, and none when it
    // fails.
    float f[4] = {0, 0, 0, 1};
    Num four = ReadFloats(*j, f, 4, fromCode_);
    Num three = four == Num::Ok ? Num::Wrong : ReadFloats(*j, f, 3, fromCode_);
    if (four == Num::Ok || three == Num::Ok)
      v = {f[0], f[1], f[2], f[3]};
    else if (j->is_string() && ParseHex(j->get<std::string>(), v))
      return;
    else if (four == Num::OutOfRange || three == Num::OutOfRange)
      Fail(name, kOutOfRange);
    else
      Fail(name, "expected [r, g, b], [r, g, b, a] or \"#RRGGBB[AA]\"");
  }
}

void JsonReader::Visit(std::string_view name, LayerMask& v) {
  if (auto j = Take(name)) {
    if (j->is_number()) {
      // A negative mask is its 32-bit pattern: -1 is every layer.
      constexpr int64_t lo = std::numeric_limits<int32_t>::min();
      // Lets a mask be given unsigned too, as JsonWriter puts it: 4294967295 and -1 both end as 32
      // set bits.
      constexpr int64_t hi = std::numeric_limits<uint32_t>::max();
      int64_t bits = 0;
      Num r = ReadWhole(*j, lo, hi, bits);
      if (r == Num::Ok)
        v.bits = static_cast<uint32_t>(bits);
      else
        Fail(name, NumberError(r, *j, lo, hi));
    } else if (j->is_array()) {
      // Gathered apart from v, so one unknown layer leaves the field as it was.
      LayerMask m;
      for (auto& e : *j) {
        int64_t layer = -1;
        // Without a layer table a name stays at -1 and is reported; numbers need no table.
        if (e.is_string() && layers_) layer = layers_->NameToLayer(e.get<std::string>());
        if (e.is_number_integer() && ReadWhole(e, 0, 31, layer) != Num::Ok) layer = -1;
        if (layer < 0 || layer > 31) {
          Fail(name, "unknown layer " + ShortJson(e));
          return;
        }
        // The check above keeps the shift within 32 bits. Layers 0 and 3 set the bits 1 and 8.
        m.bits |= 1u << layer;
      }
      v = m;
    } else {
      Fail(name, "expected a bit mask or a list of layer names");
    }
  }
}

void JsonReader::Visit(std::string_view name, Curve& v) {
  if (auto j = Take(name)) {
    const json* keys = j;
    if (j->is_object() && j->contains("keys")) keys = &(*j)["keys"];
    if (!keys->is_array()) {
      Fail(name, "expected a list of keys [time, value, inTangent, outTangent]");
      return;
    }
    std::vector<Keyframe> read;
    read.reserve(keys->size());
    for (size_t i = 0; i < keys->size(); ++i) {
      // Read into a separate list, so a bad key leaves the whole curve unchanged.
      std::string err = ReadKey((*keys)[i], read.emplace_back());
      if (!err.empty()) {
        Fail(name, "key " + std::to_string(i) + ": " + err);
        return;
      }
    }
    v = Curve(std::move(read));
  }
}

void JsonReader::VisitEnum(std::string_view name, int& v, const EnumValueName* names,
                           size_t count) {
  if (auto j = Take(name)) {
    if (j->is_number_integer()) {
      // A number is taken without looking for a name that has this value.
      ReadInt(name, *j, v);
    } else if (j->is_string() && names) {
      std::string s = j->get<std::string>();
      for (size_t i = 0; i < count; ++i) {
        if (s == names[i].name) {
          v = names[i].value;
          return;
        }
      }
      Fail(name, "unknown value " + ShortJson(*j));
    } else {
      Fail(name, names ? "expected a value name or number" : "expected a number");
    }
  }
}

void JsonReader::VisitRef(std::string_view name, RefSlot& slot) {
  if (auto j = Take(name)) {
    std::string err = refs_.OnRef(*j, slot, FieldPath(name));
    if (!err.empty()) Fail(name, err);
  }
}

void JsonReader::VisitEvent(std::string_view name, EventBase& event) {
  if (auto j = Take(name)) {
    std::string err = refs_.OnEvent(*j, event, FieldPath(name));
    if (!err.empty()) Fail(name, err);
  }
}

// Only a true answer has pushed a frame for EndList to pop; a pop after false would remove the
// parent's frame.
bool JsonReader::BeginList(std::string_view name, size_t& count) {
  const json* j = Take(name);
  if (!j) return false;
  if (!j->is_array()) {
    Fail(name, "expected a list");
    return false;
  }
  count = j->size();
  stack_.push_back({j, 0, FieldPath(name)});
  return true;
}

bool JsonReader::BeginRecord(std::string_view name) {
  const json* j = Take(name);
  if (!j) return false;
  if (!j->is_object()) {
    Fail(name, "expected an object");
    return false;
  }
  stack_.push_back({j, 0, FieldPath(name)});
  return true;
}

// Checks this record's own keys only; a nested record has checked its keys at its own end.
void JsonReader::EndRecord() {
  const Frame& f = stack_.back();
  for (auto& [k, v] : f.node->items())
    if (!Used(v)) errors_.push_back("field '" + f.path + "." + k + "': unknown field");
  stack_.pop_back();
}

// In a list the name is ignored and elements come in order, with null past the end. In an object
// the value's address is noted for Used, so the JSON must not change or move while it is being
// read.
const json* JsonReader::Take(std::string_view name) {
  Frame& f = stack_.back();
  if (f.node->is_array()) {
    if (f.index >= f.node->size()) return nullptr;
    return &(*f.node)[f.index++];
  }
  auto it = f.node->find(name);
  if (it == f.node->end()) return nullptr;
  used_.push_back(&*it);
  return &*it;
}

std::string JsonReader::FieldPath(std::string_view name) const {
  const Frame& f = stack_.back();
  // Take has already moved the index on, hence the minus one: after the first Take in the list
  // "points" this gives points[0].
  if (f.node->is_array()) return f.path + "[" + std::to_string(f.index - 1) + "]";
  return f.path.empty() ? std::string(name) : f.path + "." + std::string(name);
}

void JsonReader::Fail(std::string_view name, const std::string& what) {
  errors_.push_back("field '" + FieldPath(name) + "': " + what);
}

void JsonReader::ReadInt(std::string_view name, const json& j, int& v) {
  int64_t x = 0;
  Num r = ReadWhole(j, kIntMin, kIntMax, x);
  if (r == Num::Ok)
    v = static_cast<int>(x);
  else
    Fail(name, NumberError(r, j, kIntMin, kIntMax));
}

void JsonReader::Floats(std::string_view name, float* out, size_t n) {
  if (auto j = Take(name)) {
    Num r = ReadFloats(*j, out, n, fromCode_);
    if (r == Num::Wrong) Fail(name, FloatsText(n));
    if (r == Num::OutOfRange) Fail(name, kOutOfRange);
  }
}

std::string JsonReader::ReadKey(const json& k, Keyframe& key) const {
  // Tangents that are not given stay 0. A list of three goes to the read of four and fails there
  // on its length.
  float f[4] = {0, 0, 0, 0};
  if (k.is_array()) {
    Num r = k.size() == 2 ? ReadFloats(k, f, 2, fromCode_) : ReadFloats(k, f, 4, fromCode_);
    if (r == Num::OutOfRange) return kOutOfRange;
    if (r != Num::Ok) return "expected [time, value] or [time, value, inTangent, outTangent]";
  } else if (k.is_object()) {
    if (!k.contains("time") || !k.contains("value")) return "needs \"time\" and \"value\"";
    const char* names[] = {"time", "value", "inTangent", "outTangent"};
    for (int i = 0; i < 4; ++i) {
      auto it = k.find(names[i]);
      if (it == k.end()) continue;
      Num r = ReadFloat(*it, fromCode_, f[i]);
      if (r == Num::Wrong) return std::string("'") + names[i] + "' must be a number";
      if (r == Num::OutOfRange) return std::string("'") + names[i] + "': " + kOutOfRange;
    }
  } else {
    return "expected [time, value, inTangent, outTangent] or {\"time\", \"value\"}";
  }
  key = {f[0], f[1], f[2], f[3]};
  return {};
}

bool JsonReader::ParseHex(const std::string& s, Color& c) {
  // The two sizes are #RRGGBB and #RRGGBBAA. "#FF8000" fills 255, 128 and 0 and keeps the preset
  // alpha of 255, so the result is about 1, 0.5, 0, 1.
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    unsigned x = 0;
    if (std::sscanf(s.c_str() + 1 + i * 2, "%2x", &x) != 1) return false;
    v[i] = x;
  }
  // Written last, so a pair that does not read leaves the caller's colour alone.
  c = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}

void JsonWriter::Visit(std::string_view n, Curve& v) {
  json keys = json::array();
  for (auto& k : v.Keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
  Put(n, keys);
}

void JsonWriter::VisitRef(std::string_view n, RefSlot& slot) {
  Object* o = slot.Get();
  if (!o) {
    Put(n, nullptr);
    return;
  }
  // The first reference writes {"$obj": 0}. An object referred to twice gets two entries.
  objects.push_back(o);
  Put(n, json{{"$obj", objects.size() - 1}});
}

void JsonWriter::VisitEvent(std::string_view n, EventBase& e) {
  // Only the address is kept, so the event must outlive the use of this list.
  events.push_back(&e);
  Put(n, json{{"$event", events.size() - 1}});
}

bool JsonWriter::BeginList(std::string_view n, size_t&) {
  // The pointer stays valid because Put writes only to the innermost container: the parent list
  // cannot grow and move its elements until this one is popped.
  stack_.push_back(&Put(n, json::array()));
  return true;
}

bool JsonWriter::BeginRecord(std::string_view n) {
  stack_.push_back(&Put(n, json::object()));
  return true;
}

// In a list the name is dropped and order alone identifies a value, which matches Take. In an
// object a name put twice keeps the later value.
json& JsonWriter::Put(std::string_view name, json value) {
  json& top = *stack_.back();
  if (top.is_array()) {
    top.push_back(std::move(value));
    return top.back();
  }
  json& slot = top[std::string(name)];
  slot = std::move(value);
  return slot;
}

}  // namespace engine
