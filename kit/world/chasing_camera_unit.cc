/*
 * Moves a camera rig by keeping its shape in shared fields that OnLateUpdate writes to the
 * transforms each frame. Value changes and blends write height, length, angles and offset, while
 * the glide writes offsetFromTarget and the shake writes shakeValue, so the three can run side by
 * side without touching each other's fields. OnCreate has to run first: it finds the pivot and the
 * camera, builds the name lookup and applies value set 0. Each kind of animation has its own task
 * handle, through which a newer request stops or replaces the running one.
 */
#include "kit/world/chasing_camera_unit.h"

#include <algorithm>
#include <utility>

#include "kit/tasks/task_extensions.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"

namespace kit {

namespace {

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

// With no curve at all the blend runs straight from start to end.
float Progress(const engine::Curve& curve, float t) {
  return curve.KeyCount() > 0 ? curve.Evaluate(t) : t;
}

}  // namespace

void ChasingCameraUnitValueInfo::Fields(engine::FieldVisitor& visit) {
  visit("Name", Name);
  visit("Height", Height);
  visit("Length", Length);
  visit("Angles", Angles);
  visit("Offset", Offset);
}

void ChasingCameraUnit::Fields(engine::FieldVisitor& visit) {
  visit("height", height);
  visit("length", length);
  visit("angles", angles);
  visit("offset", offset);
  visit("animTime", animTime);
  visit("animCurve", animCurve);
  visit("target", target);
  visit("chaseAxis", chaseAxis);
  visit("valueInfos", valueInfos);
}

// The order matters: Init comes last because it applies value set 0, which overwrites the height,
// length, angles and offset loaded from the scene whenever valueInfos is not empty.
void ChasingCameraUnit::OnCreate() {
  trans.Reset(&GetTransform());
  pivot.Reset(trans->GetChildCount() > 0 ? trans->GetChild(0) : nullptr);
  camTrans.Reset(pivot && pivot->GetChildCount() > 0 ? pivot->GetChild(0) : nullptr);
  if (!pivot || !camTrans)
    engine::Log::Warning("ChasingCameraUnit: " + GetEntity().GetPath() +
                         " needs a pivot child holding a camera child; the rig only follows");

  valueInfoDictionary.clear();
  // Indices are stored in 16 bits, so the loop stops after 65535; entry 65536 would wrap round to
  // 0 and name the wrong set.
  for (size_t i = 0; i < valueInfos.size() && i <= UINT16_MAX; ++i) {
    const std::string& name = valueInfos[i].Name;
    // try_emplace leaves an existing entry alone and reports it, which lets the repeat be logged
    // before it is overwritten. With "Start" at 0 and at 2, the name ends up at 2.
    auto [it, added] = valueInfoDictionary.try_emplace(name, static_cast<uint16_t>(i));
    if (!added) {
      engine::Log::Warning("ChasingCameraUnit: value set name used twice, the later one wins. (" +
                           name + ")");
      it->second = static_cast<uint16_t>(i);
    }
  }
  Init(trans->GetPosition());
}

// Falls back to the component's own transform while the cached reference is empty, as it is before
// OnCreate.
engine::Transform& ChasingCameraUnit::Trans() const {
  engine::Transform* t = trans.Get();
  return t ? *t : GetTransform();
}

void ChasingCameraUnit::OnLateUpdate() {
  if (engine::Transform* p = pivot.Get()) {
    p->SetLocalPosition({0, height, 0});
    p->SetLocalEulerAngles(angles);
  }
  // This position is local to the pivot, so the camera stays behind it whichever way the angles
  // turn. With length 10, no offset and no shake it is (0, 0, -10).
  if (engine::Transform* c = camTrans.Get())
    c->SetLocalPosition(offset + engine::Vec3(0, 0, -length) + shakeValue);
  // Outside a glide offsetFromTarget is zero and the unit lands on the target's own position, on
  // the chased axes.
  if (engine::Transform* t = target.Get()) ChangePosition(t->GetPosition() + offsetFromTarget);
}

// Deactivating the entity ends the glide and the shake midway; their displacements
// would otherwise stay on the camera for good.
void ChasingCameraUnit::OnDisable() {
  // If the entity is still active, only the component was switched off, and the displacements are
  // kept.
  if (GetEntity().IsActiveInHierarchy()) return;
  offsetFromTarget = {0, 0, 0};
  shakeValue = {0, 0, 0};
}

void ChasingCameraUnit::Init(engine::Vec3 pos) {
  Trans().SetPosition(pos);
  offsetFromTarget = {0, 0, 0};
  ChangeValue(static_cast<uint16_t>(0));
}

// Starts from the current position and overwrites just the flagged axes. With X and Z chased, a
// unit at height 2 asked to go to (4, 7, 9) ends at (4, 2, 9).
void ChasingCameraUnit::ChangePosition(engine::Vec3 position) {
  engine::Transform& t = Trans();
  newPos = t.GetPosition();
  if (HasFlag(chaseAxis, ::kit::ChaseAxis::X)) newPos.x = position.x;
  if (HasFlag(chaseAxis, ::kit::ChaseAxis::Y)) newPos.y = position.y;
  if (HasFlag(chaseAxis, ::kit::ChaseAxis::Z)) newPos.z = position.z;
  t.SetPosition(newPos);
}

// The pointer leads into valueInfos and is valid only until that vector changes. The index is
// checked again because the vector is public and may have shrunk since OnCreate filled the
// dictionary.
const ChasingCameraUnitValueInfo* ChasingCameraUnit::GetValueInfo(const std::string& name) const {
  auto it = valueInfoDictionary.find(name);
  if (it == valueInfoDictionary.end() || it->second >= valueInfos.size()) {
    engine::Log::Info("GetValueInfo: key was not found. (" + name + ")");
    return nullptr;
  }
  return &valueInfos[it->second];
}

void ChasingCameraUnit::ChangeValue(uint16_t index) {
  if (index >= valueInfos.size()) {
    engine::Log::Info("ChasingCameraUnit: index was out of range. (" + std::to_string(index) + ")");
    return;
  }
  ChangeValue(valueInfos[index]);
}

void ChasingCameraUnit::ChangeValue(const std::string& name) {
  auto it = valueInfoDictionary.find(name);
  if (it == valueInfoDictionary.end() || it->second >= valueInfos.size()) {
    engine::Log::Info("ChasingCameraUnit: key was not found. (" + name + ")");
    return;
  }
  ChangeValue(valueInfos[it->second]);
}

void ChasingCameraUnit::ChangeValue(const ChasingCameraUnitValueInfo& valueInfo) {
  // The set may live in valueInfos; copy it before anything else can touch it.
  ChasingCameraUnitValueInfo copy = valueInfo;
  // A blend left running would write its own values over the new ones on its next step.
  TaskExtensions::SafeStopTask(*this, changeValueRoutine);
  Apply(copy);
}

void ChasingCameraUnit::Apply(const ChasingCameraUnitValueInfo& valueInfo) {
  height = valueInfo.Height;
  length = valueInfo.Length;
  angles = valueInfo.Angles;
  offset = valueInfo.Offset;
}

// Returns a copy, since the routine that receives it runs on over later frames, when the caller's
// curve may no longer exist.
engine::Curve ChasingCameraUnit::ChooseCurve(const engine::Curve* curve) const {
  if (curve != nullptr && curve->KeyCount() > 0) return *curve;
  return animCurve;
}

void ChasingCameraUnit::ChangeValueWithAnim(uint16_t index, float time,
                                            const engine::Curve* curve) {
  if (index >= valueInfos.size()) {
    engine::Log::Info("ChasingCameraUnit: index was out of range. (" + std::to_string(index) + ")");
    return;
  }
  ChangeValueWithAnim(valueInfos[index], time, curve);
}

void ChasingCameraUnit::ChangeValueWithAnim(const std::string& name, float time,
                                            const engine::Curve* curve) {
  auto it = valueInfoDictionary.find(name);
  if (it == valueInfoDictionary.end() || it->second >= valueInfos.size()) {
    engine::Log::Info("ChasingCameraUnit: key was not found. (" + name + ")");
    return;
  }
  ChangeValueWithAnim(valueInfos[it->second], time, curve);
}

void ChasingCameraUnit::ChangeValueWithAnim(const ChasingCameraUnitValueInfo& valueInfo, float time,
                                            const engine::Curve* curve) {
  TaskExtensions::SafeStartTask(
      *this, changeValueRoutine,
      ChangeValueRoutine(valueInfo, ChooseTime(time), ChooseCurve(curve)));
}

// Takes the value set and the curve by value, because both must last across the suspensions. The
// start values are taken once, so each step blends from the same place: from height 2 to 6 with k
// at 0.25 gives 3.
engine::Routine ChasingCameraUnit::ChangeValueRoutine(ChasingCameraUnitValueInfo valueInfo,
                                                      float duration, engine::Curve curve) {
  const float startHeight = height;
  const float startLength = length;
  const engine::Vec3 startAngles = angles;
  const engine::Vec3 startOffset = offset;
  const engine::Time& time = GetRuntime().GetTime();
  float t = 0;
  // A duration of zero or less skips the loop, which also keeps the division below from dividing
  // by zero.
  while (t < duration) {
    // A curve may swing outside 0 to 1; the clamp holds the blend between its two ends.
    float k = Clamp01(Progress(curve, t / duration));
    height = startHeight + (valueInfo.Height - startHeight) * k;
    length = startLength + (valueInfo.Length - startLength) * k;
    angles = startAngles + (valueInfo.Angles - startAngles) * k;
    offset = startOffset + (valueInfo.Offset - startOffset) * k;
    t += time.deltaTime;
    co_await engine::NextFrame{};
  }
  // The last step in the loop falls short of the full duration, so the exact end values are set
  // here.
  Apply(valueInfo);
}

void ChasingCameraUnit::ChaseTargetWithAnim(engine::Transform* newTarget, float time,
                                            const engine::Curve* curve) {
  // The target is set before the routine starts, because the routine reads it at every step and
  // gives up when it is empty.
  target.Reset(newTarget);
  if (newTarget == nullptr) {
    // Without a target there is nothing to glide to, so the glide is stopped and its offset
    // cleared; otherwise a target set later would be followed at a distance.
    TaskExtensions::SafeStopTask(*this, chaseTargetRoutine);
    offsetFromTarget = {0, 0, 0};
    return;
  }
  TaskExtensions::SafeStartTask(*this, chaseTargetRoutine,
                                ChaseTargetRoutine(ChooseTime(time), ChooseCurve(curve)));
}

// The offset is taken against whatever the unit follows now, as the follow step adds it to that.
engine::Routine ChasingCameraUnit::ChaseTargetRoutine(float duration, engine::Curve curve) {
  const engine::Vec3 start = Trans().GetPosition();
  const engine::Time& time = GetRuntime().GetTime();
  float t = 0;
  while (t < duration) {
    engine::Transform* followed = target.Get();
    if (followed == nullptr) break;
    float k = Clamp01(Progress(curve, t / duration));
    engine::Vec3 targetPos = followed->GetPosition();
    // The glide is measured against the target's present position, so it still arrives if the
    // target moves. With start x 0, target x 10 and k 0.25 the offset is -7.5, and the follow step
    // puts the unit at 2.5.
    offsetFromTarget = (start + (targetPos - start) * k) - targetPos;
    t += time.deltaTime;
    co_await engine::NextFrame{};
  }
  offsetFromTarget = {0, 0, 0};
}

void ChasingCameraUnit::StartShake(float maxTime, float radius, bool useRealtime) {
  TaskExtensions::SafeStartTask(*this, shakeRoutine, ShakeRoutine(maxTime, radius, useRealtime));
}

engine::Routine ChasingCameraUnit::ShakeRoutine(float maxTime, float radius, bool useRealtime) {
  const engine::Time& time = GetRuntime().GetTime();
  float t = 0;
  while (t < maxTime) {
    // The radius shrinks in a straight line: with radius 2 and maxTime 4, one second in, the
    // displacement is at most 1.5.
    float fade = radius + (0 - radius) * (t / maxTime);
    shakeValue = engine::Random::Shared().InsideUnitSphere() * fade;
    t += useRealtime ? time.unscaledDeltaTime : time.deltaTime;
    co_await engine::NextFrame{};
  }
  // Clears the last random displacement, which would otherwise stay on the camera.
  shakeValue = {0, 0, 0};
}

}  // namespace kit
