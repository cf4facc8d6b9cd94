// The bootstrap loader of the start-up scene: builds the application root from
// the templates "Application" and "Scene", loads the interface scene, then the
// main scene, and hands over to the game component, which loads the first stage.
#pragma once

#include <string_view>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/core/value.h"

namespace engine {
class Entity;
}

namespace sniper {

class LoaderBase : public engine::Component {
 public:
  void OnCreate() override;
  void OnLateUpdate() override;

  virtual void Load();
  virtual void funcMainUI(const engine::Value& wParam, const engine::Value& lParam);
  // The hook called at the end of the start-up sequence.
  virtual void Startup() {}

  // A copy of `templ` attached to `parent` (top level when empty) that ends with
  // the template's own local placement relative to it; nothing without a template.
  engine::Transform* Instantiate(engine::Transform* parent, const engine::Entity* templ);
  // The template at a resource path, always at the top level.
  engine::Transform* Instantiate(engine::Transform* parent, std::string_view path);

 protected:
  LoaderBase() = default;
};

class Loader : public LoaderBase {};

}  // namespace sniper
