/*
 * Records what a suspended task is waiting for. Each await_suspend here writes the wait kind, the
 * handle to resume and the earliest frame or physics step into the TaskState, and the passes of
 * Runtime read them later to decide when to resume. Completion callbacks of asynchronous
 * operations are also kept and fired here.
 */
#include "platform/core/routine.h"

#include "platform/core/runtime.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
  if (done_) {
    fn(*this);
    return;
  }
  completed_.push_back(std::move(fn));
}

void AsyncOperation::Complete() {
  if (done_) return;
  done_ = true;
  progress_ = 1;
  // done_ is already set, so a callback added from within one of these runs at once instead of
  // joining the list.
  auto callbacks = std::move(completed_);
  completed_.clear();
  for (auto& fn : callbacks) fn(*this);
}

void TaskState::SetWait(WaitKind kind, std::coroutine_handle<> h) {
  wait = kind;
  leaf = h;
  notBefore = runtime->GetTime().frameCount + 1;
}

namespace detail {

template <WaitKind K>
void SimpleWaitAwaiter<K>::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
  TaskState* t = h.promise().task;
  if (t == nullptr) return;
  t->SetWait(K, h);
  const Time& time = t->runtime->GetTime();
  if constexpr (K == WaitKind::GameSeconds) {
    t->until = time.time + amount;
  } else if constexpr (K == WaitKind::RealSeconds) {
    t->until = time.realtimeSinceStartup + amount;
  } else if constexpr (K == WaitKind::EndOfFrame) {
    // Awaited during frame 12's update this gives 12, so the task resumes after that frame's
    // render; inside the end-of-frame pass it gives 13.
    t->notBefore = t->runtime->InEndOfFramePass() ? time.frameCount + 1 : time.frameCount;
  } else if constexpr (K == WaitKind::NextPhysicsStep) {
    t->notBefore = time.physicsStepCount + 1;
  }
}

template struct SimpleWaitAwaiter<WaitKind::GameSeconds>;
template struct SimpleWaitAwaiter<WaitKind::RealSeconds>;
template struct SimpleWaitAwaiter<WaitKind::NextFrame>;
template struct SimpleWaitAwaiter<WaitKind::EndOfFrame>;
template struct SimpleWaitAwaiter<WaitKind::NextPhysicsStep>;

}  // namespace detail

void OperationAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
  TaskState* t = h.promise().task;
  if (t == nullptr) return;
  t->SetWait(WaitKind::Operation, h);
  t->operation = operation;
}

}  // namespace engine
