// The application root: one per process, created from the resource template
// "Application". It finds the five framework services on its entity or below
// and hosts the waits that call back after scene operations.
#pragma once

#include <memory>

#include "platform/core/callback.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/value.h"

namespace sniper {

class ApplicationBehaviour;
class GameService;
class CMessageQueue;
class CSound;
class CPhase;
class CTime;

class ApplicationBehaviourBase : public engine::Component {
 public:
  static inline engine::Ref<ApplicationBehaviour> This;
  // True when `This` refers to a live root; every framework facade checks it.
  static bool IsStartup();

  void OnCreate() override;
  void OnStart() override {}
  // A hook for subclasses; nothing in the framework calls it.
  virtual void funcStartup(const engine::Value& wParam, const engine::Value& lParam);

  // An empty `wait` drops the call altogether. Otherwise a task hosted here
  // waits once for `wait` and then calls `func(wParam, lParam)` if `func` is set.
  void WaitThenCall(std::shared_ptr<engine::AsyncOperation> wait, engine::Callback func,
                    engine::Value wParam = {}, engine::Value lParam = {});

  // First of each class on the root's entity or its descendants; empty when absent.
  engine::Ref<GameService> Game;
  engine::Ref<CMessageQueue> MessageQueue;
  engine::Ref<CSound> Sound;
  engine::Ref<CPhase> Phase;
  engine::Ref<CTime> Time;

 protected:
  ApplicationBehaviourBase() = default;

 private:
  void FindServices();
};

class ApplicationBehaviour : public ApplicationBehaviourBase {};

}  // namespace sniper
