// LevelText: writes "LEVEL n" (its prefix and the main scene's level number) into
// the text on its entity whenever the number changes.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"

namespace tmpl {

class MainScene;

class LevelText : public engine::Component {
 public:
  engine::Ref<MainScene> m_main;
  std::string prefix = "LEVEL ";

  void Fields(engine::FieldVisitor& visit) override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void Refresh(bool always);

  int shown_ = 0;
};

}  // namespace tmpl
