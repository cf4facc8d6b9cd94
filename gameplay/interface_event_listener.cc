/*
 * Turns static calls from the game into changes of the interface: each call fetches the registered
 * listener, then shows or hides entities or writes texts, bar fills and pictures. Target and stage
 * figures are not stored here but worked out at the time of the call, so a caller has to call
 * again after a target falls. Winning is a timed sequence: Success(true) remembers the stage and
 * round it was shown for and queues the later steps on the message queue, which come back through
 * the func methods or go to the game. CancelSuccess takes back both the memory and the queued
 * steps.
 */
#include "gameplay/interface_event_listener.h"

#include <algorithm>
#include <cmath>

#include "camera/camera_behaviour.h"
#include "framework/application_behaviour.h"
#include "framework/effect.h"
#include "framework/library.h"
#include "framework/message_queue.h"
#include "gameplay/c_game.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/kit_dialogs.h"
#include "gameplay/obj_chubby.h"
#include "gameplay/obj_default_scale.h"
#include "gameplay/player_controller.h"
#include "gameplay/preview_behaviour.h"
#include "gameplay/preview_camera.h"
#include "gameplay/scope_guides.h"
#include "gameplay/screen_fade_behaviour.h"
#include "gameplay/stage_behaviour.h"
#include "gameplay/stage_map.h"
#include "gameplay/stage_score.h"
#include "gameplay/text_behaviour.h"
#include "gameplay/tutorial_guide.h"
#include "kit/animation/ui_animation.h"
#include "kit/animation/ui_number_animation.h"
#include "platform/core/callback.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/render/sprite.h"
#include "platform/scene/resources.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "spine/framework.h"
#include "spine/main_ui.h"

namespace sniper {

namespace {

// The status bar counts the targets of a group of stages.
constexpr int kStageTargetCount = GAME::STAGE_TARGET_COUNT;
constexpr int kStageGroupCount = GAME::STAGE_GROUP_COUNT;
// The number after the slash in the status text and the value of a full bar. Groups of 5 stages
// with 3 targets each would give 15.
constexpr int kStatusTotal = kStageGroupCount * kStageTargetCount;

// Null before the first listener is created and after the registered one is destroyed, so callers
// test the result before using it.
InterfaceEventListener* Listener() {
  return InterfaceEventListener::This.Get();
}

void Show(const engine::Ref<engine::Entity>& entity, bool value) {
  if (!entity) return;
  if (value) {
    LibraryBase::Active(entity.Get());
  } else {
    LibraryBase::Inactive(entity.Get());
  }
}

// Wraps the raw pointer so that both forms share one null check; callers can pass the result of a
// lookup or GetParent() untested.
void Show(engine::Entity* entity, bool value) {
  Show(engine::Ref<engine::Entity>(entity), value);
}

// An element shown already plays its entrance again; a hidden one plays it on enable.
void ReplayEntrance(engine::Entity* entity) {
  if (entity == nullptr || !entity->IsActiveInHierarchy()) return;
  for (kit::UIAnimation* animation : entity->GetComponents<kit::UIAnimation>())
    if (animation->animateOnEnable) animation->StartAnimation();
}

// Tolerates a missing view, a view without a "Reason" child and a child without a text, so failure
// views need not have the line.
void FailReason(engine::Entity* view, const std::string& reason) {
  engine::Transform* line = view != nullptr ? view->GetTransform().Find("Reason") : nullptr;
  engine::Text* text = line != nullptr ? line->GetEntity().GetComponent<engine::Text>() : nullptr;
  if (text != nullptr) text->SetText(reason);
}

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
  if (text) text->SetText(std::move(value));
}

// The image is tested first, so an unset one costs no resource load.
void SetPicture(const engine::Ref<engine::Image>& image, const std::string& path) {
  if (!image) return;
  auto sprite = engine::Runtime::Current().GetResources().Load<engine::Sprite>(path);
  image->SetSprite(sprite.get());
}

std::string Figure(int down, int total) {
  return std::to_string(down) + "/" + std::to_string(total);
}

// The empty case a bullet icon leaves once spent: its sibling named "Case" for its "Bullet".
engine::Entity* BulletCase(engine::Entity& bullet) {
  // rfind with position 0 matches at the start of the name and nowhere else, so it is a prefix
  // test. "Bullet3" keeps its tail "3" and looks for "Case3"; a name that does not begin with
  // "Bullet" has no case.
  const std::string& name = bullet.GetName();
  constexpr std::string_view kBullet = "Bullet";
  engine::Entity* row = bullet.GetParent();
  if (row == nullptr || name.rfind(kBullet, 0) != 0) return nullptr;
  const std::string wanted = "Case" + name.substr(kBullet.size());
  for (const auto& child : row->Children())
    if (child->GetName() == wanted) return child.get();
  return nullptr;
}

// Asks for the state in the hierarchy, so a view that is switched on under a hidden parent counts
// as not active.
bool IsActiveView(const engine::Ref<engine::Entity>& view) {
  return view && view->IsActiveInHierarchy();
}

}  // namespace

// The win state (winShown_, wonStage_, wonRound_) is not visited, because it belongs to the
// running game and starts empty with each listener.
void InterfaceEventListener::Fields(engine::FieldVisitor& visit) {
  visit("m_stageLabel", m_stageLabel);
  visit("m_scope", m_scope);
  visit("m_PlayView", m_PlayView);
  visit("m_SuccessView", m_SuccessView);
  visit("m_FailedView", m_FailedView);
  visit("m_alert", m_alert);
  visit("Enemies", Enemies);
  visit("Bullets", Bullets);
  visit("m_preview", m_preview);
  visit("m_status", m_status);
  visit("m_level_text", m_level_text);
  visit("m_status_text", m_status_text);
  visit("m_target_text", m_target_text);
  visit("m_bullet", m_bullet);
  visit("m_status_bar", m_status_bar);
  visit("m_main", m_main);
  visit("m_hint", m_hint);
  visit("m_now_stage", m_now_stage);
  visit("m_next_stage", m_next_stage);
  visit("m_tap_to_play", m_tap_to_play);
  visit("m_setting", m_setting);
  visit("m_second", m_second);
}

void InterfaceEventListener::OnCreate() {
  FrameworkBehaviour::OnCreate();
  // The listener created last takes over the static calls, even while an earlier one still exists.
  This = this;
  if (!m_preview) m_preview = GetEntity().GetComponentInChildren<PreviewBehaviour>(true);
  // The guides about the view belong to every in-game interface.
  if (GetEntity().GetComponent<ScopeGuides>() == nullptr) GetEntity().AddComponent<ScopeGuides>();
}

void InterfaceEventListener::OnDestroy() {
  // Clears the registration only if it is still this object's own; otherwise destroying an old
  // listener after its successor was created would cut off the new one.
  if (This.Get() == this) This = nullptr;
}

void InterfaceEventListener::PlayView(bool value) {
  if (auto* l = Listener()) Show(l->m_PlayView, value);
}

void InterfaceEventListener::Scope(bool value) {
  if (auto* l = Listener()) Show(l->m_scope, value);
}

// Status follows even when m_main is not set, so Main(true) also refreshes the stage figures and
// Main(false) also hides the status panel.
void InterfaceEventListener::Main(bool value) {
  auto* l = Listener();
  if (l == nullptr) return;
  Show(l->m_main, value);
  Status(value);
}

void InterfaceEventListener::Success(bool value) {
  auto* l = Listener();
  if (l == nullptr) return;
  // Hiding leaves winShown_ set. A late clear check for the same stage and round therefore cannot
  // start the sequence again after the view has gone.
  if (!value) {
    Show(l->m_SuccessView, false);
    return;
  }
  // The clear check runs after every shot, so two quick shots can both find the stage won.
  StageBehaviour* stage = StageBehaviour::This.Get();
  HumanBehaviour* round = HumanBehaviour::Current();
  // Both stage and round must match for the win to count as shown, so a later round of the same
  // stage gets its own sequence.
  if (l->winShown_ && l->wonStage_.Get() == stage && l->wonRound_.Get() == round) return;
  l->winShown_ = true;
  l->wonStage_ = stage;
  l->wonRound_ = round;
  CGame* game = CGame::OfRoot();

  if (GameBehaviour::IsTutorial()) engine::Runtime::Current().Settings().SetInt("Tutorial", 1);
  // The shot's alert would show through the banner.
  Alert(false);
  // Queued first but runs after the view is hidden: the fade comes at 2 seconds, the hiding at
  // 1.65.
  MessageQueue::ON(engine::Callback::Of<&InterfaceEventListener::funcScreenFade>(l), 2.0f);
  Show(l->m_SuccessView, true);
  // After the view shows: its star row comes to life with it.
  const int number = GameBehaviour::IsTutorial() ? 0 : GameBehaviour::GetStageNumber();
  const int stars = StageScore::Stars();
  // Tutorial wins are recorded under number 0, apart from the numbered stages. The returned best
  // goes to the star row together with the stars of this win.
  const int best = StageScore::Record(number, stars);
  StarRow::Show(stars, best);
  KitDialogs::OnStageWin();
  MessageQueue::ON(engine::Callback::Of<&InterfaceEventListener::funcInactiveSuccessView>(l),
                   1.65f);
  // Without a root game the win is still shown, but no next stage is queued.
  if (game != nullptr)
    MessageQueue::ON(engine::Callback::Of<&GameBehaviour::funcNextStage>(game),
                     PlayerController::GetStageClearDelay());
  if (CameraBehaviour* camera = Framework::Camera()) {
    if (engine::Transform* raw = camera->GetRawCameraTransform())
      EffectBase::ON(raw->GetPosition(), raw->GetEulerAngles(), "Victory_Effect Variant");
  }
  if (PreviewBehaviour* preview = l->m_preview.Get()) Show(preview->_Entity(), false);
}

// The callbacks are built from the same method and object as in Success, which is how the queue
// can find the entries to drop. Resetting winShown_ lets a win on the same stage and round be
// shown again. The success view itself is not hidden here.
void InterfaceEventListener::CancelSuccess() {
  auto* l = Listener();
  if (l == nullptr) return;
  l->winShown_ = false;
  MessageQueue::Cancel(engine::Callback::Of<&InterfaceEventListener::funcScreenFade>(l));
  MessageQueue::Cancel(engine::Callback::Of<&InterfaceEventListener::funcInactiveSuccessView>(l));
  if (CGame* game = CGame::OfRoot())
    MessageQueue::Cancel(engine::Callback::Of<&GameBehaviour::funcNextStage>(game));
}

void InterfaceEventListener::Failed(bool value) {
  auto* l = Listener();
  if (l == nullptr) return;
  if (l->m_second) Show(&l->m_second->GetEntity(), !value);
  if (value) Alert(false);
  Show(l->m_FailedView, value);
  // Empties the line so that the reason of an earlier FailedBy does not show under a failure that
  // gives none.
  if (value) FailReason(l->m_FailedView.Get(), "");
}

void InterfaceEventListener::FailedBy(const std::string& reason) {
  // Must come before the reason is written, since Failed(true) clears that line.
  Failed(true);
  if (auto* l = Listener()) FailReason(l->m_FailedView.Get(), reason);
}

bool InterfaceEventListener::IsSuccess() {
  auto* l = Listener();
  return l != nullptr && IsActiveView(l->m_SuccessView);
}

bool InterfaceEventListener::IsFailed() {
  auto* l = Listener();
  return l != nullptr && IsActiveView(l->m_FailedView);
}

// String literals arrive through the const char* overload in the header; without it they would
// convert to bool and pick the other Alert.
void InterfaceEventListener::Alert(const std::string& text) {
  auto* l = Listener();
  if (l == nullptr || text.empty() || !l->m_alert) return;
  if (engine::Text* label = l->m_alert->Text()) label->SetText(text);
  // Replay comes before Show. An alert already visible restarts its entrance here, while a hidden
  // one is passed over and plays it when Show enables it; in the reverse order a hidden alert
  // would start its entrance twice.
  ReplayEntrance(l->m_alert->_Entity());
  Show(l->m_alert->_Entity(), true);
}

void InterfaceEventListener::Alert(bool value) {
  auto* l = Listener();
  if (l == nullptr || !l->m_alert) return;
  Show(l->m_alert->_Entity(), value);
}

void InterfaceEventListener::SetEnemies(int count) {
  auto* l = Listener();
  if (l == nullptr) return;
  // The count is of targets down, not left: with 5 icons and a count of 2, icons 0 and 1 are
  // hidden and 2 to 4 are shown.
  for (size_t i = 0; i < l->Enemies.size(); ++i) Show(l->Enemies[i], static_cast<int>(i) >= count);
}

void InterfaceEventListener::SetBullets(int count) {
  auto* l = Listener();
  if (l == nullptr) return;
  for (size_t i = 0; i < l->Bullets.size(); ++i) Show(l->Bullets[i], static_cast<int>(i) < count);
}

// Bullets inside the row are not switched on here, only their cases are; SetBullets decides which
// bullets show.
void InterfaceEventListener::SetBulletSlots(int count) {
  auto* l = Listener();
  if (l == nullptr) return;
  for (size_t i = 0; i < l->Bullets.size(); ++i) {
    engine::Entity* bullet = l->Bullets[i].Get();
    // An unset slot is skipped before BulletCase, which takes a reference.
    if (bullet == nullptr) continue;
    const bool inStage = static_cast<int>(i) < count;
    if (!inStage) Show(bullet, false);
    if (engine::Entity* spent = BulletCase(*bullet)) Show(spent, inStage);
  }
}

void InterfaceEventListener::SetStageIndex(int n) {
  auto* l = Listener();
  if (l == nullptr || !l->m_stageLabel) return;
  // The new number from the stage's first frame: a count from the last one would show it.
  const std::string label = "STAGE " + std::to_string(n);
  if (auto* count = l->m_stageLabel->GetEntity().GetComponent<kit::UINumberAnimation>())
    count->Init(n, "STAGE ");
  // Written directly as well, so a label without a number animation gets the number too.
  if (engine::Text* text = l->m_stageLabel->Text()) text->SetText(label);
}

void InterfaceEventListener::SetStageTitle(const std::string& title) {
  auto* l = Listener();
  if (l == nullptr || !l->m_stageLabel) return;
  if (auto* count = l->m_stageLabel->GetEntity().GetComponent<kit::UINumberAnimation>())
    count->Init(0);
  // Written after the count is reset, so the title is the last text this method gives the label.
  if (engine::Text* label = l->m_stageLabel->Text()) label->SetText(title);
}

PreviewBehaviour* InterfaceEventListener::Preview() {
  auto* l = Listener();
  return l != nullptr ? l->m_preview.Get() : nullptr;
}

void InterfaceEventListener::Status(bool value) {
  auto* l = Listener();
  if (l == nullptr) return;
  if (!value) {
    Show(l->m_status, false);
    return;
  }
  const int rounds = StageBehaviour::GetRoundCount();
  // Counts living targets that are active in the hierarchy, so rounds - lifes is the number down.
  const int lifes = HumanBehaviour::GetLifes();
  if (GameBehaviour::IsTutorial()) {
    // The panel itself stays as it is: the stage start hides it in the tutorial.
    SetText(l->m_level_text, "TUTORIAL");
    SetText(l->m_status_text, Figure(rounds - lifes, rounds));
    // A stage without rounds gives an empty bar instead of a division by zero.
    if (l->m_status_bar)
      l->m_status_bar->SetFillAmount(
          rounds == 0 ? 0.0f : static_cast<float>(rounds - lifes) / static_cast<float>(rounds));
    SetPicture(l->m_now_stage, StageImagePath(0));
    SetPicture(l->m_next_stage, StageImagePath(1));
    return;
  }
  const int stageIndex = GameBehaviour::stageIndex;
  SetText(l->m_level_text, "LEVEL " + std::to_string(GameBehaviour::GetStageNumber()));
  Show(l->m_status, true);
  // The stage's place within its group. A negative index would leave a negative remainder, which
  // is raised to 0.
  const int group = std::max(0, stageIndex % kStageGroupCount);
  // Earlier stages of the group count as fully cleared, plus the targets down in this one. With 3
  // targets per stage, the third stage (group 2), 3 rounds and 1 target alive: 3 + 2 * 3 - 1 = 8.
  const int progress = rounds + group * kStageTargetCount - lifes;
  SetText(l->m_status_text, Figure(progress, kStatusTotal));
  if (l->m_status_bar)
    l->m_status_bar->SetFillAmount(static_cast<float>(progress) / static_cast<float>(kStatusTotal));

  // Integer division rounds down to the group's first stage: with groups of 5, index 7 gives 5,
  // and the next group starts at 10.
  const int first = (stageIndex / kStageGroupCount) * kStageGroupCount;
  const int end = GameBehaviour::GetEndStageIndex();
  // Without stage scenes there is nothing to wrap around; the remainder is
  // kept non-negative so a picture name never carries a sign.
  auto wrap = [end](int n) { return end > 0 ? ((n % end) + end) % end : std::max(0, n); };
  SetPicture(l->m_now_stage, StageImagePath(wrap(first)));
  // After the last group the picture returns to the beginning: with 10 stages, 10 wraps to 0.
  SetPicture(l->m_next_stage, StageImagePath(wrap(first + kStageGroupCount)));
}

// Counts this stage alone, unlike Status, which adds the earlier stages of the group.
void InterfaceEventListener::TargetInfo() {
  auto* l = Listener();
  if (l == nullptr) return;
  const int rounds = StageBehaviour::GetRoundCount();
  SetText(l->m_target_text, Figure(rounds - HumanBehaviour::GetLifes(), rounds));
}

void InterfaceEventListener::TargetInfo(bool value) {
  auto* l = Listener();
  if (l == nullptr || !l->m_target_text) return;
  Show(l->m_target_text->GetEntity().GetParent(), value);
}

void InterfaceEventListener::Bullet(bool value) {
  if (auto* l = Listener()) Show(l->m_bullet, value);
}

void InterfaceEventListener::Hint(bool value) {
  if (auto* l = Listener()) Show(l->m_hint, value);
}

void InterfaceEventListener::TapToPlay(bool value) {
  if (auto* l = Listener()) Show(l->m_tap_to_play, value);
}

void InterfaceEventListener::Setting(bool value) {
  if (auto* l = Listener()) Show(l->m_setting, value);
}

void InterfaceEventListener::Second(float f) {
  if (auto* l = Listener()) SetText(l->m_second, SecondText(f));
}

// 12.5 splits into 12 and 0.5 * 60 = 30, which reads "12:30".
std::string InterfaceEventListener::SecondText(float f) {
  const float whole = std::floor(f);
  return LibraryBase::LetterWord(whole, 2) + ":" + LibraryBase::LetterWord((f - whole) * 60, 2);
}

std::string InterfaceEventListener::StageImagePath(int number) {
  return "StageImage/" + LibraryBase::LetterWord(number, 3);
}

void InterfaceEventListener::funcAlert(const engine::Value& wParam, const engine::Value&) {
  if (const bool* value = wParam.As<bool>()) Alert(*value);
}

// A queued call without a bool shows the main view, whereas funcAlert ignores such a call.
void InterfaceEventListener::funcMain(const engine::Value& wParam, const engine::Value&) {
  const bool* value = wParam.As<bool>();
  Main(value == nullptr || *value);
}

void InterfaceEventListener::funcHint(const engine::Value& wParam, const engine::Value&) {
  const bool* value = wParam.As<bool>();
  Hint(value == nullptr || *value);
}

// The queued end of the success view; the win stays marked as shown.
void InterfaceEventListener::funcInactiveSuccessView(const engine::Value&, const engine::Value&) {
  Success(false);
}

void InterfaceEventListener::funcScreenFade(const engine::Value&, const engine::Value&) {
  MainUI::Create("ScreenFade");
}

// The registry knows each type by the string given here, so renaming a class does not change its
// registered name.
void RegisterInterfaceComponents(engine::TypeRegistry& types) {
  types.Register<InterfaceEventListener>("InterfaceEventListener");
  types.Register<TextBehaviour>("TextBehaviour");
  types.Register<PreviewBehaviour>("PreviewBehaviour");
  types.Register<PreviewCamera>("PreviewCamera");
  types.Register<ScreenFadeBehaviour>("ScreenFadeBehaviour");
  types.Register<objChubby>("objChubby");
  types.Register<objDefaultScale>("objDefaultScale");
  types.Register<TutorialGuide>("TutorialGuide");
}

}  // namespace sniper
