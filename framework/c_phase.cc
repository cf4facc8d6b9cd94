#include "framework/c_phase.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace sniper {

void CPhase::Fields(engine::FieldVisitor& visit) {
  FrameworkBehaviour::Fields(visit);
  visit("m_behaviour", m_behaviour);
}

PhaseBehaviour* CPhase::ON(std::string_view type) {
  if (type.empty()) return nullptr;
  Reset();
  engine::Component* added = GetEntity().AddComponent(type);
  if (added == nullptr) return nullptr;
  auto* phase = dynamic_cast<PhaseBehaviour*>(added);
  if (phase == nullptr) {
    engine::Log::Warning("CPhase: '" + std::string(type) + "' is not a phase");
    GetRuntime().Destroy(added);
    return nullptr;
  }
  m_behaviour = phase;
  return phase;
}

void CPhase::Reset() {
  PhaseBehaviour* phase = m_behaviour.Get();
  // Forgotten before Close runs, so m_behaviour no longer refers to the phase while it shuts down.
  m_behaviour.Reset();
  if (phase == nullptr) return;
  phase->Close();
  GetRuntime().Destroy(phase);
}

}  // namespace sniper
