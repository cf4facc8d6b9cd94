/*
 * Registers one manager and sends the back key, pausing, quitting and static tasks through it.
 * OnCreate claims the static instance, keeps the hierarchy across scene loads and looks for the
 * common UI; from then on OnUpdate polls the back key, and OnDestroy gives back the quit handler
 * and the instance. Pausing and quitting fall back to the current runtime when no manager is
 * registered, while a static task needs one.
 */
#include "kit/services/game_manager.h"

#include "kit/services/sound_manager.h"
#include "kit/ui/caution_screen.h"
#include "kit/ui/common_ui.h"
#include "kit/ui/logo_screen.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/device/device_info.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"

namespace kit {

void GameManager::Pause(bool value) {
  pause = value;
  engine::Runtime* rt = engine::Runtime::CurrentOrNull();
  // The manager's own runtime wins over the current one; with neither, only the flag changes.
  if (GameManager* self = Instance()) rt = &self->GetRuntime();
  if (rt != nullptr) rt->GetTime().timeScale = value ? 0.0f : 1.0f;
}

engine::TaskHandle GameManager::StartStaticTask(engine::Routine task) {
  GameManager* self = Instance();
  if (self == nullptr) {
    engine::Log::Warning("GameManager: no manager is registered; the static task is not started");
    return {};
  }
  return self->StartTask(std::move(task));
}

void GameManager::QuitApplication() {
  engine::Runtime* rt = engine::Runtime::CurrentOrNull();
  if (GameManager* self = Instance()) rt = &self->GetRuntime();
  if (rt == nullptr) return;
  if (!rt->Service<engine::Device>().RequestQuitFromPlatform())
    engine::Log::Info("GameManager: the quit request was refused");
}

void GameManager::OnCreate() {
  // A second manager only switches its entity off. Its registered_ stays false, so OnUpdate and
  // OnDestroy leave the first one's quit handler and instance alone.
  if (GameManager* live = Instance(); live != nullptr && live != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance = this;
  registered_ = true;
  engine::Runtime& rt = GetRuntime();
  // The topmost ancestor is marked, so the whole hierarchy around the manager survives with it.
  engine::Entity* root = &GetEntity();
  while (root->GetParent() != nullptr) root = root->GetParent();
  rt.Scenes().DontDestroyOnLoad(root);
  rt.Service<engine::Device>().SetRunInBackground(false);
  playedTodayGame = false;
  pause = false;
  RunOnStart();
  commonUI = nullptr;
  for (auto& child : GetEntity().Children()) {
    if (CommonUI* found = child->GetComponentInChildren<CommonUI>(true)) {
      commonUI = found;
      break;
    }
  }
  if (CommonUI* ui = commonUI.Get()) {
    if (LogoScreen* logo = ui->logoScreen.Get())
      AddAction(logo->DeactivateAction, &GameManager::EndLogoScreen);
  } else {
    engine::Log::Warning("GameManager: no CommonUI below \"" + GetEntity().GetName() +
                         "\"; the back key goes straight to the back action");
  }
}

void GameManager::RunOnStart() {
  quitHandler_ = GetRuntime().Service<engine::Device>().AddQuitHandler(&GameManager::WantsToQuit);
}

bool GameManager::WantsToQuit() {
  return true;
}

void GameManager::OnUpdate() {
  if (!registered_) return;
  if (GetRuntime().Service<engine::Input>().GetKeyDown(engine::KeyCode::Escape))
    OnClickBackButton();
}

void GameManager::OnDestroy() {
  if (!registered_) return;
  if (quitHandler_ != 0) GetRuntime().Service<engine::Device>().RemoveQuitHandler(quitHandler_);
  quitHandler_ = 0;
  if (instance.Raw() == this) instance.Reset();
}

void GameManager::EndLogoScreen() {
  SoundManager::RestoreSoundState();
  // Calls a local copy, so a handler that reassigns EndLogoScreenAction does not replace the
  // function it is running in.
  if (Action action = EndLogoScreenAction) action();
}

// The first taker ends the key press: the common UI, the logo, an open quit dialog (where back
// means No), the game's BackButtonAction, and last the quit dialog is opened. Without a common UI
// that last step is skipped.
void GameManager::OnClickBackButton() {
  GameManager* self = Instance();
  CommonUI* ui = self != nullptr ? self->commonUI.Get() : nullptr;
  if (ui != nullptr && ui->OnClickBackButton()) return;
  // The logo covers everything: a dialog opened now would open out of sight.
  if (LogoScreen::Active()) return;
  if (ui != nullptr && ui->exitScreen.Get() != nullptr &&
      ui->exitScreen->GetEntity().IsActiveInHierarchy()) {
    ui->exitScreen->OnClickNoButton();
    return;
  }
  if (std::function<bool()> action = BackButtonAction; action && action()) return;
  if (ui == nullptr) return;
  engine::Log::Info("GameManager: the back key opens the quit dialog");
  CommonUI::ShowExitScreen();
}

}  // namespace kit
