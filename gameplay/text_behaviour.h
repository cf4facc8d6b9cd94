// TextBehaviour: an interface label, the first text among its descendants.
#pragma once

#include "framework/entity_behaviour.h"
#include "platform/core/object.h"

namespace engine {
class Text;
}

namespace sniper {

class TextBehaviour : public TransformBehaviour {
 public:
  // Found when created (inactive descendants included).
  engine::Ref<engine::Text> m_text;

  void OnCreate() override;
  // Runs the creation step first when the label has not been created yet.
  engine::Text* Text();
};

}  // namespace sniper
