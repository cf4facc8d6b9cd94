// Runtime: one world — time, scenes, resources, stored settings, registries,
// the frame loop and the stepped-task scheduler. Step() runs one frame.
#pragma once

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/entity.h"
#include "platform/core/layers.h"
#include "platform/core/program_files.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/core/stored_settings.h"
#include "platform/core/time.h"
#include "platform/core/world_parts.h"

namespace engine {

class SceneManager;
class Resources;

// Where a subsystem runs among the others in each of its hooks: lower first,
// equal ones in the order they joined. Declared, so that the frame does not
// depend on which service happened to be made first.
enum class SubsystemOrder : int {
  Feed = 0,         // what plays the input (the bot, a script), before it is read
  Input = 100,      // the touch, mouse and key state
  Physics = 200,    // the physics world
  Ui = 300,         // UI pointer events; canvas layout before drawing
  Web = 400,        // network requests
  Sdk = 500,        // analytics and social SDK layers
  Animation = 600,  // animators and particles
  Audio = 700,      // the audio state the backend plays
  Draw = 800,       // the backend's renderer: draws every camera in the Render phase
};

// A piece of the engine that takes part in the frame (input, physics, UI
// events, web, animation, the backend). Each hook runs at its place in Step().
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual SubsystemOrder Order() const = 0;
  virtual void ReadInput(Runtime&) {}
  // Before physics queries and steps: push transforms into the physics world.
  virtual void SyncPhysics(Runtime&) {}
  virtual void StepPhysics(Runtime&, float /*dt*/) {}
  virtual void ProcessUiEvents(Runtime&) {}
  virtual void PollAsync(Runtime&) {}
  virtual void Animate(Runtime&) {}
  virtual void Render(Runtime&) {}
  virtual void EndFrame(Runtime&) {}
  // The app-level moments, before the components hear them.
  virtual void AppPause(Runtime&, bool /*paused*/) {}
  virtual void AppFocus(Runtime&, bool /*focused*/) {}
};

struct RuntimeOptions {
  std::filesystem::path contentDir = DefaultContentDir();
  // Content roots searched after contentDir for resources and raw assets (the kit's own).
  std::vector<std::filesystem::path> fallbackContentDirs{DefaultContentDir() / "kit"};
  std::shared_ptr<Clock> clock;  // default: the steady clock
  // Stored settings; default: an in-memory store.
  std::unique_ptr<SettingsStore> settings;
  bool readBuildList = true;
  // Makes the scenes, resources and default settings (core/world_parts.h).
  WorldPartsMaker makeParts = &MakeEngineWorldParts;
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime that entities made without one join; the most recent live one.
  static Runtime& Current();
  static Runtime* CurrentOrNull();

  // One frame; the order of its phases is written out in the function.
  void Step();
  // Steps `frames` frames.
  void Run(int frames);

  Time& GetTime() { return time_; }
  const Time& GetTime() const { return time_; }
  Clock& GetClock() { return *clock_; }
  TypeRegistry& Types() { return types_; }
  MethodRegistry& Methods() { return methods_; }
  LayerTable& Layers() { return layers_; }
  SceneManager& Scenes() { return *scenes_; }
  Resources& GetResources() { return *resources_; }
  WorldParts& Parts() { return *parts_; }
  SettingsStore& Settings() { return *settings_; }
  void SetSettings(std::unique_ptr<SettingsStore> store);
  const std::filesystem::path& ContentDir() const { return contentDir_; }
  const std::vector<std::filesystem::path>& FallbackContentDirs() const {
    return fallbackContentDirs_;
  }

  // Joins the frame at its declared place (Subsystem::Order); at most
  // kMaxSubsystems take part (one more is refused with a log line).
  static constexpr size_t kMaxSubsystems = 32;
  void AddSubsystem(Subsystem* subsystem);
  void RemoveSubsystem(Subsystem* subsystem);

  // Engine services owned by this world (the physics world, the audio state, the
  // input state ...), one per type, made on first use. A service that is also a
  // Subsystem joins the frame at once. Services outlive every scene.
  // Each service type has a fixed slot, numbered the first time the type is asked for.
  template <class T>
  T& Service() {
    size_t slot = ServiceSlot<T>();
    if (slot < serviceSlots_.size() && serviceSlots_[slot] != nullptr)
      return *static_cast<T*>(serviceSlots_[slot]);
    auto made = std::make_shared<T>(*this);
    T& ref = *made;
    if (slot >= serviceSlots_.size()) serviceSlots_.resize(slot + 1, nullptr);
    serviceSlots_[slot] = &ref;
    serviceOrder_.push_back(made);
    if constexpr (std::is_base_of_v<Subsystem, T>) AddSubsystem(&ref);
    return ref;
  }
  template <class T>
  T* FindService() const {
    size_t slot = ServiceSlot<T>();
    return slot < serviceSlots_.size() ? static_cast<T*>(serviceSlots_[slot]) : nullptr;
  }

  // Destruction is deferred to the end of the frame; until then the object is
  // still parented and found.
  void Destroy(Object* object);
  void Destroy(Entity* entity);
  void Destroy(Component* component);

  // Copies of templates or live entities: every component and field is copied,
  // references inside the copy point at the copy, the name gets "(Clone)".
  // Top level (in the active scene), keeping the original's local placement as world placement:
  Entity* Instantiate(const Entity& original);
  // Under `parent`; with `keepWorld` the copy keeps the original's world placement,
  // otherwise its local placement relative to the new parent.
  Entity* Instantiate(const Entity& original, Transform* parent, bool keepWorld = false);
  Entity* Instantiate(const Entity& original, Vec3 position, Quat rotation,
                      Transform* parent = nullptr);
  // Copies the component's entity and answers the copy's matching component.
  template <class T>
  requires std::is_base_of_v<Component, T> T* Instantiate(const T& component,
                                                          Transform* parent = nullptr) {
    Entity* copy = Instantiate(component.GetEntity(), parent, false);
    return copy ? static_cast<T*>(FindCopy(component, *copy)) : nullptr;
  }

  // App-level moments sent to components on active entities.
  void SendAppPause(bool paused);
  void SendAppFocus(bool focused);
  void SendAppQuit();
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // Scheduler.
  // `handleOut`, when given, receives the handle before the first step runs.
  TaskHandle StartTask(Component& host, Routine routine, TaskHandle* handleOut = nullptr);
  void StopTask(Component& host, TaskHandle handle);
  void StopAllTasks(Component& host);
  size_t TaskCount() const;

  // Lifecycle plumbing used by entities and components.
  void ActivateTree(Entity& entity);
  void DeactivateTree(Entity& entity);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void CreateAndEnable(Component& c);
  // Runs a lifecycle moment guarded: an exception is logged and the frame goes on.
  template <class F>
  void Guard(Component& c, const char* moment, F&& fn);
  void ReportFailure(const Component* c, const char* moment, const char* what);

  bool InEndOfFramePass() const { return inEndOfFramePass_; }

 private:
  friend class SceneManager;
  struct Lists;

  // The phases of a frame, in order.
  void AdvanceClocks();
  void ReadInput();
  void RunPhysicsSteps();
  void RunStartSteps();
  void ProcessUiEvents();
  void RunUpdateSteps();
  void ResumeWaitingTasks();
  void CompleteSceneOperations();
  void PollAsync();
  void Animate();
  void RunLateUpdateSteps();
  void Render();
  void ResumeEndOfFrameTasks();
  void DestroyPending();

  void ResumeTask(TaskState& task);
  // Calls `hook` on each subsystem in order; one that joins or leaves during a
  // call neither runs twice nor makes another one skip its turn.
  template <class F>
  void EachSubsystem(F&& hook);

 public:
  // Resumes the tasks waiting on `operation` at once (scene loads use this so their
  // callbacks run before the scene's first OnStart).
  void ResumeTasksAwaiting(const AsyncOperation* operation);

 private:
  void EndTask(TaskState& task);
  void EraseFinishedTasks();
  void DestroyNow(Entity& entity);
  void DestroyNow(Component& component);
  void RunDestroyMoments(Entity& entity);
  void CompactLists();
  Component* FindCopy(const Component& original, Entity& copy);
  Entity* CopyTree(const Entity& original, Transform* parent);

  Time time_;
  std::shared_ptr<Clock> clock_;
  double lastClock_ = 0;
  double startClock_ = 0;
  double physicsAccumulator_ = 0;
  std::filesystem::path contentDir_;
  std::vector<std::filesystem::path> fallbackContentDirs_;
  TypeRegistry types_;
  MethodRegistry methods_;
  LayerTable layers_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<WorldParts> parts_;
  // The parts' own, kept for the accessors above.
  Resources* resources_ = nullptr;
  SceneManager* scenes_ = nullptr;
  std::vector<Subsystem*> subsystems_;
  uint64_t subsystemsVersion_ = 0;
  template <class T>
  static size_t ServiceSlot() {
    static const size_t slot = serviceSlotCount_.fetch_add(1);
    return slot;
  }
  static inline std::atomic<size_t> serviceSlotCount_{0};
  std::vector<void*> serviceSlots_;
  std::vector<std::shared_ptr<void>> serviceOrder_;

  // Components that have been created, in creation order: all, and per phase they take part in.
  std::vector<Component*> allList_;
  std::vector<Component*> updateList_;
  std::vector<Component*> lateList_;
  std::vector<Component*> physicsList_;
  std::vector<Component*> startQueue_;
  std::vector<Component*> startBatch_;
  uint32_t phaseStamp_ = 1;
  bool listsDirty_ = false;

  std::vector<std::unique_ptr<TaskState>> tasks_;
  uint64_t nextTaskId_ = 1;
  bool tasksDirty_ = false;
  bool inEndOfFramePass_ = false;

  std::vector<Ref<Object>> pendingDestroy_;
  std::vector<Ref<Object>> destroyBatch_;
  // Destroyed objects are kept here until the lists no longer point at them.
  std::vector<std::shared_ptr<Object>> graveyard_;
  bool quitRequested_ = false;
  Runtime* previousCurrent_ = nullptr;
};

template <class F>
void Runtime::EachSubsystem(F&& hook) {
  // A snapshot: one that joins during a call waits for the next hook, one that
  // leaves is not called again, and none runs twice.
  Subsystem* snapshot[kMaxSubsystems];
  const size_t n = subsystems_.size();
  const uint64_t version = subsystemsVersion_;
  std::copy(subsystems_.begin(), subsystems_.end(), snapshot);
  for (size_t i = 0; i < n; ++i) {
    if (subsystemsVersion_ != version &&
        std::find(subsystems_.begin(), subsystems_.end(), snapshot[i]) == subsystems_.end())
      continue;
    hook(*snapshot[i]);
  }
}

template <class F>
void Runtime::Guard(Component& c, const char* moment, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    ReportFailure(&c, moment, e.what());
  } catch (...) {
    ReportFailure(&c, moment, "unknown exception");
  }
}

}  // namespace engine
