// Base of everything the engine owns, and Ref<T>: the weak reference every
// field uses to point at another engine object.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

class Object;

// Raised by a call into an object that has been destroyed; the frame loop
// catches it at the call site, logs it and goes on.
class MissingObjectError : public std::runtime_error {
 public:
  explicit MissingObjectError(const std::string& what) : std::runtime_error(what) {}
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object();
  explicit Object(std::string name);
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int GetInstanceId() const { return instanceId_; }
  // False once the object has really been destroyed (not merely marked).
  bool IsAlive() const { return alive_; }

 protected:
  void MarkDead() { alive_ = false; }
  friend class Runtime;
  friend class Entity;

 private:
  std::string name_;
  int instanceId_;
  bool alive_ = true;
};

// True when `o` points at a live object.
inline bool Alive(const Object* o) {
  return o != nullptr && o->IsAlive();
}

// A weak reference that reads as empty once its object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) { Reset(object); }
  Ref(const std::shared_ptr<T>& object) : ptr_(object), raw_(object.get()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.Weak()), raw_(other.Raw()) {}

  void Reset(T* object = nullptr) {
    if (object == nullptr) {
      ptr_.reset();
      raw_ = nullptr;
      return;
    }
    // Every engine object is owned by a shared_ptr; the aliasing form keeps T's address
    // exact for classes with several bases.
    auto owner = static_cast<const Object*>(object)->weak_from_this().lock();
    if (!owner) {
      ptr_.reset();
      raw_ = object;
      return;
    }
    ptr_ = std::shared_ptr<T>(owner, object);
    raw_ = object;
  }

  // The object, or null when empty or destroyed.
  T* Get() const {
    if (raw_ == nullptr || ptr_.expired()) return nullptr;
    return static_cast<const Object*>(raw_)->IsAlive() ? raw_ : nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }

  // Identity, even of dead objects: two refs to one object compare equal.
  bool operator==(const Ref& other) const {
    return raw_ == other.raw_ && !ptr_.owner_before(other.ptr_) && !other.ptr_.owner_before(ptr_);
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* other) const { return Get() == other; }

  const std::weak_ptr<T>& Weak() const { return ptr_; }
  // The address last referred to; never dereference it without Get().
  T* Raw() const { return raw_; }

 private:
  T* Checked() const {
    T* p = Get();
    if (p == nullptr)
      throw MissingObjectError("the referenced object has been destroyed or was never set");
    return p;
  }

  std::weak_ptr<T> ptr_;
  T* raw_ = nullptr;
};

}  // namespace engine
