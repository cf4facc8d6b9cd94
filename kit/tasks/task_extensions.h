// TaskExtensions: stepped tasks the kit starts on a host component. A task
// variable (a TaskHandle field of the caller) holds the task last started through
// it, so at most one task runs per variable; delayed calls, a call that waits for a
// condition with a time-out, and delayed activation of an entity.
//
// Every task runs only while its host's entity is active and ends for good when
// that entity is deactivated or the host is destroyed: a pending delayed call or
// switch is then lost, and the variable keeps the dead task's handle until the next
// SafeStartTask or SafeStopTask.
#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/routine.h"

namespace kit {

class TaskExtensions {
 public:
  // Stops the task `routineVariable` holds (on `host`), then starts `routineFunction`
  // on `host`; the variable holds the new task before its first step runs.
  static void SafeStartTask(engine::Component& host, engine::TaskHandle& routineVariable,
                            engine::Routine routineFunction);
  // Stops the task `routine` holds, if any, and empties the variable in every case.
  static void SafeStopTask(engine::Component& host, engine::TaskHandle& routine);

  // Calls `executionFunction` after `delayTime` seconds (real ones with
  // `useRealTime`); not cancellable but by the host's end. Never during the call.
  static void DelayExecute(engine::Component& host, float delayTime,
                           std::function<void()> executionFunction, bool useRealTime = false);
  // A delayed call through a task variable: calling again before the delay ends
  // drops the pending call and starts the delay anew.
  static void SafeDelayExecute(engine::Component& host, engine::TaskHandle& routineVariable,
                               float delayTime, std::function<void()> action,
                               bool useRealTime = false);
  // The delayed call as an unstarted task.
  static engine::Routine DelayExecuteRoutine(float delayTime,
                                             std::function<void()> executionFunction,
                                             bool useRealTime = false);

  // Calls `executionFunction` once `checkConditionFunction` holds, polling once a
  // frame; after more than `timeOutTime` seconds of real time (0: never) it calls
  // `timeOutFunction` (may be empty) instead. The first two are required.
  static void SafeExecute(engine::Component& host, std::function<void()> executionFunction,
                          std::function<bool()> checkConditionFunction,
                          std::function<void()> timeOutFunction = {}, float timeOutTime = 0);

  // Sets the entity's active flag to `value`: at once when `delayTime` is exactly 0,
  // otherwise from a task on `host` after `delayTime` seconds (real with `useRealTime`).
  static void HandleActive(engine::Component& host, engine::Entity& entity, bool value,
                           float delayTime = 0, bool useRealTime = false);
  // The wait-then-set task, unstarted; `host` is not used. An entity destroyed during
  // the wait is left alone.
  static engine::Routine HandleActiveRoutine(engine::Component& host, engine::Entity& entity,
                                             bool value, float delayTime, bool useRealTime = false);
};

}  // namespace kit
