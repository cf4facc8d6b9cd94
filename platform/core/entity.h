// Entity: a node of a scene with a name, tag, layer, own active flag, one
// transform, ordered children and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace engine {

class Runtime;
struct SceneData;
class Scene;

class Entity : public Object {
 public:
  // A new empty entity at the top level of the active scene of the current runtime.
  static Entity* Create(std::string name = "Entity", bool rect = false);
  // A new empty entity under `parent` (keeping its local placement at identity).
  static Entity* Create(std::string name, Transform* parent, bool rect = false);

  ~Entity() override;

  Runtime& GetRuntime() const { return *runtime_; }
  Transform& GetTransform() const { return *transform_; }
  RectTransform* GetRectTransform() const { return transform_->AsRect(); }
  Scene GetScene() const;

  const std::string& GetTag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int GetLayer() const { return layer_; }
  void SetLayer(int layer);

  bool IsActiveSelf() const { return activeSelf_; }
  bool IsActiveInHierarchy() const { return activeInHierarchy_; }
  // Runs the creation, enable and disable moments of the subtree inside the call.
  void SetActive(bool active);

  Entity* GetParent() const { return parent_; }
  size_t GetChildCount() const { return children_.size(); }
  Entity* GetChild(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::shared_ptr<Entity>>& Children() const { return children_; }
  // "/"-separated path from the top of its tree, e.g. "Stage/Boundary".
  std::string GetPath() const;
  bool IsDestroyRequested() const { return destroyRequested_; }

  // Swaps the plain transform for a UI rectangle (keeping local values), or back.
  RectTransform& MakeRect();

  const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }

  template <class T>
  T* AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    static_assert(!std::is_base_of_v<Transform, T>, "an entity has exactly one transform");
    auto c = std::make_shared<T>();
    c->phases_ = PhasesOf<T>();
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // By registered type name; null (and a log line) when the name is unknown.
  Component* AddComponent(std::string_view typeName);
  // Attaches an already made component (used by the registry and content loading).
  Component* Attach(std::shared_ptr<Component> component);

  // Queries match T and its subclasses and include the entity itself.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto p = dynamic_cast<T*>(c.get())) return p;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    GetComponents(out);
    return out;
  }
  // Depth-first pre-order over self and descendants; inactive entities are skipped
  // unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto p = GetComponent<T>()) return p;
    for (auto& child : children_)
      if (auto p = child->GetComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (auto& child : children_) child->GetComponentsInChildren(out, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
  }
  // Self, then the parents, nearest first.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Entity* e = this; e != nullptr; e = e->parent_) {
      if (!includeInactive && !e->activeInHierarchy_) continue;
      if (auto p = e->GetComponent<T>()) return p;
    }
    return nullptr;
  }

  // Changes whenever any entity gains or loses a child or a component anywhere, so
  // a consumer that keeps a walk of a tree (the UI's raycast list) knows when to redo it.
  static uint64_t StructureVersion() { return structureVersion_; }
  static void NoteStructureChange() { ++structureVersion_; }

 private:
  friend class Runtime;
  friend class Transform;
  friend class SceneManager;
  friend class ContentBuilder;

  template <class T>
  struct Allocator;

  explicit Entity(Runtime& runtime, std::string name, bool rect);
  static std::shared_ptr<Entity> Make(Runtime& runtime, std::string name, bool rect);
  void SetParentInternal(Entity* parent, int index = -1);
  std::shared_ptr<Entity> DetachSelf();
  void SetSceneRecursive(SceneData* scene);
  void SetLiveRecursive(bool live);
  // Its place in the tree changed behind the transform's back: cached placements go.
  void NoteMoved();

  Runtime* runtime_;
  SceneData* scene_ = nullptr;
  Entity* parent_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::shared_ptr<Entity>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  // Set on trees that belong to a loaded scene; templates and scenes still loading are not live.
  bool live_ = false;
  bool destroyRequested_ = false;
  static inline uint64_t structureVersion_ = 0;
};

// Convenience on components for the common queries.
template <class T>
T* GetComponent(const Component& c) {
  return c.GetEntity().GetComponent<T>();
}

}  // namespace engine
