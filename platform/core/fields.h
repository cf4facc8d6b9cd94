// FieldVisitor: walks a component's editor-set fields in declaration order.
// The same list serves content loading, cloning and error reports.
//
//   void Fields(FieldVisitor& visit) override {
//     visit("speed", speed);
//     visit("target", m_target);   // Ref<Transform>
//     visit("items", items);       // std::vector<...>
//   }
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/curve.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

class EventBase;

// Type-erased access to a Ref<T> field.
class RefSlot {
 public:
  virtual ~RefSlot() = default;
  virtual Object* Get() const = 0;
  // False (and nothing changes) when `object` is not of the field's type.
  virtual bool Set(Object* object) = 0;
  virtual bool Accepts(Object* object) const = 0;
  virtual void Clear() = 0;
  virtual const std::type_info& Type() const = 0;
  // Another slot for the same field (the field must outlive it).
  virtual std::unique_ptr<RefSlot> Clone() const = 0;
};

template <class T>
class RefSlotOf final : public RefSlot {
 public:
  explicit RefSlotOf(Ref<T>& ref) : ref_(ref) {}
  Object* Get() const override { return ref_.Get(); }
  bool Accepts(Object* o) const override { return o != nullptr && dynamic_cast<T*>(o) != nullptr; }
  bool Set(Object* o) override {
    if (o == nullptr) {
      ref_.Reset();
      return true;
    }
    T* t = dynamic_cast<T*>(o);
    if (t == nullptr) return false;
    ref_.Reset(t);
    return true;
  }
  void Clear() override { ref_.Reset(); }
  const std::type_info& Type() const override { return typeid(T); }
  std::unique_ptr<RefSlot> Clone() const override { return std::make_unique<RefSlotOf>(ref_); }

 private:
  Ref<T>& ref_;
};

// Names of an enum's values, for content written with names instead of numbers.
// Specialise: template <> struct EnumNames<MyEnum> {
//   static constexpr EnumValueName values[] = {{0, "A"}, {1, "B"}}; };
struct EnumValueName {
  int value;
  const char* name;
};

template <class E>
struct EnumNames;

// A 32-bit set of layers.
struct LayerMask {
  uint32_t bits = 0;
  bool operator==(const LayerMask&) const = default;
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Visit(std::string_view name, bool& v) = 0;
  virtual void Visit(std::string_view name, int& v) = 0;
  virtual void Visit(std::string_view name, float& v) = 0;
  virtual void Visit(std::string_view name, double& v) = 0;
  virtual void Visit(std::string_view name, std::string& v) = 0;
  virtual void Visit(std::string_view name, Vec2& v) = 0;
  virtual void Visit(std::string_view name, Vec3& v) = 0;
  virtual void Visit(std::string_view name, Vec4& v) = 0;
  virtual void Visit(std::string_view name, Quat& v) = 0;
  virtual void Visit(std::string_view name, Color& v) = 0;
  virtual void Visit(std::string_view name, LayerMask& v) = 0;
  virtual void Visit(std::string_view name, Curve& v) = 0;
  virtual void VisitEnum(std::string_view name, int& v, const EnumValueName* names,
                         size_t count) = 0;
  virtual void VisitRef(std::string_view name, RefSlot& slot) = 0;
  virtual void VisitEvent(std::string_view name, EventBase& event) = 0;
  // Lists: a reader sets `count` from the data and answers whether to visit the
  // elements (each with an empty name); a writer reads `count`.
  virtual bool BeginList(std::string_view name, size_t& count) = 0;
  virtual void EndList() = 0;
  // Nested plain records that have their own Fields(FieldVisitor&).
  virtual bool BeginRecord(std::string_view name) = 0;
  virtual void EndRecord() = 0;

  template <class T>
  void operator()(std::string_view name, T& value);
};

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) {
  t.Fields(v);
};
template <class E>
concept HasEnumNames = requires {
  EnumNames<E>::values;
};
}  // namespace detail

template <class T>
void FieldVisitor::operator()(std::string_view name, T& value) {
  if constexpr (std::is_enum_v<T>) {
    int v = static_cast<int>(value);
    if constexpr (detail::HasEnumNames<T>) {
      const auto& table = EnumNames<T>::values;
      VisitEnum(name, v, table, std::size(table));
    } else {
      VisitEnum(name, v, nullptr, 0);
    }
    value = static_cast<T>(v);
  } else if constexpr (detail::IsRef<T>::value) {
    RefSlotOf<typename detail::IsRef<T>::Target> slot(value);
    VisitRef(name, slot);
  } else if constexpr (detail::IsVector<T>::value) {
    size_t count = value.size();
    if (BeginList(name, count)) {
      value.resize(count);
      for (auto& element : value) (*this)(std::string_view(), element);
      EndList();
    }
  } else if constexpr (std::is_base_of_v<EventBase, T>) {
    VisitEvent(name, value);
  } else if constexpr (detail::HasFields<T> && !std::is_base_of_v<Object, T>) {
    if (BeginRecord(name)) {
      value.Fields(*this);
      EndRecord();
    }
  } else {
    Visit(name, value);
  }
}

}  // namespace engine
