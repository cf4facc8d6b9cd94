/*
 * Maps component classes to names and back, and method names to the functions that call them.
 * TypeRegistry::Add fills a name map with the full records and a type map with just the names, so
 * a lookup by type goes through both. Entries are never erased and std::map nodes do not move, so
 * a pointer from Find stays valid while its registry lives.
 */
#include "platform/core/registry.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/core/log.h"

namespace engine {

std::string DemangledName(std::type_index type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  // The demangler allocates with malloc; free also accepts the null left by a failure.
  std::free(demangled);
  return name;
}

bool TypeRegistry::Add(ComponentType type) {
  auto existing = byName_.find(type.name);
  if (existing != byName_.end()) {
    Log::Error("component type '" + type.name + "' is registered twice" +
               (existing->second.type == type.type ? "" : ", by two classes") +
               "; the second registration is refused");
    refused_.push_back(type.name);
    return false;
  }
  // emplace keeps an existing entry, so a class registered under two names is known to NameOf by
  // the first.
  byType_.emplace(type.type, type.name);
  std::string name = type.name;
  byName_.emplace(std::move(name), std::move(type));
  return true;
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second;
}

const ComponentType* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : Find(it->second);
}

std::shared_ptr<Component> TypeRegistry::Make(std::string_view name) const {
  const ComponentType* t = Find(name);
  if (!t) return nullptr;
  auto c = t->make();
  c->phases_ = t->phases;
  return c;
}

std::string TypeRegistry::NameOf(const Component& component) const {
  // typeid looks through the reference to the object's most derived class.
  auto it = byType_.find(std::type_index(typeid(component)));
  if (it != byType_.end()) return it->second;
  const std::string name = DemangledName(typeid(component));
  size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

void MethodRegistry::Add(MethodInfo info) {
  std::string name = info.name;
  // A repeated name replaces the earlier method, where TypeRegistry refuses it.
  methods_.insert_or_assign(std::move(name), std::move(info));
}

const MethodInfo* MethodRegistry::Find(std::string_view name) const {
  auto it = methods_.find(name);
  return it == methods_.end() ? nullptr : &it->second;
}

}  // namespace engine
