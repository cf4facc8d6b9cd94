/*
 * Builds entities and keeps their place in the tree. The strong reference to an entity sits in its
 * parent's children or its scene's roots, while the links back up are raw pointers. An entity is
 * active when its own switch is on and its parent is active, or, at the top level, when its scene
 * is loaded. Creating, switching and moving work this out and let the runtime activate or
 * deactivate the subtree, which can run component code, so the links are set first.
 */
#include "platform/core/entity.h"

#include <memory>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_handle.h"

namespace engine {

Entity::Entity(Runtime& runtime, std::string name, bool rect)
    : Object(std::move(name)), runtime_(&runtime) {
  (void)rect;
}

Entity::~Entity() = default;

// Builds an entity in the block of its shared count: one allocation, not two.
template <class T>
struct Entity::Allocator : std::allocator<T> {
  // allocate_shared rebinds the allocator to its shared block's type; the result must again be
  // this Allocator, or the construct and destroy below would be bypassed.
  template <class U>
  struct rebind {
    using other = Allocator<U>;
  };
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) {}
  template <class... Args>
  void construct(Entity* at, Args&&... args) {
    ::new (static_cast<void*>(at)) Entity(std::forward<Args>(args)...);
  }
  void destroy(Entity* at) { at->~Entity(); }
};

// The new entity is in no list yet, so the returned pointer is its only owner. Its transform is
// always the first component and is wired by hand: marked created, with no per-frame phases.
std::shared_ptr<Entity> Entity::Make(Runtime& runtime, std::string name, bool rect) {
  auto e = std::allocate_shared<Entity>(Allocator<Entity>(), runtime, std::move(name), rect);
  std::shared_ptr<Transform> t =
      rect ? std::static_pointer_cast<Transform>(std::make_shared<RectTransform>())
           : std::make_shared<Transform>();
  t->entity_ = e.get();
  t->phases_ = 0;
  t->created_ = true;
  e->transform_ = t.get();
  e->components_.push_back(std::move(t));
  return e;
}

Entity* Entity::Create(std::string name, bool rect) {
  return Create(std::move(name), nullptr, rect);
}

Entity* Entity::Create(std::string name, Transform* parent, bool rect) {
  Runtime& rt = parent ? parent->GetRuntime() : Runtime::Current();
  auto e = Make(rt, std::move(name), rect);
  Entity* raw = e.get();
  if (parent) {
    Entity& p = parent->GetEntity();
    raw->scene_ = p.scene_;
    p.children_.push_back(e);
    ++structureVersion_;
    raw->parent_ = &p;
    raw->live_ = p.live_;
    // Under an inactive parent the entity only waits. Otherwise its components are created inside
    // this call, with `e` holding the entity meanwhile.
    if (p.activeInHierarchy_) rt.ActivateTree(*raw);
  } else {
    SceneData* scene = rt.Parts().SceneForNewEntities();
    raw->scene_ = scene;
    scene->roots.push_back(e);
    raw->live_ = scene->state == SceneState::Loaded;
    if (raw->live_) rt.ActivateTree(*raw);
  }
  return raw;
}

Scene Entity::GetScene() const {
  return scene_ ? runtime_->Parts().FindScene(scene_) : Scene();
}

void Entity::SetTag(std::string tag) {
  // An undefined tag only draws a warning; it is stored all the same.
  if (!runtime_->Layers().HasTag(tag))
    Log::Warning("entity '" + GetName() + "': tag '" + tag + "' is not defined in the project");
  tag_ = std::move(tag);
}

void Entity::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("entity '" + GetName() + "': layer " + std::to_string(layer) +
               " is outside 0 to 31");
    return;
  }
  layer_ = layer;
}

void Entity::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A top-level entity takes its scene's loaded state in place of a parent. Under an inactive
  // parent only the switch is recorded, to count once the parent becomes active.
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : live_;
  if (!parentActive) return;
  if (active)
    runtime_->ActivateTree(*this);
  else
    runtime_->DeactivateTree(*this);
}

std::string Entity::GetPath() const {
  std::string path = GetName();
  for (Entity* p = parent_; p; p = p->parent_) path = p->GetName() + "/" + path;
  return path;
}

RectTransform& Entity::MakeRect() {
  if (auto r = transform_->AsRect()) return *r;
  auto rect = std::make_shared<RectTransform>();
  rect->entity_ = this;
  rect->phases_ = 0;
  rect->created_ = true;
  rect->SetLocalRotation(transform_->GetLocalRotation());
  rect->SetLocalScale(transform_->GetLocalScale());
  rect->SetLocalPosition(transform_->GetLocalPosition());
  for (auto& c : components_) {
    if (c.get() == transform_) {
      // Marked dead before the slot lets go of it, so whoever still holds the old transform can
      // tell it was replaced. The rect takes over the same slot, which keeps the component order.
      transform_->MarkDead();
      c = rect;
      break;
    }
  }
  transform_ = rect.get();
  // The children's cached placements were made under the old transform.
  rect->Changed();
  ++structureVersion_;
  return *rect;
}

Component* Entity::AddComponent(std::string_view typeName) {
  auto c = runtime_->Types().Make(typeName);
  if (!c) {
    Log::Error("entity '" + GetPath() + "': no component type named '" + std::string(typeName) +
               "'");
    return nullptr;
  }
  return Attach(std::move(c));
}

Component* Entity::Attach(std::shared_ptr<Component> component) {
  Component* raw = component.get();
  raw->entity_ = this;
  components_.push_back(std::move(component));
  ++structureVersion_;
  // The component is already linked and listed here, so its OnCreate can reach the entity. On an
  // inactive entity creation waits for activation.
  if (activeInHierarchy_) runtime_->CreateAndEnable(*raw);
  return raw;
}

std::shared_ptr<Entity> Entity::DetachSelf() {
  ++structureVersion_;
  std::vector<std::shared_ptr<Entity>>* owner = nullptr;
  if (parent_)
    owner = &parent_->children_;
  else if (scene_)
    owner = &scene_->roots;
  if (owner) {
    for (auto it = owner->begin(); it != owner->end(); ++it) {
      if (it->get() == this) {
        // Copied before the erase, since the list may hold the last strong reference. The caller
        // must keep the result until the entity is listed again.
        auto self = *it;
        owner->erase(it);
        parent_ = nullptr;
        transform_->Changed();
        return self;
      }
    }
  }
  parent_ = nullptr;
  transform_->Changed();
  return std::static_pointer_cast<Entity>(shared_from_this());
}

void Entity::SetSceneRecursive(SceneData* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetSceneRecursive(scene);
}

void Entity::SetParentInternal(Entity* parent, int index) {
  bool wasActive = activeInHierarchy_;
  SceneData* scene = parent ? parent->scene_ : scene_;
  if (!parent && !scene) {
    // Inside a template there is no top level to move to.
    Log::Warning("entity '" + GetPath() + "' belongs to no scene and cannot be detached");
    return;
  }
  auto self = DetachSelf();
  auto& list = parent ? parent->children_ : scene->roots;
  // The index counts after the removal: moving A to 1 in [A, B, C] gives [B, A, C]. A negative or
  // too large index appends.
  if (index < 0 || index > static_cast<int>(list.size()))
    list.push_back(self);
  else
    list.insert(list.begin() + index, self);
  parent_ = parent;
  transform_->Changed();
  ++structureVersion_;
  if (scene != scene_) SetSceneRecursive(scene);
  bool live = parent ? parent->live_ : (scene && (scene->state == SceneState::Loaded));
  if (live != live_) SetLiveRecursive(live);
  // Only a change of activity runs lifecycle code: a move between two active parents neither
  // disables nor enables anything. Scene and live flags are already final for the whole subtree.
  bool nowActive = live && activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
  if (nowActive && !wasActive)
    runtime_->ActivateTree(*this);
  else if (!nowActive && wasActive)
    runtime_->DeactivateTree(*this);
}

void Entity::NoteMoved() {
  transform_->Changed();
}

// Sets the flags only; activating or deactivating is left to the caller.
void Entity::SetLiveRecursive(bool live) {
  live_ = live;
  for (auto& c : children_) c->SetLiveRecursive(live);
}

}  // namespace engine
