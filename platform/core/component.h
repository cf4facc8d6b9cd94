// Component: a behaviour attached to an entity. The runtime calls its
// lifecycle moments; `enabled` switches the per-frame moments on and off.
//
// The moments, in the order they run:
//   OnCreate, then OnEnable  once the entity is active in the hierarchy, inside the call
//                            that made it so (add, instantiate, activation, scene load),
//                            parents before children; until then the component waits.
//   OnStart                  once, at the start of the next update phase, before the
//                            first OnUpdate; what is created or enabled during a phase
//                            first runs in the next frame.
//   each frame               OnPhysicsStep (per fixed step), OnUpdate, OnLateUpdate
//                            (Runtime::Step() lists the whole frame).
//   OnDisable                when disabled or its entity is deactivated; its tasks end
//                            with the deactivation, not with the disabling.
//   OnDisable, then OnDestroy  at the end of the frame of the Destroy call, children first;
//                            until then it is still parented and found. One never
//                            created gets neither.
//   OnAppPause, OnAppFocus, OnAppQuit  when the app hears them, on active entities.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {

class Entity;
class Transform;
class Runtime;
class FieldVisitor;

// Which per-frame moments a component class overrides; the frame loop only
// visits a component in the phases it takes part in.
enum PhaseBits : uint32_t {
  kPhaseUpdate = 1u << 0,
  kPhaseLateUpdate = 1u << 1,
  kPhasePhysicsStep = 1u << 2,
  kPhaseAll = kPhaseUpdate | kPhaseLateUpdate | kPhasePhysicsStep,
};

class Component : public Object {
 public:
  Component();
  ~Component() override;

  // A destroyed component has no entity: both raise MissingObjectError.
  Entity& GetEntity() const {
    if (!IsAlive() || entity_ == nullptr) ThrowMissing();
    return *entity_;
  }
  Transform& GetTransform() const;
  Runtime& GetRuntime() const;

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an entity active in the hierarchy, and created.
  bool IsActiveAndEnabled() const { return running_; }
  bool IsCreated() const { return created_; }
  bool IsStarted() const { return started_; }
  bool IsDestroyRequested() const { return destroyRequested_; }

  // The registered simple class name (no namespace).
  std::string GetTypeName() const;

  // Lifecycle moments. Public so the frame loop can tell which ones a class overrides.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnPhysicsStep() {}
  virtual void OnDestroy() {}
  virtual void OnAppPause(bool /*paused*/) {}
  virtual void OnAppFocus(bool /*focused*/) {}
  virtual void OnAppQuit() {}

  // The editor-set fields in declaration order: content loading, cloning and
  // error reports all go through this one list.
  virtual void Fields(FieldVisitor& /*visit*/) {}

  // Starts a stepped task hosted here; its first step runs before this returns.
  // Refused (empty handle, one log line) when the entity is not active in the hierarchy.
  TaskHandle StartTask(Routine routine);
  // The same, writing the handle into `handle` before the first step runs (so that
  // step already finds its own task there); an empty handle when refused.
  TaskHandle StartTask(Routine routine, TaskHandle& handle);
  // Stops a task of this host; a task that ended or runs on another host is left alone.
  void StopTask(TaskHandle handle);
  void StopAllTasks();

  uint32_t Phases() const { return phases_; }

 protected:
  // The entity, or null once destroyed or before it is attached (never throws).
  Entity* EntityOrNull() const { return IsAlive() ? entity_ : nullptr; }

 private:
  [[noreturn]] void ThrowMissing() const;

  friend class Entity;
  friend class Runtime;
  friend class TypeRegistry;
  friend class ContentBuilder;

  Entity* entity_ = nullptr;
  uint32_t phases_ = kPhaseAll;
  uint32_t enableStamp_ = 0;
  uint32_t taskCount_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool running_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyRequested_ = false;
};

namespace detail {
template <class T>
constexpr bool InheritsUpdate = requires {
  requires std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>;
};
template <class T>
constexpr bool InheritsLateUpdate = requires {
  requires std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>;
};
template <class T>
constexpr bool InheritsPhysicsStep = requires {
  requires std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>;
};
}  // namespace detail

// The per-frame moments T overrides (an override it hides from view counts as one).
template <class T>
constexpr uint32_t PhasesOf() {
  uint32_t m = 0;
  if constexpr (!detail::InheritsUpdate<T>) m |= kPhaseUpdate;
  if constexpr (!detail::InheritsLateUpdate<T>) m |= kPhaseLateUpdate;
  if constexpr (!detail::InheritsPhysicsStep<T>) m |= kPhasePhysicsStep;
  return m;
}

}  // namespace engine
