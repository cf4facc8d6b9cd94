/*
 * Builds coroutines and starts them on a host component, with or without a handle through which a
 * later call can replace or stop them. Delayed calls and delayed activation share one shape: wait
 * through TimeExtensions for game or real seconds, then act. SafeExecute instead polls a condition
 * each frame until it holds or the time runs out. The coroutines take their parameters by value,
 * so these outlive the call that started them.
 */
#include "kit/tasks/task_extensions.h"

#include <utility>

#include "kit/tasks/time_extensions.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace kit {

namespace {

engine::Routine SetActiveRoutine(engine::Ref<engine::Entity> entity, bool value, float delayTime,
                                 bool useRealTime) {
  if (useRealTime)
    co_await TimeExtensions::WaitRealSeconds(delayTime);
  else
    co_await TimeExtensions::WaitScaledSeconds(delayTime);
  // The reference is resolved only after the wait, because the entity may have been destroyed
  // meanwhile.
  if (engine::Entity* e = entity.Get()) e->SetActive(value);
}

engine::Routine SafeExecuteRoutine(engine::Runtime* runtime,
                                   std::function<void()> executionFunction,
                                   std::function<bool()> checkConditionFunction,
                                   std::function<void()> timeOutFunction, float timeOutTime) {
  float curTime = 0;
  // Checked once up front, so a condition that already holds runs the function in the first step,
  // without waiting a frame.
  bool checkCondition = checkConditionFunction();
  for (;;) {
    if (checkCondition) {
      executionFunction();
      co_return;
    }
    // With a limit of 0 curTime stays 0 and 0 <= 0 keeps the loop going for good. A negative or
    // NaN limit ends it here on the first pass if the condition was false.
    if (!(curTime <= timeOutTime)) break;
    // The result is acted on after the yield, one frame later, and ahead of the time-out test, so
    // a success found in the last frame still wins.
    checkCondition = checkConditionFunction();
    co_await engine::NextFrame{};
    // Unscaled time keeps the time-out running while the game is paused. With a limit of 1 and
    // frames of 0.4 the sum goes 0.4, 0.8, 1.2 and the wait ends after the third frame.
    if (timeOutTime != 0) curTime += runtime->GetTime().unscaledDeltaTime;
  }
  if (timeOutFunction) timeOutFunction();
}

}  // namespace

void TaskExtensions::SafeStartTask(engine::Component& host, engine::TaskHandle& routineVariable,
                                   engine::Routine routineFunction) {
  // Stopping comes first because starting overwrites the handle, and the old task could then no
  // longer be stopped through it.
  if (routineVariable) host.StopTask(routineVariable);
  host.StartTask(std::move(routineFunction), routineVariable);
}

void TaskExtensions::SafeStopTask(engine::Component& host, engine::TaskHandle& routine) {
  if (routine) host.StopTask(routine);
  routine = {};
}

void TaskExtensions::DelayExecute(engine::Component& host, float delayTime,
                                  std::function<void()> executionFunction, bool useRealTime) {
  host.StartTask(DelayExecuteRoutine(delayTime, std::move(executionFunction), useRealTime));
}

void TaskExtensions::SafeDelayExecute(engine::Component& host, engine::TaskHandle& routineVariable,
                                      float delayTime, std::function<void()> action,
                                      bool useRealTime) {
  SafeStartTask(host, routineVariable,
                DelayExecuteRoutine(delayTime, std::move(action), useRealTime));
}

engine::Routine TaskExtensions::DelayExecuteRoutine(float delayTime,
                                                    std::function<void()> executionFunction,
                                                    bool useRealTime) {
  if (useRealTime)
    co_await TimeExtensions::WaitRealSeconds(delayTime);
  else
    co_await TimeExtensions::WaitScaledSeconds(delayTime);
  if (executionFunction) executionFunction();
}

void TaskExtensions::SafeExecute(engine::Component& host, std::function<void()> executionFunction,
                                 std::function<bool()> checkConditionFunction,
                                 std::function<void()> timeOutFunction, float timeOutTime) {
  // Rejected before starting, since calling an empty std::function inside the task would throw.
  // The time-out function is optional and tested where it is called.
  if (!executionFunction || !checkConditionFunction) {
    engine::Log::Error(
        "TaskExtensions.SafeExecute: needs both an execution and a condition function");
    return;
  }
  host.StartTask(SafeExecuteRoutine(&host.GetRuntime(), std::move(executionFunction),
                                    std::move(checkConditionFunction), std::move(timeOutFunction),
                                    timeOutTime));
}

void TaskExtensions::HandleActive(engine::Component& host, engine::Entity& entity, bool value,
                                  float delayTime, bool useRealTime) {
  // Only zero skips the task; a negative delay still goes through it.
  if (delayTime == 0) {
    entity.SetActive(value);
    return;
  }
  host.StartTask(HandleActiveRoutine(host, entity, value, delayTime, useRealTime));
}

engine::Routine TaskExtensions::HandleActiveRoutine(engine::Component& /*host*/,
                                                    engine::Entity& entity, bool value,
                                                    float delayTime, bool useRealTime) {
  // Not a coroutine itself: it wraps the entity at once, so no plain reference is kept across the
  // wait.
  return SetActiveRoutine(engine::Ref<engine::Entity>(&entity), value, delayTime, useRealTime);
}

}  // namespace kit
