// Value: the untyped argument of the two-argument callback shape. It is empty,
// an owned box (a number, bool, string, scene handle ...) or a reference to an
// engine object. Matching compares identity, never content.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/core/object.h"

namespace engine {

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}

  template <class T>
  static Value Box(T value) {
    using U = std::decay_t<T>;
    static_assert(!std::is_base_of_v<Object, std::remove_pointer_t<U>>,
                  "engine objects are referenced with Value::Of, not boxed");
    Value v;
    v.box_ = std::make_shared<Holder<U>>(std::move(value));
    return v;
  }
  static Value Box(const char* text) { return Box(std::string(text)); }

  // A reference to an engine object; reads as empty once that object is destroyed.
  static Value Of(Object* object) {
    Value v;
    if (object != nullptr) {
      v.object_ = object->weak_from_this();
      v.raw_ = object;
    }
    return v;
  }
  template <class T>
  static Value Of(const Ref<T>& ref) {
    return Of(static_cast<Object*>(ref.Get()));
  }

  bool IsEmpty() const { return !box_ && raw_ == nullptr; }
  bool IsBox() const { return static_cast<bool>(box_); }
  bool IsObject() const { return raw_ != nullptr; }

  // For an engine object type: the referenced object is alive and of that type.
  // For any other type: the box holds exactly that type.
  template <class T>
  bool Is() const {
    return As<T>() != nullptr;
  }

  // The boxed value (const T*) or the referenced object (T*); null when not of that type.
  template <class T>
  auto As() const {
    if constexpr (std::is_base_of_v<Object, T>) {
      Object* o = LiveObject();
      return o == nullptr ? static_cast<T*>(nullptr) : dynamic_cast<T*>(o);
    } else {
      if (!box_ || box_->Type() != typeid(T)) return static_cast<const T*>(nullptr);
      return &static_cast<const Holder<T>*>(box_.get())->value;
    }
  }

  Object* LiveObject() const {
    if (raw_ == nullptr || object_.expired() || !raw_->IsAlive()) return nullptr;
    return raw_;
  }

  // Identity: the same box, the same object, or both empty.
  bool SameAs(const Value& other) const {
    if (box_ || other.box_) return box_ == other.box_;
    return raw_ == other.raw_;
  }

  std::string Describe() const;

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
    virtual const std::type_info& Type() const = 0;
  };
  template <class T>
  struct Holder final : HolderBase {
    explicit Holder(T v) : value(std::move(v)) {}
    const std::type_info& Type() const override { return typeid(T); }
    T value;
  };

  std::shared_ptr<const HolderBase> box_;
  std::weak_ptr<Object> object_;
  Object* raw_ = nullptr;
};

}  // namespace engine
