// The component type registry (types by simple class name, used by content,
// add-by-name and instantiate) and the method registry that content-bound
// event listeners call through.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/value.h"

namespace engine {

// The C++ name of a type with its namespaces ("engine::Transform").
std::string DemangledName(std::type_index type);

struct ComponentType {
  std::string name;  // simple class name, no namespace
  std::type_index type;
  std::shared_ptr<Component> (*make)();
  uint32_t phases;
};

class TypeRegistry {
 public:
  // A name is registered once: a second registration of it (of any class) is refused
  // with an error line, answers false and is counted in Refused().
  template <class T>
  bool Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    return Add(
        ComponentType{std::move(name), std::type_index(typeid(T)), &MakeOf<T>, PhasesOf<T>()});
  }
  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;
  // Null for an unknown name.
  std::shared_ptr<Component> Make(std::string_view name) const;
  // The registered name of the component's class, or its demangled C++ name without namespace.
  std::string NameOf(const Component& component) const;
  size_t Count() const { return byName_.size(); }
  // Every registered type, in the order of their names.
  template <class F>
  void ForEach(F&& visit) const {
    for (const auto& entry : byName_) visit(entry.second);
  }
  // The names whose second registration was refused, in the order they came.
  const std::vector<std::string>& Refused() const { return refused_; }

 private:
  template <class T>
  static std::shared_ptr<Component> MakeOf() {
    auto c = std::make_shared<T>();
    return c;
  }
  bool Add(ComponentType type);

  std::map<std::string, ComponentType, std::less<>> byName_;
  std::vector<std::string> refused_;
  std::unordered_map<std::type_index, std::string> byType_;
};

struct MethodInfo {
  std::string name;  // "Class.Method"
  // Calls the method on `target`; `arg` is the bound or dynamic argument.
  void (*invoke)(Object* target, const Value& arg);
  bool takesArgument;
  // Whether `target` is of the method's class.
  bool (*accepts)(Object* target) = nullptr;
};

class MethodRegistry {
 public:
  // void T::M() or void T::M(const Value&).
  template <auto Method>
  void Register(std::string name) {
    using Traits = MemberTraits<decltype(Method)>;
    using T = typename Traits::Class;
    MethodInfo info{std::move(name), nullptr, Traits::kTakesArgument};
    if constexpr (Traits::kTakesArgument) {
      info.invoke = [](Object* o, const Value& arg) { (dynamic_cast<T*>(o)->*Method)(arg); };
    } else {
      info.invoke = [](Object* o, const Value&) { (dynamic_cast<T*>(o)->*Method)(); };
    }
    info.accepts = [](Object* o) { return dynamic_cast<T*>(o) != nullptr; };
    Add(std::move(info));
  }
  const MethodInfo* Find(std::string_view name) const;

 private:
  template <class M>
  struct MemberTraits;
  template <class C>
  struct MemberTraits<void (C::*)()> {
    using Class = C;
    static constexpr bool kTakesArgument = false;
  };
  template <class C>
  struct MemberTraits<void (C::*)(const Value&)> {
    using Class = C;
    static constexpr bool kTakesArgument = true;
  };
  void Add(MethodInfo info);
  std::map<std::string, MethodInfo, std::less<>> methods_;
};

}  // namespace engine
