#include "platform/ui/canvas_group.h"

#include <algorithm>

#include "platform/core/entity.h"
#include "platform/core/fields.h"

namespace engine {
namespace {

// Calls `fn` for each enabled group from `entity` upwards, stopping after a group
// that ignores its parents or when `fn` answers false.
template <class F>
void ForEachGroup(const Entity& entity, F&& fn) {
  for (const Entity* e = &entity; e != nullptr; e = e->GetParent()) {
    bool stop = false;
    // Straight over the components: raycasts and draws ask this for every graphic.
    for (const auto& c : e->Components()) {
      auto* g = dynamic_cast<CanvasGroup*>(c.get());
      if (g == nullptr || !g->IsEnabled()) continue;
      if (!fn(*g)) return;
      if (g->GetIgnoreParentGroups()) stop = true;
    }
    if (stop) return;
  }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) {
  alpha_ = std::clamp(alpha, 0.0f, 1.0f);
}

float CanvasGroup::GroupAlpha(const Entity& entity) {
  float a = 1;
  ForEachGroup(entity, [&a](CanvasGroup& g) {
    a *= g.GetAlpha();
    return true;
  });
  return a;
}

bool CanvasGroup::GroupsAllowInteraction(const Entity& entity) {
  bool ok = true;
  ForEachGroup(entity, [&ok](CanvasGroup& g) {
    ok = g.IsInteractable();
    return ok;
  });
  return ok;
}

bool CanvasGroup::GroupsBlockRaycasts(const Entity& entity) {
  bool ok = true;
  ForEachGroup(entity, [&ok](CanvasGroup& g) {
    ok = g.GetBlocksRaycasts();
    return ok;
  });
  return ok;
}

void CanvasGroup::Fields(FieldVisitor& visit) {
  visit("alpha", alpha_);
  visit("interactable", interactable_);
  visit("blocksRaycasts", blocksRaycasts_);
  visit("ignoreParentGroups", ignoreParentGroups_);
}

}  // namespace engine
