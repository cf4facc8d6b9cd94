/*
 * Drives the loop of title, play and result by switching screens and passing the start of play on
 * to the world. StartRoutine binds the screens' actions once and then calls Init; the win and fail
 * buttons return through BackToTitle, which runs Init again. Progress is carried between rounds by
 * the stored level number, which WinGame raises and Init reads back.
 */
#include "template/main_scene.h"

#include <climits>

#include "template/prefs_manager.h"

namespace tmpl {

void MainScene::Fields(engine::FieldVisitor& visit) {
  visit("ui", ui);
  visit("world", world);
  visit("victoryEffect", victoryEffect);
  visit("levelNum", levelNum);
}

void MainScene::OnStart() {
  StartTask(StartRoutine());
}

engine::Routine MainScene::StartRoutine() {
  co_await engine::NextFrame{};
  Legacy::MainUI* mainUI = ui.Get();
  // Without a ui reference the routine ends before Init, so it builds no level either.
  if (mainUI == nullptr) co_return;
  // The screens may outlive this component: their actions hold it by reference.
  engine::Ref<MainScene> self(this);
  if (TitleScreen* title = mainUI->TitleScreen())
    kit::AddAction(title->StartAction, [self] {
      if (MainScene* main = self.Get()) main->StartGame();
    });
  auto back = [self] {
    if (MainScene* main = self.Get()) main->BackToTitle();
  };
  if (WinScreen* win = mainUI->WinScreen()) kit::AddAction(win->NextButtonAction, back);
  if (FailScreen* fail = mainUI->FailScreen()) kit::AddAction(fail->NextButtonAction, back);
  Init();
}

void MainScene::Init() {
  playing_ = false;
  // World::Init reads the same stored number for itself, so the number shown and the level built
  // agree.
  levelNum = PrefsManager::LevelNum();
  if (World* w = world.Get()) w->Init();
  Legacy::MainUI* mainUI = ui.Get();
  if (mainUI != nullptr) mainUI->Init();
  // Switches off what an earlier WinGame switched on.
  if (engine::Entity* effect = victoryEffect.Get()) effect->SetActive(false);
  if (mainUI != nullptr && mainUI->TitleScreen() != nullptr) mainUI->TitleScreen()->Show();
}

void MainScene::StartGame() {
  if (Legacy::MainUI* mainUI = ui.Get()) {
    if (mainUI->TitleScreen() != nullptr) mainUI->TitleScreen()->Hide();
    if (mainUI->PlayScreen() != nullptr) mainUI->PlayScreen()->Show();
  }
  playing_ = true;
  if (World* w = world.Get()) w->Play();
}

void MainScene::WinGame() {
  playing_ = false;
  if (Legacy::MainUI* mainUI = ui.Get()) {
    if (mainUI->PlayScreen() != nullptr) mainUI->PlayScreen()->Hide();
    if (mainUI->WinScreen() != nullptr) mainUI->WinScreen()->Show();
  }
  if (engine::Entity* effect = victoryEffect.Get()) effect->SetActive(true);
  // The stored number stays at its largest rather than wrapping to a negative level.
  if (levelNum < INT_MAX) ++levelNum;
  // Saved at once, while the won level still stands: after winning level 3 the store holds 4, and
  // the stage changes at the next World::Init.
  PrefsManager::LevelNum(levelNum);
}

void MainScene::LoseGame() {
  playing_ = false;
  if (Legacy::MainUI* mainUI = ui.Get()) {
    if (mainUI->PlayScreen() != nullptr) mainUI->PlayScreen()->Hide();
    if (mainUI->FailScreen() != nullptr) mainUI->FailScreen()->Show();
  }
}

void MainScene::BackToTitle() {
  Init();
  if (Legacy::MainUI* mainUI = ui.Get())
    if (mainUI->TitleScreen() != nullptr) mainUI->TitleScreen()->Show();
}

}  // namespace tmpl
