// CPhase: the application root's phase service. It holds at most one phase
// component on its own entity; starting another closes and destroys the old one.
#pragma once

#include <string_view>
#include <type_traits>

#include "framework/framework_behaviour.h"
#include "framework/phase_behaviour.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"

namespace sniper {

class CPhase : public FrameworkBehaviour {
 public:
  engine::Ref<PhaseBehaviour> m_behaviour;

  void Fields(engine::FieldVisitor& visit) override;

  // Resets the current phase, then adds a new T to this entity and keeps it.
  template <class T>
  T* ON() {
    static_assert(std::is_base_of_v<PhaseBehaviour, T>, "a phase derives from PhaseBehaviour");
    Reset();
    T* phase = GetEntity().AddComponent<T>();
    m_behaviour = phase;
    return phase;
  }
  // By registered type name: none for an empty or unknown name, and none (the
  // added component removed again, one log line) when the type is not a phase.
  PhaseBehaviour* ON(std::string_view type);
  // Closes and destroys the current phase, if any, and forgets it.
  void Reset();
};

}  // namespace sniper
