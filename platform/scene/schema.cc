/*
 * Turns the registered component types into a readable table of their content fields.
 * DescribeTypes makes one instance of each type and passes a SchemaVisitor through its Fields(),
 * which records a row where a loader would read a value; SchemaText then writes the rows as
 * Markdown. The visitor keeps a stack of the lists and records it is inside, and the top of that
 * stack decides whether a field becomes a row, adds to its list's row or is dropped.
 */
#include "platform/scene/schema.h"

#include <charconv>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/float_chars.h"
#include "platform/core/layers.h"
#include "platform/core/registry.h"

namespace engine {
namespace {

std::string Number(double value) {
  char text[32];
  auto [end, ec] = ToChars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : "0";
}

// Separate from the double version so that a float is not widened before it is written: 0.1f as a
// double is about 0.1000000015.
std::string Number(float value) {
  char text[32];
  auto [end, ec] = ToChars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : "0";
}

std::string Numbers(std::initializer_list<float> values) {
  std::string text = "[";
  // The text starts as "[", so a length above 1 means a number is already there and a comma is
  // due: 0, 0, 1 gives "[0, 0, 1]".
  for (float v : values) text += (text.size() > 1 ? ", " : "") + Number(v);
  return text + "]";
}

std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
  return text;
}

// Cuts at the last "::", so "engine::Transform" becomes "Transform"; a name without one is
// returned whole.
std::string SimpleName(const std::type_info& type) {
  std::string name = DemangledName(type);
  size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Records one row per field. A list shows the type of its elements: an empty list is
// given one default element to visit (the instance is a throwaway), and a list of
// records lists the record's fields as "list[].field".
class SchemaVisitor final : public FieldVisitor {
 public:
  explicit SchemaVisitor(const LayerTable* layers) : layers_(layers) {}
  std::vector<FieldSchema> rows;

  void Visit(std::string_view n, bool& v) override { Row(n, "bool", v ? "true" : "false"); }
  void Visit(std::string_view n, int& v) override { Row(n, "whole number", std::to_string(v)); }
  void Visit(std::string_view n, float& v) override { Row(n, "number", Number(v)); }
  void Visit(std::string_view n, double& v) override { Row(n, "number", Number(v)); }
  void Visit(std::string_view n, std::string& v) override {
    // Dumping through JSON adds the quotes and escapes, so the default reads as content would
    // write it.
    Row(n, "text", nlohmann::json(v).dump());
  }
  void Visit(std::string_view n, Vec2& v) override { Row(n, "[x, y]", Numbers({v.x, v.y})); }
  void Visit(std::string_view n, Vec3& v) override {
    Row(n, "[x, y, z]", Numbers({v.x, v.y, v.z}));
  }
  void Visit(std::string_view n, Vec4& v) override {
    Row(n, "[x, y, z, w]", Numbers({v.x, v.y, v.z, v.w}));
  }
  void Visit(std::string_view n, Quat& v) override {
    Row(n, "rotation", Numbers({v.x, v.y, v.z, v.w}));
  }
  void Visit(std::string_view n, Color& v) override {
    Row(n, "colour", Numbers({v.r, v.g, v.b, v.a}));
  }
  void Visit(std::string_view n, LayerMask& v) override { Row(n, "layer mask", Mask(v)); }
  void Visit(std::string_view n, Curve& v) override {
    std::vector<std::string> keys;
    for (const auto& k : v.Keys())
      keys.push_back(Numbers({k.time, k.value, k.inTangent, k.outTangent}));
    Row(n, "curve", "[" + Join(keys) + "]");
  }
  void VisitEnum(std::string_view n, int& v, const EnumValueName* names, size_t count) override {
    if (names == nullptr || count == 0) {
      Row(n, "whole number (enumeration)", std::to_string(v));
      return;
    }
    std::vector<std::string> all;
    // A value that matches no name stays a number. With Off = 0 and On = 1, a default of 1 shows
    // as "On" in quotes and a default of 7 as 7.
    std::string value = std::to_string(v);
    for (size_t i = 0; i < count; ++i) {
      all.push_back(names[i].name);
      if (names[i].value == v) value = nlohmann::json(names[i].name).dump();
    }
    Row(n, "one of " + Join(all), value);
  }
  void VisitRef(std::string_view n, RefSlot& slot) override {
    Row(n, "reference to " + SimpleName(slot.Type()), "null");
  }
  void VisitEvent(std::string_view n, EventBase&) override { Row(n, "event list", "[]"); }

  // A list that is a field gets its own row. A list inside another list only counts as an element
  // of the outer one, and its frame is muted so its contents add nothing.
  bool BeginList(std::string_view n, size_t& count) override {
    Frame frame = Frame::Of(Kind::Mute);
    frame.defaultCount = count;
    if (!Muted() && !InListElement()) {
      rows.push_back({Path(n), "list", "[]"});
      frame = Frame::Of(Kind::List, rows.back().name);
      // An index rather than a pointer, since rows can reallocate while the list's record fields
      // are added.
      frame.row = rows.size() - 1;
      frame.defaultCount = count;
    } else if (InListElement()) {
      Element("list");
    }
    // Asks for one element so that the element type can be seen; defaultCount keeps the real 0.
    if (count == 0) count = 1;
    // Pushed last, because Element() above must still find the outer list on top of the stack.
    stack_.push_back(std::move(frame));
    return true;
  }
  void EndList() override {
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    // A muted list owns no row. Otherwise the default is now known: "[]" when empty, "3 entries"
    // for three records, "[1, 2]" for plain values.
    if (frame.kind != Kind::List) return;
    FieldSchema& row = rows[frame.row];
    if (frame.defaultCount == 0)
      row.defaultValue = "[]";
    else if (frame.recordElements)
      row.defaultValue =
          std::to_string(frame.defaultCount) + (frame.defaultCount == 1 ? " entry" : " entries");
    else
      row.defaultValue = "[" + Join(frame.values) + "]";
  }
  bool BeginRecord(std::string_view n) override {
    if (Muted()) {
      stack_.push_back(Frame::Of(Kind::Mute));
    } else if (InListElement()) {
      Frame& list = stack_.back();
      // Read before Element(), which raises the count. Only the first record adds rows, so a list
      // "waves" of three records with a field "delay" gives "waves[].delay" once.
      const bool first = list.seen == 0;
      Element("records");
      list.recordElements = true;
      stack_.push_back(Frame::Of(first ? Kind::Record : Kind::Mute, list.path + "[]"));
    } else {
      stack_.push_back(Frame::Of(Kind::Record, Path(n)));
    }
    return true;
  }
  // Each branch of BeginRecord pushes exactly one frame, so one pop always matches it.
  void EndRecord() override { stack_.pop_back(); }

 private:
  enum class Kind { List, Record, Mute };
  struct Frame {
    Kind kind = Kind::Mute;
    std::string path;
    // Meaningful only for a frame of kind List, as is everything below that counts or collects
    // elements.
    size_t row = 0;
    size_t defaultCount = 0;
    size_t seen = 0;
    bool recordElements = false;
    std::vector<std::string> values;

    static Frame Of(Kind kind, std::string path = {}) {
      Frame frame;
      frame.kind = kind;
      frame.path = std::move(path);
      return frame;
    }
  };

  bool Muted() const { return !stack_.empty() && stack_.back().kind == Kind::Mute; }
  bool InListElement() const { return !stack_.empty() && stack_.back().kind == Kind::List; }

  // Called only at the top level or directly inside a record, where the parent's path is known:
  // "mass" inside "body" gives "body.mass".
  std::string Path(std::string_view name) const {
    if (stack_.empty()) return std::string(name);
    return stack_.back().path + "." + std::string(name);
  }

  // An element of the list on top: the first names the list's element type.
  void Element(const std::string& type) {
    Frame& list = stack_.back();
    if (list.seen++ == 0) rows[list.row].type = "list of " + type;
  }

  void Row(std::string_view name, std::string type, std::string value) {
    if (Muted()) return;
    if (InListElement()) {
      Frame& list = stack_.back();
      Element(type);
      // The limit keeps the element invented for an empty list out of the default, though it still
      // sets the type.
      if (list.values.size() < list.defaultCount) list.values.push_back(std::move(value));
      return;
    }
    rows.push_back({Path(name), std::move(type), std::move(value)});
  }

  // Names are used only if every set layer has one. Bits 5 mean layers 0 and 2: two quoted names
  // if both are named, otherwise the number 5. No bits give "[]".
  std::string Mask(const LayerMask& mask) const {
    if (mask.bits == 0xFFFFFFFFu) return "-1";
    std::vector<std::string> names;
    for (int layer = 0; layer < 32; ++layer) {
      if (!mask.Contains(layer)) continue;
      const std::string& name = layers_ != nullptr ? layers_->LayerToName(layer) : std::string();
      if (name.empty()) return std::to_string(mask.bits);
      names.push_back(nlohmann::json(name).dump());
    }
    return "[" + Join(names) + "]";
  }

  const LayerTable* layers_;
  std::vector<Frame> stack_;
};

// Everything before the last "::", so a class nested in another class is grouped under the outer
// class's name. A global type gives an empty string.
std::string NamespaceOf(const std::string& qualified) {
  size_t colon = qualified.rfind("::");
  return colon == std::string::npos ? std::string() : qualified.substr(0, colon);
}

}  // namespace

std::vector<TypeSchema> DescribeTypes(const TypeRegistry& types, const LayerTable* layers) {
  std::vector<TypeSchema> out;
  types.ForEach([&](const ComponentType& type) {
    TypeSchema schema{type.name, DemangledName(type.type), {}};
    // A type whose factory gives null is still listed, with no fields.
    if (std::shared_ptr<Component> instance = type.make()) {
      SchemaVisitor visitor(layers);
      instance->Fields(visitor);
      schema.fields = std::move(visitor.rows);
    }
    out.push_back(std::move(schema));
  });
  return out;
}

std::string SchemaText(const std::vector<TypeSchema>& types) {
  // The map sorts the sections, which puts types without a namespace first; within a section the
  // given order stays. The pointers refer into `types`, which must not change meanwhile.
  std::map<std::string, std::vector<const TypeSchema*>> byNamespace;
  for (const auto& type : types) byNamespace[NamespaceOf(type.qualified)].push_back(&type);
  std::string text;
  for (const auto& [space, members] : byNamespace) {
    text += "## " +
            (space.empty() ? std::string("Without a namespace") : "Namespace `" + space + "`") +
            "\n\n";
    for (const TypeSchema* type : members) {
      text += "### " + type->name + "\n\n";
      if (type->fields.empty()) {
        text += "No fields.\n\n";
        continue;
      }
      text += "| field | type | default |\n|---|---|---|\n";
      for (const auto& field : type->fields) {
        // The search steps 2 past each match, over the backslash and the bar, so a bar just
        // escaped is not found again: a|b becomes a\|b.
        std::string value = field.defaultValue;
        // A table cell cannot hold a bare '|'.
        for (size_t at = 0; (at = value.find('|', at)) != std::string::npos; at += 2)
          value.replace(at, 1, "\\|");
        text += "| `" + field.name + "` | " + field.type + " | `" + value + "` |\n";
      }
      // The blank line ends the table, so the next heading is not taken as part of it.
      text += "\n";
    }
  }
  return text;
}

}  // namespace engine
