// ChasingCameraUnit: a three-level camera rig that follows a target. The unit's
// own entity moves with the target on the chosen axes; its first child (the
// pivot) holds the height and the orientation; the pivot's first child (the
// camera) sits `length` behind it, with an offset and a shake on top. The rig's
// shape comes from named value sets, applied at once or along a curve, and the
// unit can glide from where it stands onto a new target.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/tasks/enum_flags_attribute.h"
#include "platform/core/component.h"
#include "platform/core/curve.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"

namespace kit {

enum class ChaseAxis { None = 0, X = 1, Y = 2, Z = 4 };
template <>
struct EnumFlagsAttribute<ChaseAxis> : std::true_type {};

// One named shape of the rig.
struct ChasingCameraUnitValueInfo {
  std::string Name;
  float Height = 2;
  float Length = 10;
  engine::Vec3 Angles{15, -40, 0};  // Euler degrees
  engine::Vec3 Offset{0, 0, 0};

  void Fields(engine::FieldVisitor& visit);
};

class ChasingCameraUnit : public engine::Component {
 public:
  // Set in the scene.
  float height = 2;
  float length = 10;
  engine::Vec3 angles{15, -40, 0};
  engine::Vec3 offset{0, 0, 0};
  // Defaults of the animated changes and glides; a curve without keys counts as none.
  float animTime = 1;
  engine::Curve animCurve;
  engine::Ref<engine::Transform> target;
  ::kit::ChaseAxis chaseAxis = ::kit::ChaseAxis::X | ::kit::ChaseAxis::Y | ::kit::ChaseAxis::Z;
  std::vector<ChasingCameraUnitValueInfo> valueInfos{ChasingCameraUnitValueInfo{"Start"}};

  float Height() const { return height; }
  void Height(float value) { height = value; }
  float Length() const { return length; }
  void Length(float value) { length = value; }
  engine::Vec3 Angles() const { return angles; }
  void Angles(engine::Vec3 value) { angles = value; }
  engine::Vec3 Offset() const { return offset; }
  void Offset(engine::Vec3 value) { offset = value; }
  engine::Transform* Target() const { return target.Get(); }
  void Target(engine::Transform* value) { target.Reset(value); }
  ::kit::ChaseAxis ChaseAxis() const { return chaseAxis; }
  void ChaseAxis(::kit::ChaseAxis value) { chaseAxis = value; }

  void OnCreate() override;
  void OnLateUpdate() override;
  void OnDisable() override;
  void Fields(engine::FieldVisitor& visit) override;

  // Places the unit at `pos`, ends any glide offset and applies value set 0.
  void Init(engine::Vec3 pos);
  // Moves the unit to `position` on the chased axes; the others keep their value.
  void ChangePosition(engine::Vec3 position);
  // The value set of that name, or null (logged).
  const ChasingCameraUnitValueInfo* GetValueInfo(const std::string& name) const;

  // Apply a value set at once, ending a running animated change.
  void ChangeValue(uint16_t index);
  void ChangeValue(const std::string& name);
  void ChangeValue(const ChasingCameraUnitValueInfo& valueInfo);
  // Blend to a value set over `animTime` seconds of game time (0: the unit's own)
  // along `animCurve` (null or without keys: the unit's own, else a straight line),
  // replacing a running blend.
  void ChangeValueWithAnim(uint16_t index, float animTime = 0,
                           const engine::Curve* animCurve = nullptr);
  void ChangeValueWithAnim(const std::string& name, float animTime = 0,
                           const engine::Curve* animCurve = nullptr);
  void ChangeValueWithAnim(const ChasingCameraUnitValueInfo& valueInfo, float animTime = 0,
                           const engine::Curve* animCurve = nullptr);
  // Follow `target` from now on, gliding from the unit's place onto it with the
  // same defaults as the blends; replaces a running glide.
  void ChaseTargetWithAnim(engine::Transform* target, float animTime = 0,
                           const engine::Curve* animCurve = nullptr);
  // Shakes the camera within `radius`, fading to rest over `maxTime` seconds.
  void StartShake(float maxTime, float radius, bool useRealtime = false);

  // For inspection.
  engine::Transform* Pivot() const { return pivot.Get(); }
  engine::Transform* CamTrans() const { return camTrans.Get(); }
  engine::Vec3 OffsetFromTarget() const { return offsetFromTarget; }
  engine::Vec3 ShakeValue() const { return shakeValue; }

 private:
  void Apply(const ChasingCameraUnitValueInfo& valueInfo);
  engine::Transform& Trans() const;
  // The curve an animation runs along: the argument, else the unit's own; empty when neither
  // has keys.
  engine::Curve ChooseCurve(const engine::Curve* animCurve) const;
  float ChooseTime(float time) const { return time == 0 ? animTime : time; }

  engine::Routine ChangeValueRoutine(ChasingCameraUnitValueInfo valueInfo, float duration,
                                     engine::Curve curve);
  engine::Routine ChaseTargetRoutine(float duration, engine::Curve curve);
  engine::Routine ShakeRoutine(float maxTime, float radius, bool useRealtime);

  engine::Ref<engine::Transform> trans;
  engine::Ref<engine::Transform> pivot;
  engine::Ref<engine::Transform> camTrans;
  std::unordered_map<std::string, uint16_t> valueInfoDictionary;
  engine::Vec3 newPos{0, 0, 0};
  engine::Vec3 offsetFromTarget{0, 0, 0};
  engine::Vec3 shakeValue{0, 0, 0};
  engine::TaskHandle changeValueRoutine;
  engine::TaskHandle chaseTargetRoutine;
  engine::TaskHandle shakeRoutine;
};

}  // namespace kit
