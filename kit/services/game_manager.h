// GameManager: the kit's root. It survives scene changes with the common UI
// below it, turns the back key (Escape, which Android reports for its back
// button) into the common back-key handling, ends the logo phase, offers a
// global pause, runs stepped tasks for static code and answers the platform's
// quit request.
#pragma once

#include <functional>

#include "kit/ui/base_screen.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace kit {

class CommonUI;

class GameManager : public engine::Component {
 public:
  static GameManager* Instance() { return instance.Get(); }

  // True sets the game's time scale to 0, false back to 1; waits in real time go on.
  static bool Pause() { return pause; }
  static void Pause(bool value);
  // False from registration on; nothing in the kit sets it.
  static bool PlayedTodayGame() { return playedTodayGame; }
  // Called when the logo screen ends, after the sound volumes are restored.
  static inline Action EndLogoScreenAction;
  // The game's share of the back key: called when neither the logo nor a common
  // dialog took it; true when the game took it (its own screens, a view where
  // quitting makes no sense). Unset, or false: the kit's default, the quit dialog.
  static inline std::function<bool()> BackButtonAction;

  // Runs `task` on the registered manager, so it outlives scene changes. Without
  // one the task is not started (one log line) and the handle is empty.
  static engine::TaskHandle StartStaticTask(engine::Routine task);
  // Asks the platform to quit: the quit handlers are asked, the stored settings
  // written, and the frame loop stops at the end of the frame.
  static void QuitApplication();

  // The common UI found below this entity at registration.
  engine::Ref<CommonUI> commonUI;

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  static void EndLogoScreen();
  static void OnClickBackButton();
  void RunOnStart();
  static bool WantsToQuit();

  static inline engine::Ref<GameManager> instance;
  static inline bool pause = false;
  static inline bool playedTodayGame = false;
  bool registered_ = false;
  int quitHandler_ = 0;
};

}  // namespace kit
