#include "gameplay/tutorial_guide.h"

#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "input/user_interface.h"
#include "platform/core/fields.h"

namespace sniper {

namespace {
void Show(engine::Entity* entity, bool show) {
  // Compares with the entity's own flag first, so SetActive is called on a change and not on each
  // update.
  if (entity != nullptr && entity->IsActiveSelf() != show) entity->SetActive(show);
}
}  // namespace

void TutorialGuide::Fields(engine::FieldVisitor& visit) {
  visit("m_ready", m_ready);
  visit("m_aiming", m_aiming);
}

TutorialGuide::Step TutorialGuide::Current() {
  InterfaceEventListener* ui = InterfaceEventListener::This.Get();
  if (ui == nullptr || !GameBehaviour::IsTutorial()) return Step::None;
  if (InterfaceEventListener::IsSuccess() || InterfaceEventListener::IsFailed()) return Step::None;
  if (!HumanBehaviour::IsLifes()) return Step::None;
  engine::Entity* scope = ui->m_scope.Get();
  // Tested before UserInterface::active, so the aiming hint shows whether or not that flag is set.
  if (scope != nullptr && scope->IsActiveInHierarchy()) return Step::Aiming;
  // From the shot until the ready pose lets the buttons work again.
  if (!UserInterface::active) return Step::None;
  return Step::Ready;
}

void TutorialGuide::OnUpdate() {
  const Step step = Current();
  // One instruction at a time: the guide's, not the prompt's beside it.
  if (step != Step::None) InterfaceEventListener::TapToPlay(false);
  Show(m_ready.Get(), step == Step::Ready);
  Show(m_aiming.Get(), step == Step::Aiming);
}

}  // namespace sniper
