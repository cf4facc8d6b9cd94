// Runtime's instantiate: copy a template or a live entity and place the copy.
#include <typeindex>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/content.h"
#include "platform/scene/scene.h"

namespace engine {

// Places the copy but leaves activation to the callers, so that they can set its pose before
// ActivateTree runs. Null means the original is not alive or could not be copied.
Entity* Runtime::CopyTree(const Entity& original, Transform* parent) {
  if (!original.IsAlive()) return nullptr;
  auto copy = CopyEntityTree(*this, original);
  if (!copy) return nullptr;
  copy->SetName(original.GetName() + "(Clone)");
  Entity* raw = copy.get();
  if (parent) {
    Entity& p = parent->GetEntity();
    // Scene and live state come from the new parent. The move hands ownership to children_ and
    // empties copy, so the code goes on with raw.
    raw->parent_ = &p;
    raw->SetSceneRecursive(p.scene_);
    raw->SetLiveRecursive(p.live_);
    p.children_.push_back(std::move(copy));
    raw->NoteMoved();
    Entity::NoteStructureChange();
  } else {
    SceneData* scene = scenes_->SceneForNewEntities();
    raw->SetSceneRecursive(scene);
    // In a scene that is not yet Loaded the copy stays not live, and the callers then skip
    // ActivateTree.
    raw->SetLiveRecursive(scene->state == SceneState::Loaded);
    scene->roots.push_back(std::move(copy));
  }
  return raw;
}

namespace {
bool ShouldActivate(const Entity& e) {
  const Entity* p = e.GetParent();
  return e.IsActiveSelf() && (p ? p->IsActiveInHierarchy() : true);
}
}  // namespace

Entity* Runtime::Instantiate(const Entity& original) {
  Entity* copy = CopyTree(original, nullptr);
  if (copy && copy->live_ && ShouldActivate(*copy)) ActivateTree(*copy);
  return copy;
}

Entity* Runtime::Instantiate(const Entity& original, Transform* parent, bool keepWorld) {
  Entity* copy = CopyTree(original, parent);
  if (!copy) return nullptr;
  if (keepWorld) {
    copy->GetTransform().SetPosition(original.GetTransform().GetPosition());
    copy->GetTransform().SetRotation(original.GetTransform().GetRotation());
  }
  if (copy->live_ && ShouldActivate(*copy)) ActivateTree(*copy);
  return copy;
}

Entity* Runtime::Instantiate(const Entity& original, Vec3 position, Quat rotation,
                             Transform* parent) {
  Entity* copy = CopyTree(original, parent);
  if (!copy) return nullptr;
  copy->GetTransform().SetPosition(position);
  copy->GetTransform().SetRotation(rotation);
  if (copy->live_ && ShouldActivate(*copy)) ActivateTree(*copy);
  return copy;
}

// Finds the counterpart by its rank among components of exactly the same type, so both lists must
// keep the same order. For the second BoxCollider nth is 1: the first match in the copy lowers it
// to 0, the second is returned.
Component* Runtime::FindCopy(const Component& original, Entity& copy) {
  const Entity& from = original.GetEntity();
  std::type_index type(typeid(original));
  int nth = 0;
  for (auto& c : from.Components()) {
    if (c.get() == &original) break;
    if (std::type_index(typeid(*c)) == type) ++nth;
  }
  for (auto& c : copy.Components()) {
    // The type test comes first, so components of other types do not lower nth.
    if (std::type_index(typeid(*c)) == type && nth-- == 0) return c.get();
  }
  return nullptr;
}

}  // namespace engine
