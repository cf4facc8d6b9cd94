// BaseScreen: one full-screen page of an interface, with a four-step contract —
// prepare once, show, hide, and answer the back key. Actions are plain
// callables; AddAction chains one after those already there.
#pragma once

#include <functional>

#include "platform/core/component.h"

namespace kit {

using Action = std::function<void()>;

// `action` then becomes: what it did before, then `added`.
void AddAction(Action& action, Action added);

class BaseScreen : public engine::Component {
 public:
  // Called at the end of the default Show and Hide; may be empty.
  Action ShowAction;
  Action HideAction;

  // The screen's own one-time preparation.
  virtual void Init() = 0;
  // Activates the screen's entity, then calls ShowAction.
  virtual void Show();
  // Deactivates the screen's entity, then calls HideAction.
  virtual void Hide();
  // What the screen does when the back key reaches it.
  virtual void OnClickBackButton() = 0;
};

}  // namespace kit
