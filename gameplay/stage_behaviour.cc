/*
 * Runs the start of a stage and the hand-over from one target to the next, both working on the
 * shared list HumanBehaviour::Humans. Begin prunes that list, sorts it by round index and passes
 * the count to the score; NextRound later takes targets off its front, so the sorted order is the
 * order of play. The scene load's callback (through BeginIn) and OnStart both lead to Begin, and
 * begun_ lets only the first of them through.
 */
#include "gameplay/stage_behaviour.h"

#include <string>
#include <utility>

#include "camera/game_camera.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/player_controller.h"
#include "gameplay/stage_score.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_handle.h"
#include "platform/physics/collider.h"
#include "platform/render/night_vision.h"
#include "platform/sdk/analytics.h"

namespace sniper {

void StageBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("m_boundary", m_boundary);
  visit("nRoundCount", nRoundCount);
}

void StageBehaviour::OnCreate() {
  FrameworkBehaviour::OnCreate();
  This = this;
}

void StageBehaviour::OnDestroy() {
  // The next stage's component may already have put itself in This before the old one is
  // destroyed; clearing without the check would drop the new stage.
  if (This.Get() == this) This.Reset();
}

void StageBehaviour::OnStart() {
  Begin();
}

void StageBehaviour::BeginIn(const engine::Scene& scene) {
  StageBehaviour* stage = This.Get();
  // This can belong to a different scene than the one that has just loaded; its stage must not be
  // started on that scene's behalf.
  if (stage != nullptr && stage->GetEntity().GetScene() == scene) stage->Begin();
}

void StageBehaviour::Leave() {
  InterfaceEventListener::Hint(false);
  InterfaceEventListener::Alert(false);
  InterfaceEventListener::Main(false);
  InterfaceEventListener::TargetInfo(false);
}

// The stage start, in the order the interface and the analytics expect.
void StageBehaviour::Begin() {
  if (begun_) return;
  begun_ = true;
  PlayerController::Reset();
  InterfaceEventListener::SetEnemies(static_cast<int>(HumanBehaviour::Humans.size()));
  if (GameBehaviour::IsTutorial())
    InterfaceEventListener::SetStageTitle("TUTORIAL");
  else
    InterfaceEventListener::SetStageIndex(GameBehaviour::stageIndex + 1);
  if (auto* player = GetEntity().GetComponentInChildren<PlayerBehaviour>()) {
    InterfaceEventListener::SetBulletSlots(player->GetBullets());
    InterfaceEventListener::SetBullets(player->GetBullets());
  }
  InactiveCharacterDestroy();
  // Counted only after the pruning, so the targets just removed are not asked for in the score.
  // This overwrites whatever value the field was loaded with.
  nRoundCount = static_cast<int>(HumanBehaviour::Humans.size());
  RoundIndexSort();
  StageScore::Begin(nRoundCount);
  // A miss's hint and alert, and the play view a win hid, are the last stage's.
  InterfaceEventListener::Hint(false);
  InterfaceEventListener::Alert(false);
  InterfaceEventListener::PlayView(true);
  InterfaceEventListener::Main(!GameBehaviour::IsTutorial());
  InterfaceEventListener::Status(true);
  if (GameBehaviour::stageIndex >= 1) InterfaceEventListener::TapToPlay(false);
  if (engine::NightVisionEffect* effect = GameCamera::NightVision()) effect->SetEnabled(false);
  PlayerController::PlayActive();
  // The figure from the start: the panel otherwise shows the last stage's until the first touch.
  InterfaceEventListener::TargetInfo();
  InterfaceEventListener::TargetInfo(!GameBehaviour::IsTutorial());
  engine::Runtime::Current().Service<engine::Analytics>().SendProgression(
      engine::ProgressionStatus::Start, "Stage " + std::to_string(GameBehaviour::GetStageNumber()));
}

// Targets whose entity is off when the stage starts take no part in it.
void StageBehaviour::InactiveCharacterDestroy() {
  auto& humans = HumanBehaviour::Humans;
  // The index moves on only past a target that stays. An erase shifts the next entry into slot i,
  // so stepping there as well would skip it: with on, off, off, both removals happen at i = 1.
  for (size_t i = 0; i < humans.size();) {
    HumanBehaviour* h = humans[i].Get();
    if (h != nullptr && h->IsActive()) {
      ++i;
      continue;
    }
    if (h != nullptr) {
      engine::Log::Info("stage start: removing the inactive target '" + h->GetEntity().GetPath() +
                        "'");
      GetRuntime().Destroy(&h->GetEntity());
    }
    humans.erase(humans.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Exchange sort by round index; inactive targets move behind active ones.
void StageBehaviour::RoundIndexSort() {
  auto& humans = HumanBehaviour::Humans;
  const size_t n = humans.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      HumanBehaviour* a = humans[i].Get();
      HumanBehaviour* b = humans[j].Get();
      if (a == nullptr || b == nullptr) continue;
      if (b->GetRoundIndex() < a->GetRoundIndex() || (!a->IsActive() && b->IsActive()))
        std::swap(humans[i], humans[j]);
    }
  }
}

int StageBehaviour::GetRoundCount() {
  return This ? This->nRoundCount : 0;
}

engine::Collider* StageBehaviour::Boundary() {
  return This ? This->m_boundary.Get() : nullptr;
}

void StageBehaviour::NextRound() {
  if (HumanBehaviour* current = HumanBehaviour::Current()) current->Switch();
  auto& humans = HumanBehaviour::Humans;
  if (humans.empty()) return;
  // The pointer is read before the erase, which takes the entry out of the list. From here on the
  // target is reachable through HumanBehaviour's current target, no longer through Humans.
  HumanBehaviour* next = humans.front().Get();
  humans.erase(humans.begin());
  if (next == nullptr) return;
  next->GetEntity().SetActive(true);
  HumanBehaviour::SetCurrent(next);
  next->Startup();
}

}  // namespace sniper
