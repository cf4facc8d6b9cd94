// CanvasGroup: alpha, interactability and raycast blocking for a whole subtree.
// Groups combine from an element up through its parents until one that
// ignores its parent groups.
#pragma once

#include "platform/core/component.h"

namespace engine {

class Entity;

class CanvasGroup : public Component {
 public:
  float GetAlpha() const { return alpha_; }
  void SetAlpha(float alpha);
  bool IsInteractable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  bool GetBlocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool blocks) { blocksRaycasts_ = blocks; }
  bool GetIgnoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool ignore) { ignoreParentGroups_ = ignore; }

  void Fields(FieldVisitor& visit) override;

  // The groups on `entity` and its parents (enabled groups only), combined.
  static float GroupAlpha(const Entity& entity);
  static bool GroupsAllowInteraction(const Entity& entity);
  static bool GroupsBlockRaycasts(const Entity& entity);

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace engine
