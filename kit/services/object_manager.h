// ObjectManager: pools of reusable entities made from resource templates, so that
// callers take an entity instead of instantiating one and give it back instead of
// destroying it. Pools are keyed by entity name: every pooled instance bears its
// template's name, which is how Push finds its pool. A singleton component of the
// first scene, reached through static operations (which do nothing without it).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace kit {

struct InstanceSet {
  // The holder under which the pool's idle instances sit.
  engine::Ref<engine::Transform> Parent;
  // The idle instances, oldest first.
  std::vector<engine::Ref<engine::Entity>> Instaces;
};

class ObjectManager : public engine::Component {
 public:
  static ObjectManager* Instance() { return instance_.Get(); }
  // One pool per template name.
  static inline std::unordered_map<std::string, InstanceSet> objectPool;

  void OnCreate() override;
  void OnDestroy() override;

  // Makes sure the template's pool exists, then adds `instanceNum` idle instances.
  static void NewTemplate(const engine::Entity* original, int instanceNum);
  // An idle instance of the template, made when the pool has none; it is returned
  // inactive and out of the pool, for the caller to place, reparent and activate.
  // Instances destroyed while idle are dropped, never handed out.
  static engine::Entity* Pull(const engine::Entity* original);
  // Gives an instance back: it becomes idle in the pool of its name.
  static void Push(engine::Entity* instance);
  // Gives the instance back after `time` seconds (real ones with `useRealTime`),
  // unless it has been destroyed by then.
  static void ReservePush(engine::Entity* instance, float time, bool useRealTime);
  // Pushes every element in order, then empties the list.
  // Destroyed elements are passed over.
  static void PushList(std::vector<engine::Ref<engine::Entity>>& instances);

 private:
  static inline engine::Ref<ObjectManager> instance_;
  static InstanceSet* FindPool(const std::string& name);
  engine::Routine ReservePushRoutine(engine::Ref<engine::Entity> instance, float time,
                                     bool useRealTime);
};

}  // namespace kit
