// Stepped tasks: C++20 coroutines hosted by a component. A task's first step
// runs inside the start call; every wait hands control back to the frame loop,
// which resumes the task at the matching point of a later frame.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include "platform/core/coroutine.h"

namespace engine {

class Component;
class Runtime;
struct TaskState;

// Something that finishes later (a scene load or unload, a web request).
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool IsDone() const { return done_; }
  float Progress() const { return done_ ? 1.0f : progress_; }
  // Called once when the operation completes (at once when it already has).
  void OnCompleted(std::function<void(AsyncOperation&)> fn);
  // For the owner of the work.
  void SetProgress(float p) { progress_ = p; }
  void Complete();

 private:
  bool done_ = false;
  float progress_ = 0;
  std::vector<std::function<void(AsyncOperation&)>> completed_;
};

enum class WaitKind : uint8_t {
  None,
  GameSeconds,
  RealSeconds,
  NextFrame,
  EndOfFrame,
  NextPhysicsStep,
  Operation,
};

// The bookkeeping of one running task, owned by the runtime's scheduler.
struct TaskState {
  uint64_t id = 0;
  Runtime* runtime = nullptr;
  Component* host = nullptr;
  std::coroutine_handle<> top;
  std::coroutine_handle<> leaf;
  WaitKind wait = WaitKind::None;
  double until = 0;
  uint64_t notBefore = 0;  // frame, or physics step for NextPhysicsStep
  std::shared_ptr<AsyncOperation> operation;
  bool running = false;
  bool stopped = false;
  bool finished = false;

  void SetWait(WaitKind kind, std::coroutine_handle<> h);
};

class Routine {
 public:
  struct promise_type {
    TaskState* task = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        if (p.continuation) {
          if (p.task) p.task->leaf = p.continuation;
          return p.continuation;
        }
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  explicit operator bool() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }
  // Gives up ownership of the coroutine frame (to the scheduler).
  Handle Release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it as a sub-task: its first step runs at once and the
  // awaiting routine goes on when it has finished.
  struct Awaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      auto& cp = child.promise();
      cp.task = parent.promise().task;
      cp.continuation = parent;
      if (cp.task) cp.task->leaf = child;
      return child;
    }
    void await_resume() {
      if (child && child.promise().error) std::rethrow_exception(child.promise().error);
    }
  };
  Awaiter operator co_await() const& noexcept { return {handle_}; }
  Awaiter operator co_await() const&& noexcept { return {handle_}; }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Identifies a started task on its host. Empty when the start was refused.
struct TaskHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TaskHandle&) const = default;
};

namespace detail {
template <WaitKind K>
struct SimpleWaitAwaiter {
  double amount = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
  void await_resume() const noexcept {}
};
}  // namespace detail

// Wait objects only describe a wait: one object can be shared by any number of
// tasks, and each waits the full time from the moment it starts waiting.
struct WaitSeconds {
  float seconds = 0;  // game time: stands still while the time scale is 0
  auto operator co_await() const noexcept {
    return detail::SimpleWaitAwaiter<WaitKind::GameSeconds>{seconds};
  }
};
struct WaitRealSeconds {
  float seconds = 0;
  auto operator co_await() const noexcept {
    return detail::SimpleWaitAwaiter<WaitKind::RealSeconds>{seconds};
  }
};
struct NextFrame {
  auto operator co_await() const noexcept {
    return detail::SimpleWaitAwaiter<WaitKind::NextFrame>{};
  }
};
// Resumes after this frame has been rendered (or the next frame's, when awaited
// during the end-of-frame pass itself).
struct EndOfFrame {
  auto operator co_await() const noexcept {
    return detail::SimpleWaitAwaiter<WaitKind::EndOfFrame>{};
  }
};
struct NextPhysicsStep {
  auto operator co_await() const noexcept {
    return detail::SimpleWaitAwaiter<WaitKind::NextPhysicsStep>{};
  }
};

struct OperationAwaiter {
  std::shared_ptr<AsyncOperation> operation;
  bool await_ready() const noexcept { return !operation; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
  void await_resume() const noexcept {}
};
inline OperationAwaiter operator co_await(std::shared_ptr<AsyncOperation> op) noexcept {
  return {std::move(op)};
}
template <class T>
requires std::is_base_of_v<AsyncOperation, T> OperationAwaiter
operator co_await(std::shared_ptr<T> op) noexcept {
  return {std::static_pointer_cast<AsyncOperation>(std::move(op))};
}

}  // namespace engine
