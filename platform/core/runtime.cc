/*
 * Drives one world frame by frame: it advances the clocks, calls subsystems and components phase
 * by phase, steps coroutine tasks and takes objects down at the end. Created components are
 * entered in raw-pointer lists, and a phase walks its list by index up to the size it had at the
 * start, so callbacks may append without being reached in that pass. Destroyed objects are queued,
 * then marked dead and parked in the graveyard until those lists have dropped them. Finished tasks
 * likewise stay in place, flagged, until DestroyPending erases them. Component moments run through
 * Guard, so an exception is logged and the frame goes on.
 */
#include "platform/core/runtime.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/core/log.h"

namespace engine {
namespace {
// Head of a chain linked through previousCurrent_: destroying runtimes newest first hands the
// place back one by one.
Runtime* current = nullptr;
}

Runtime::Runtime(RuntimeOptions options)
    : clock_(options.clock ? options.clock : std::make_shared<SteadyClock>()),
      contentDir_(options.contentDir),
      fallbackContentDirs_(options.fallbackContentDirs),
      settings_(std::move(options.settings)) {
  // Set before makeParts runs, so code called from there can already use Current().
  previousCurrent_ = current;
  current = this;
  // Both start at the same reading, so the first frame measures its delta from construction.
  lastClock_ = startClock_ = clock_->Now();
  std::error_code ec;
  // With an error code the check answers false instead of throwing; without the file the layer
  // table stays as constructed.
  if (std::filesystem::exists(contentDir_ / "layers.json", ec))
    layers_.Load(contentDir_ / "layers.json");
  // The maker gets a half-built runtime: Scenes() and GetResources() still dereference null
  // pointers here, and options.settings has already been moved out.
  parts_ = options.makeParts(*this, options);
  resources_ = &parts_->GetResources();
  scenes_ = &parts_->Scenes();
  if (!settings_) settings_ = parts_->DefaultSettings();
}

Runtime::~Runtime() {
  // Coroutine frames go first, while the entities and components their locals may refer to still
  // exist.
  for (auto& t : tasks_) EndTask(*t);
  parts_->DestroyScenes();
  // Takes down what is still queued and empties the graveyard before the resources are released.
  DestroyPending();
  tasks_.clear();
  parts_->ReleaseResources();
  resources_ = nullptr;
  // These are raw pointers, some of them to services, so they are dropped before the services are
  // freed.
  subsystems_.clear();
  // Services go last, newest first, after every component that used them.
  serviceSlots_.clear();
  while (!serviceOrder_.empty()) serviceOrder_.pop_back();
  // Flushed this late so that values stored by an OnDestroy or a service's destructor are still
  // written.
  if (settings_) settings_->Flush();
  if (current == this) current = previousCurrent_;
}

Runtime& Runtime::Current() {
  if (current == nullptr) {
    std::fprintf(stderr, "engine: no Runtime exists; create one before making entities\n");
    std::abort();
  }
  return *current;
}

Runtime* Runtime::CurrentOrNull() {
  return current;
}

// The old store is flushed before the assignment frees it. The new one must not be null, because
// Settings() and the app-level moments dereference it unchecked.
void Runtime::SetSettings(std::unique_ptr<SettingsStore> store) {
  if (settings_) settings_->Flush();
  settings_ = std::move(store);
}

void Runtime::AddSubsystem(Subsystem* subsystem) {
  if (std::find(subsystems_.begin(), subsystems_.end(), subsystem) != subsystems_.end()) return;
  // The limit is also the size of the snapshot array in EachSubsystem, which copies the list
  // without a check of its own.
  if (subsystems_.size() >= kMaxSubsystems) {
    Log::Error("runtime: more than " + std::to_string(kMaxSubsystems) +
               " subsystems; this one does not take part in the frame");
    return;
  }
  // upper_bound lands behind equal orders, which keeps joining order: with 100, 200, 200 present,
  // a new 200 goes to index 3.
  const auto after = std::upper_bound(
      subsystems_.begin(), subsystems_.end(), subsystem,
      [](const Subsystem* a, const Subsystem* b) { return a->Order() < b->Order(); });
  subsystems_.insert(after, subsystem);
  // Tells an EachSubsystem call in progress that it must check whether its remaining entries are
  // still members.
  ++subsystemsVersion_;
}

void Runtime::RemoveSubsystem(Subsystem* subsystem) {
  if (std::erase(subsystems_, subsystem) > 0) ++subsystemsVersion_;
}

// ---------------------------------------------------------------------------
// One frame. Every Part relies on this order; change it only here.
// ---------------------------------------------------------------------------
void Runtime::Step() {
  AdvanceClocks();            // 1. real and scaled frame time, frame count
  ReadInput();                // 2. input from the backend or a script
  RunPhysicsSteps();          // 3. each due fixed step: OnPhysicsStep, the world, physics waits
  RunStartSteps();            // 4. OnStart for newcomers,
  ProcessUiEvents();          //    UI pointer events,
  RunUpdateSteps();           //    then OnUpdate
  ResumeWaitingTasks();       // 5. frame and time waits,
  CompleteSceneOperations();  //    finished scene loads, then the tasks awaiting them,
  PollAsync();                //    web requests
  Animate();                  //    animators and particles
  RunLateUpdateSteps();       // 6. OnLateUpdate
  Render();                   // 7. cameras in depth order,
  ResumeEndOfFrameTasks();    //    then end-of-frame waits
  DestroyPending();           // 8. deferred destruction
  EachSubsystem([&](Subsystem& s) { s.EndFrame(*this); });
}

// Runs the full count even after RequestQuit(); a caller that wants to stop early has to check
// QuitRequested() itself.
void Runtime::Run(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

void Runtime::AdvanceClocks() {
  clock_->BeginFrame();
  double now = clock_->Now();
  // A clock that steps backwards gives a delta of zero, not a negative one.
  double real = std::max(0.0, now - lastClock_);
  lastClock_ = now;
  time_.unscaledDeltaTime = static_cast<float>(real);
  // The cap applies before the scale: with a maximum of 0.1 and a scale of 2, a 0.5 s hitch gives
  // 0.2 here, while unscaledDeltaTime stays 0.5. A negative scale counts as zero.
  time_.deltaTime =
      std::min(static_cast<float>(real), time_.maximumDeltaTime) * std::max(0.0f, time_.timeScale);
  time_.time += time_.deltaTime;
  time_.unscaledTime += real;
  time_.realtimeSinceStartup = now - startClock_;
  ++time_.frameCount;
}

void Runtime::ReadInput() {
  EachSubsystem([&](Subsystem& s) { s.ReadInput(*this); });
}

void Runtime::RunPhysicsSteps() {
  // While paused nothing accumulates, the remainder is kept, and tasks waiting for a physics step
  // stay suspended.
  if (time_.timeScale <= 0) return;
  physicsAccumulator_ += time_.deltaTime;
  const double step = time_.fixedDeltaTime;
  int steps = 0;
  // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over. The small tolerance
  // keeps rounding error from delaying a step that is due. If the budget is 5 and 0.2 is due, five
  // steps use 0.1 and the 0.1 left is cut to 0.02 below.
  while (physicsAccumulator_ + 1e-9 >= step && steps < time_.maxPhysicsStepsPerFrame) {
    physicsAccumulator_ -= step;
    ++steps;
    time_.fixedTime += step;
    ++time_.physicsStepCount;
    ++phaseStamp_;
    const size_t n = physicsList_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = physicsList_[i];
      if (c->running_ && c->started_ && c->enableStamp_ != phaseStamp_)
        Guard(*c, "OnPhysicsStep", [c] { c->OnPhysicsStep(); });
    }
    // A separate pass, so all subsystems have pushed their transforms, including what
    // OnPhysicsStep moved, before the first one steps.
    EachSubsystem([&](Subsystem& s) { s.SyncPhysics(*this); });
    EachSubsystem([&](Subsystem& s) { s.StepPhysics(*this, time_.fixedDeltaTime); });
    const size_t tn = tasks_.size();
    for (size_t i = 0; i < tn; ++i) {
      // The reference survives growth of tasks_ when a resumed task starts another, because the
      // vector holds pointers to separately allocated states.
      TaskState& t = *tasks_[i];
      if (!t.finished && t.wait == WaitKind::NextPhysicsStep &&
          time_.physicsStepCount >= t.notBefore)
        ResumeTask(t);
    }
  }
  // Frames too long for the step budget drop the excess instead of spiralling.
  if (steps == time_.maxPhysicsStepsPerFrame)
    physicsAccumulator_ = std::min(physicsAccumulator_, step);
}

void Runtime::RunStartSteps() {
  if (startQueue_.empty()) return;
  // Components enabled by an OnStart land in the emptied queue and wait for the next frame's pass.
  startBatch_.swap(startQueue_);
  for (Component* c : startBatch_) {
    if (!c->IsAlive()) continue;
    // Cleared even when the component is no longer running, so that enabling it again can queue it
    // again.
    c->startQueued_ = false;
    if (c->running_ && !c->started_) {
      // Set before the call, so an OnStart that throws is not repeated.
      c->started_ = true;
      Guard(*c, "OnStart", [c] { c->OnStart(); });
    }
  }
  startBatch_.clear();
}

void Runtime::ProcessUiEvents() {
  EachSubsystem([&](Subsystem& s) { s.ProcessUiEvents(*this); });
}

void Runtime::RunUpdateSteps() {
  // EnableComponent records the stamp of the pass it happens in. If this becomes 8, a component
  // re-enabled by another's OnUpdate gets 8 and is skipped in this pass, while those enabled
  // earlier hold a smaller number and run.
  ++phaseStamp_;
  const size_t n = updateList_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updateList_[i];
    if (c->running_ && c->started_ && c->enableStamp_ != phaseStamp_)
      Guard(*c, "OnUpdate", [c] { c->OnUpdate(); });
  }
}

void Runtime::ResumeWaitingTasks() {
  const size_t n = tasks_.size();
  const uint64_t frame = time_.frameCount;
  for (size_t i = 0; i < n; ++i) {
    TaskState& t = *tasks_[i];
    // For the waits handled here notBefore is a frame number; for NextPhysicsStep it is compared
    // with the physics step count instead.
    if (t.finished || t.running || frame < t.notBefore) continue;
    bool ready = false;
    switch (t.wait) {
      case WaitKind::NextFrame:
        ready = true;
        break;
      case WaitKind::GameSeconds:
        // The tolerance lets a wait end on the frame that reaches its time despite rounding in the
        // summed clock.
        ready = time_.time + 1e-5 >= t.until;
        break;
      case WaitKind::RealSeconds:
        ready = time_.realtimeSinceStartup + 1e-5 >= t.until;
        break;
      case WaitKind::Operation:
        ready = !t.operation || t.operation->IsDone();
        break;
      // End-of-frame and physics waits fall through here; their own passes resume them.
      default:
        break;
    }
    if (ready) ResumeTask(t);
  }
}

void Runtime::CompleteSceneOperations() {
  parts_->CompleteSceneOperations();
}

// Checks neither IsDone() nor notBefore, so the caller must call it only once the operation's
// result is ready. The pointer is just compared, never dereferenced.
void Runtime::ResumeTasksAwaiting(const AsyncOperation* operation) {
  const size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    TaskState& t = *tasks_[i];
    if (!t.finished && !t.running && t.wait == WaitKind::Operation &&
        t.operation.get() == operation)
      ResumeTask(t);
  }
}

void Runtime::PollAsync() {
  EachSubsystem([&](Subsystem& s) { s.PollAsync(*this); });
}

void Runtime::Animate() {
  EachSubsystem([&](Subsystem& s) { s.Animate(*this); });
}

void Runtime::RunLateUpdateSteps() {
  // A new stamp, so a started component re-enabled during OnUpdate still gets its OnLateUpdate in
  // this frame.
  ++phaseStamp_;
  const size_t n = lateList_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = lateList_[i];
    if (c->running_ && c->started_ && c->enableStamp_ != phaseStamp_)
      Guard(*c, "OnLateUpdate", [c] { c->OnLateUpdate(); });
  }
}

void Runtime::Render() {
  EachSubsystem([&](Subsystem& s) { s.Render(*this); });
}

void Runtime::ResumeEndOfFrameTasks() {
  inEndOfFramePass_ = true;
  // A task started during this pass lies beyond n, so it is not resumed again here even if its
  // first step stops at an end-of-frame wait.
  const size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    TaskState& t = *tasks_[i];
    if (!t.finished && !t.running && t.wait == WaitKind::EndOfFrame &&
        time_.frameCount >= t.notBefore)
      ResumeTask(t);
  }
  inEndOfFramePass_ = false;
}

// ---------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------
void Runtime::ReportFailure(const Component* c, const char* moment, const char* what) {
  std::string where;
  if (c != nullptr && c->entity_ != nullptr)
    where = types_.NameOf(*c) + "." + moment + " on '" + c->entity_->GetPath() + "'";
  else
    where = moment;
  Log::Error(where + " failed: " + what);
}

// OnCreate runs once, even for a component that is not enabled. It is registered first, so a
// throwing OnCreate leaves it in the lists and it is still enabled.
void Runtime::CreateAndEnable(Component& c) {
  if (!c.created_) {
    c.created_ = true;
    allList_.push_back(&c);
    if (c.phases_ & kPhaseUpdate) updateList_.push_back(&c);
    if (c.phases_ & kPhaseLateUpdate) lateList_.push_back(&c);
    if (c.phases_ & kPhasePhysicsStep) physicsList_.push_back(&c);
    Guard(c, "OnCreate", [&c] { c.OnCreate(); });
    // OnCreate may have deactivated its own entity. The next activation finds created_ set and
    // goes straight to enabling.
    if (!c.entity_->activeInHierarchy_) return;
  }
  if (c.enabled_ && !c.running_) EnableComponent(c);
}

void Runtime::EnableComponent(Component& c) {
  c.running_ = true;
  c.enableStamp_ = phaseStamp_;
  Guard(c, "OnEnable", [&c] { c.OnEnable(); });
  // The flag prevents a second queue entry when a component is switched off and on before its
  // OnStart. One that disables itself in OnEnable is queued all the same, and RunStartSteps passes
  // over it.
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
}

// Leaves the component's tasks running; DeactivateTree and the destroy paths stop those
// themselves. running_ is cleared before the call, so disabling again from OnDisable does nothing.
void Runtime::DisableComponent(Component& c) {
  if (!c.running_) return;
  c.running_ = false;
  Guard(c, "OnDisable", [&c] { c.OnDisable(); });
}

void Runtime::ActivateTree(Entity& e) {
  // The whole subtree is active in the hierarchy before the first OnCreate runs,
  // so a component's creation step finds the components below it.
  std::vector<Entity*> order;
  std::vector<Entity*> stack{&e};
  while (!stack.empty()) {
    Entity* x = stack.back();
    stack.pop_back();
    x->activeInHierarchy_ = true;
    order.push_back(x);
    // Pushed back to front so that they pop in sibling order: a root R with children A and B,
    // where A has a child A1, gives R, A, A1, B.
    for (size_t i = x->children_.size(); i-- > 0;) {
      Entity* child = x->children_[i].get();
      if (child->activeSelf_ && !child->activeInHierarchy_ && child->IsAlive())
        stack.push_back(child);
    }
  }
  for (Entity* x : order) {
    if (!x->activeInHierarchy_) continue;  // something above deactivated it meanwhile
    for (size_t i = 0; i < x->components_.size(); ++i) {
      // The copy keeps the component alive through its callbacks, and the index stays usable if
      // OnCreate adds components and the vector reallocates.
      std::shared_ptr<Component> c = x->components_[i];
      if (c.get() == x->transform_ || !c->IsAlive()) continue;
      CreateAndEnable(*c);
      if (!x->activeInHierarchy_) break;  // it deactivated itself: the rest waits
    }
  }
}

void Runtime::DeactivateTree(Entity& e) {
  // Cleared before any callback, so StartTask refuses a task that an OnDisable tries to start on
  // this entity.
  e.activeInHierarchy_ = false;
  for (size_t i = 0; i < e.components_.size(); ++i) {
    std::shared_ptr<Component> c = e.components_[i];
    if (c.get() == e.transform_) continue;
    if (c->running_) DisableComponent(*c);
    if (c->taskCount_ > 0) StopAllTasks(*c);
  }
  for (size_t i = 0; i < e.children_.size(); ++i) {
    std::shared_ptr<Entity> child = e.children_[i];
    if (child->activeInHierarchy_) DeactivateTree(*child);
  }
}

void Runtime::SendAppPause(bool paused) {
  EachSubsystem([&](Subsystem& s) { s.AppPause(*this, paused); });
  const size_t n = allList_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = allList_[i];
    // running_ is not tested, so disabled components on active entities hear this too.
    if (c->IsAlive() && c->entity_->activeInHierarchy_)
      Guard(*c, "OnAppPause", [c, paused] { c->OnAppPause(paused); });
  }
  // After the components, which store what they keep as the app leaves.
  if (paused) settings_->Flush();
}

void Runtime::SendAppFocus(bool focused) {
  EachSubsystem([&](Subsystem& s) { s.AppFocus(*this, focused); });
  const size_t n = allList_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = allList_[i];
    if (c->IsAlive() && c->entity_->activeInHierarchy_)
      Guard(*c, "OnAppFocus", [c, focused] { c->OnAppFocus(focused); });
  }
  if (!focused) settings_->Flush();
}

// Only informs the components and saves the settings; it neither sets quitRequested_ nor ends
// tasks.
void Runtime::SendAppQuit() {
  const size_t n = allList_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = allList_[i];
    if (c->IsAlive() && c->entity_->activeInHierarchy_)
      Guard(*c, "OnAppQuit", [c] { c->OnAppQuit(); });
  }
  settings_->Flush();
}

// ---------------------------------------------------------------------------
// Destruction
// ---------------------------------------------------------------------------
void Runtime::Destroy(Object* object) {
  // A null pointer fails both casts and is ignored, as is an object that is neither entity nor
  // component.
  if (auto* e = dynamic_cast<Entity*>(object)) return Destroy(e);
  if (auto* c = dynamic_cast<Component*>(object)) return Destroy(c);
}

void Runtime::Destroy(Entity* entity) {
  // The flag makes repeated requests harmless: the object is queued once, so its OnDestroy is not
  // run again for the second request.
  if (!Alive(entity) || entity->destroyRequested_) return;
  entity->destroyRequested_ = true;
  pendingDestroy_.emplace_back(static_cast<Object*>(entity));
}

void Runtime::Destroy(Component* component) {
  if (!Alive(component) || component->destroyRequested_) return;
  // Refused because the entity relies on its transform throughout its life; the two go together in
  // DestroyNow(Entity&).
  if (dynamic_cast<Transform*>(component) != nullptr) {
    Log::Error("a transform cannot be destroyed on its own; destroy entity '" +
               component->GetEntity().GetPath() + "' instead");
    return;
  }
  component->destroyRequested_ = true;
  pendingDestroy_.emplace_back(static_cast<Object*>(component));
}

void Runtime::DestroyPending() {
  // OnDestroy may destroy more; those go in the same pass.
  for (int rounds = 0; !pendingDestroy_.empty() && rounds < 64; ++rounds) {
    // Swapping leaves pendingDestroy_ free to grow while the batch is walked. A chain in which
    // each OnDestroy queues another object is cut after 64 rounds, and the rest waits for the next
    // call.
    destroyBatch_.swap(pendingDestroy_);
    for (auto& ref : destroyBatch_) {
      Object* o = ref.Get();
      if (o == nullptr) continue;
      if (auto* e = dynamic_cast<Entity*>(o))
        DestroyNow(*e);
      else if (auto* c = dynamic_cast<Component*>(o))
        DestroyNow(*c);
    }
    destroyBatch_.clear();
  }
  if (!graveyard_.empty()) {
    // Must come before the graveyard is cleared, since it asks the dead components themselves
    // whether they are alive.
    CompactLists();
    graveyard_.clear();
  }
  // Erasing shifts indices and frees states, so this function must not be called from inside a
  // loop over tasks_.
  if (tasksDirty_) EraseFinishedTasks();
}

void Runtime::RunDestroyMoments(Entity& e) {
  // Children go before their parent, last sibling first: R with children A and B runs B, A, R.
  for (size_t i = e.children_.size(); i-- > 0;) {
    std::shared_ptr<Entity> child = e.children_[i];
    RunDestroyMoments(*child);
  }
  for (size_t i = 0; i < e.components_.size(); ++i) {
    std::shared_ptr<Component> c = e.components_[i];
    if (c.get() == e.transform_ || !c->IsAlive()) continue;
    if (c->running_) DisableComponent(*c);
    if (c->taskCount_ > 0) StopAllTasks(*c);
    if (c->created_) Guard(*c, "OnDestroy", [&c] { c->OnDestroy(); });
  }
}

void Runtime::DestroyNow(Entity& e) {
  // Runs while the subtree is still attached and alive, so an OnDestroy can still reach its
  // parents and siblings.
  RunDestroyMoments(e);
  // Holds the entity so that e stays valid after it leaves its parent; the graveyard takes over
  // this reference at the end.
  auto self = e.DetachSelf();
  // Tasks started by OnDestroy on this subtree end with it.
  std::vector<Entity*> stack{&e};
  while (!stack.empty()) {
    Entity* x = stack.back();
    stack.pop_back();
    x->activeInHierarchy_ = false;
    x->destroyRequested_ = true;
    for (auto& c : x->components_) {
      if (c->taskCount_ > 0) StopAllTasks(*c);
      c->running_ = false;
      c->MarkDead();
      graveyard_.push_back(c);
    }
    x->MarkDead();
    for (auto& child : x->children_) stack.push_back(child.get());
  }
  graveyard_.push_back(std::move(self));
}

void Runtime::DestroyNow(Component& c) {
  if (c.running_) DisableComponent(c);
  if (c.taskCount_ > 0) StopAllTasks(c);
  if (c.created_) Guard(c, "OnDestroy", [&c] { c.OnDestroy(); });
  // A second time, because OnDestroy may have started new tasks.
  if (c.taskCount_ > 0) StopAllTasks(c);
  c.running_ = false;
  c.MarkDead();
  auto& list = c.entity_->components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == &c) {
      // Saved before the erase, which could otherwise free the component while the phase lists
      // still point at it.
      graveyard_.push_back(*it);
      list.erase(it);
      Entity::NoteStructureChange();
      break;
    }
  }
}

void Runtime::CompactLists() {
  auto dead = [](Component* c) { return !c->IsAlive(); };
  std::erase_if(allList_, dead);
  std::erase_if(updateList_, dead);
  std::erase_if(lateList_, dead);
  std::erase_if(physicsList_, dead);
  std::erase_if(startQueue_, dead);
}

// ---------------------------------------------------------------------------
// Stepped tasks
// ---------------------------------------------------------------------------
TaskHandle Runtime::StartTask(Component& host, Routine routine, TaskHandle* handleOut) {
  // Emptied first, so a refused start leaves no stale handle with the caller.
  if (handleOut != nullptr) *handleOut = {};
  if (!routine) return {};
  if (!host.IsAlive() || host.entity_ == nullptr || !host.entity_->activeInHierarchy_) {
    Log::Error("cannot start a task on " + types_.NameOf(host) + " of '" +
               (host.entity_ ? host.entity_->GetPath() : std::string("?")) +
               "': its entity is not active");
    return {};
  }
  auto state = std::make_unique<TaskState>();
  TaskState& t = *state;
  t.id = nextTaskId_++;
  t.runtime = this;
  t.host = &host;
  // Ownership of the coroutine frame passes from the Routine to the task state; EndTask destroys
  // it.
  Routine::Handle h = routine.Release();
  h.promise().task = &t;
  t.top = h;
  // top is the outermost coroutine and decides when the task is done; leaf is the one resumed
  // next. They begin as the same.
  t.leaf = h;
  ++host.taskCount_;
  tasks_.push_back(std::move(state));
  TaskHandle handle{t.id};
  if (handleOut != nullptr) *handleOut = handle;
  // The first step runs right here, up to its first wait, so the task may already be finished when
  // the handle is returned.
  ResumeTask(t);
  return handle;
}

void Runtime::ResumeTask(TaskState& t) {
  // Reset before resuming, so that a wait set during the step is not overwritten.
  t.wait = WaitKind::None;
  t.operation.reset();
  t.running = true;
  t.leaf.resume();
  // Must be false before EndTask below, which otherwise would only mark the task as stopped.
  t.running = false;
  auto top = Routine::Handle::from_address(t.top.address());
  if (top.done()) {
    // An exception that escaped the coroutine is kept in its promise; it is rethrown here only to
    // read its message, and then the task ends.
    if (top.promise().error) {
      try {
        std::rethrow_exception(top.promise().error);
      } catch (const std::exception& e) {
        ReportFailure(t.host, "task step", e.what());
      } catch (...) {
        ReportFailure(t.host, "task step", "unknown exception");
      }
    }
    EndTask(t);
  } else if (t.stopped) {
    EndTask(t);
  }
}

void Runtime::EndTask(TaskState& t) {
  if (t.finished) return;
  // A coroutine frame cannot be destroyed while it is executing, so a task that stops itself is
  // only marked, and ResumeTask ends it once the step returns.
  if (t.running) {
    // It stops at its next wait; the rest of the current step still runs.
    t.stopped = true;
    return;
  }
  t.finished = true;
  t.wait = WaitKind::None;
  t.operation.reset();
  if (t.top) {
    // The handles are cleared before destroy(), which runs the destructors of the coroutine's
    // locals; those may call back into the runtime and must not find a dying frame.
    auto h = t.top;
    t.top = {};
    t.leaf = {};
    h.destroy();
  }
  if (t.host && t.host->taskCount_ > 0) --t.host->taskCount_;
  tasksDirty_ = true;
}

void Runtime::StopTask(Component& host, TaskHandle handle) {
  if (!handle) return;
  for (auto& t : tasks_) {
    if (t->id == handle.id) {
      // A handle that belongs to another host's task is ignored without a message.
      if (t->host == &host) EndTask(*t);
      return;
    }
  }
}

// When called from one of the host's own tasks, that task finishes its current step first and
// counts in taskCount_ until then.
void Runtime::StopAllTasks(Component& host) {
  if (host.taskCount_ == 0) return;
  const size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i)
    if (tasks_[i]->host == &host) EndTask(*tasks_[i]);
}

// Counts by flag because finished states linger in tasks_ until the end of the frame; a task
// marked stopped in mid-step still counts.
size_t Runtime::TaskCount() const {
  size_t n = 0;
  for (auto& t : tasks_)
    if (!t->finished) ++n;
  return n;
}

void Runtime::EraseFinishedTasks() {
  std::erase_if(tasks_, [](const std::unique_ptr<TaskState>& t) { return t->finished; });
  tasksDirty_ = false;
}

}  // namespace engine
