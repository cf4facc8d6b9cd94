/*
 * Keeps idle copies of entities in pools looked up by entity name, so they can be reused instead
 * of created anew. NewTemplate makes a pool's holder below the manager and fills it with inactive
 * copies, Pull hands one out, and Push or ReservePush brings it back. The name is the only link
 * between an instance and its pool: a renamed instance goes back to another pool, and templates
 * with the same name share one.
 */
#include "kit/services/object_manager.h"

#include <algorithm>
#include <utility>

#include "kit/tasks/time_extensions.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace kit {

namespace {

// Alive and not about to be destroyed at the end of the frame.
bool Usable(const engine::Entity* e) {
  return engine::Alive(e) && !e->IsDestroyRequested();
}

}  // namespace

void ObjectManager::OnCreate() {
  if (instance_ && instance_.Get() != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance_ = this;
  objectPool.clear();
}

void ObjectManager::OnDestroy() {
  if (instance_ == engine::Ref<ObjectManager>(this)) instance_ = nullptr;
}

InstanceSet* ObjectManager::FindPool(const std::string& name) {
  auto it = objectPool.find(name);
  if (it == objectPool.end()) return nullptr;
  // A holder destroyed from outside takes its idle instances with it.
  if (!Usable(it->second.Parent.Get() ? &it->second.Parent->GetEntity() : nullptr)) {
    objectPool.erase(it);
    return nullptr;
  }
  return &it->second;
}

void ObjectManager::NewTemplate(const engine::Entity* original, int instanceNum) {
  ObjectManager* self = instance_.Get();
  if (self == nullptr) return;
  if (!engine::Alive(original)) {
    engine::Log::Error("ObjectManager.NewTemplate: no template");
    return;
  }
  const std::string name = original->GetName();
  InstanceSet* pool = FindPool(name);
  if (pool == nullptr) {
    engine::Entity* holder = engine::Entity::Create(name, &self->GetTransform());
    pool = &objectPool[name];
    pool->Parent = &holder->GetTransform();
    pool->Instaces.clear();
  }
  engine::Runtime& runtime = self->GetRuntime();
  for (int i = 0; i < instanceNum; ++i) {
    engine::Entity* copy = runtime.Instantiate(*original, pool->Parent.Get(), false);
    if (copy == nullptr) return;
    // Push finds the pool by the instance's name, so a copy must bear the template's exact name.
    copy->SetName(name);
    pool->Instaces.emplace_back(copy);
    copy->SetActive(false);
  }
}

engine::Entity* ObjectManager::Pull(const engine::Entity* original) {
  if (!instance_) return nullptr;
  if (!engine::Alive(original)) {
    engine::Log::Error("ObjectManager.Pull: no template");
    return nullptr;
  }
  const std::string& name = original->GetName();
  // Without a pool two copies are made, which leaves one idle for the next call.
  if (FindPool(name) == nullptr) NewTemplate(original, 2);
  InstanceSet* pool = FindPool(name);
  if (pool == nullptr) return nullptr;
  // Idle entities destroyed from outside are dropped first, or one of them could be handed out; if
  // none is left, a single copy is added.
  std::erase_if(pool->Instaces,
                [](const engine::Ref<engine::Entity>& e) { return !Usable(e.Get()); });
  if (pool->Instaces.empty()) NewTemplate(original, 1);
  if (pool->Instaces.empty()) return nullptr;
  engine::Entity* instance = pool->Instaces.front().Get();
  // Taken from the front while Push adds at the back, so the one idle longest goes out first. It
  // leaves inactive and with its parent unchanged; activating it is up to the caller.
  pool->Instaces.erase(pool->Instaces.begin());
  instance->SetActive(false);
  return instance;
}

void ObjectManager::Push(engine::Entity* instance) {
  if (!instance_ || !Usable(instance)) return;
  const std::string name = instance->GetName();
  // With zero copies only the holder is made, and the instance itself becomes the pool's first
  // entry.
  if (FindPool(name) == nullptr) NewTemplate(instance, 0);
  InstanceSet* pool = FindPool(name);
  if (pool == nullptr) return;
  auto& idle = pool->Instaces;
  // An entity listed twice would be handed out to two callers.
  if (std::find(idle.begin(), idle.end(), engine::Ref<engine::Entity>(instance)) != idle.end())
    return;
  idle.emplace_back(instance);
  instance->GetTransform().SetParent(pool->Parent.Get());
  instance->SetActive(false);
}

void ObjectManager::ReservePush(engine::Entity* instance, float time, bool useRealTime) {
  ObjectManager* self = instance_.Get();
  if (self == nullptr || !engine::Alive(instance)) return;
  self->StartTask(
      self->ReservePushRoutine(engine::Ref<engine::Entity>(instance), time, useRealTime));
}

void ObjectManager::PushList(std::vector<engine::Ref<engine::Entity>>& instances) {
  for (auto& e : instances) Push(e.Get());
  instances.clear();
}

engine::Routine ObjectManager::ReservePushRoutine(engine::Ref<engine::Entity> instance, float time,
                                                  bool useRealTime) {
  if (useRealTime)
    co_await TimeExtensions::WaitRealSeconds(time);
  else
    co_await TimeExtensions::WaitScaledSeconds(time);
  // The entity may be destroyed during the wait, so the reference is resolved only now.
  if (engine::Entity* e = instance.Get()) Push(e);
}

}  // namespace kit
