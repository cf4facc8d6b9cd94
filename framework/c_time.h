// CTime: the application root's time-scale service. Any number of requesters
// can hold a changed time scale; the scale eases towards the latest request and
// back to 1 once the last requester has left.
#pragma once

#include <vector>

#include "framework/framework_behaviour.h"
#include "platform/core/fields.h"
#include "platform/core/value.h"

namespace sniper {

class CTime : public FrameworkBehaviour {
 public:
  float fStart = 1;  // time scale at the start of the current transition
  float fEnd = 0;    // target time scale
  float fLerp = 0;   // progress of the transition, 0 to 1
  float fSpeed = 1;  // progress per second of game time (1 / duration)
  float fPow = 2;    // easing power
  // The requesters currently holding a changed time scale, compared by identity.
  std::vector<engine::Value> Instances;

  void Fields(engine::FieldVisitor& visit) override;
  void OnStart() override;
  void OnUpdate() override;

  // Nothing for an empty or already listed requester. A duration of 0 or less
  // sets the scale at the next frame.
  void ON(const engine::Value& instance, float value, float time = 1);
  // The scale returns to 1 (at the last speed) only when no requester is left.
  void OFF(const engine::Value& instance);
  void funcOFF(const engine::Value& wParam, const engine::Value& lParam);
  // Forgets every requester and sets the scale to 1 at once, ending any transition.
  void Reset();
  float Get() const;
  const std::vector<engine::Value>& GetList() const { return Instances; }

 private:
  void StartTransition(float to);
  bool IsListed(const engine::Value& instance) const;

  bool inTransition_ = false;
};

}  // namespace sniper
