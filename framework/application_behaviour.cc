#include "framework/application_behaviour.h"

#include <exception>
#include <string>

#include "platform/core/log.h"

namespace sniper {

namespace {

// The parameters are taken by value because the routine outlives the call that started it;
// references could dangle after the suspension.
engine::Routine WaitThenCallRoutine(std::shared_ptr<engine::AsyncOperation> wait,
                                    engine::Callback func, engine::Value wParam,
                                    engine::Value lParam) {
  // The requester may be destroyed before the wait ends (the loader is); the call
  // must still reach it.
  std::shared_ptr<engine::Object> keep = func.Lock();
  co_await wait;
  if (!func) co_return;
  // A std::exception from the callback is logged here and does not leave the routine.
  try {
    func(wParam, lParam);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("WaitThenCall: the callback failed: ") + e.what());
  }
}

}  // namespace

bool ApplicationBehaviourBase::IsStartup() {
  return static_cast<bool>(This);
}

void ApplicationBehaviourBase::OnCreate() {
  // The cast gives null for an object that is not an ApplicationBehaviour, and IsStartup then
  // answers false.
  This = dynamic_cast<ApplicationBehaviour*>(this);
  FindServices();
}

void ApplicationBehaviourBase::funcStartup(const engine::Value&, const engine::Value&) {}

void ApplicationBehaviourBase::WaitThenCall(std::shared_ptr<engine::AsyncOperation> wait,
                                            engine::Callback func, engine::Value wParam,
                                            engine::Value lParam) {
  if (!wait) return;
  StartTask(
      WaitThenCallRoutine(std::move(wait), std::move(func), std::move(wParam), std::move(lParam)));
}

}  // namespace sniper
