/*
 * Copies effect templates into the scene and then places the copies. The overloads taking a path
 * load the template first, and copying goes through LibraryBase::Create. A missing template or an
 * empty path comes back as null, which is tested before any placing.
 */
#include "framework/effect.h"

#include "framework/library.h"
#include "platform/core/runtime.h"
#include "platform/scene/resources.h"

namespace sniper {

namespace {

engine::Transform* SpawnFromPath(std::string_view source) {
  if (!LibraryBase::Is(source)) return nullptr;
  // The handle stays in scope until the copy is made, since only its raw pointer is passed on.
  auto templ = engine::Runtime::Current().GetResources().LoadTemplate(source);
  return EffectBase::ON(static_cast<engine::Transform*>(nullptr), templ.get());
}

}  // namespace

engine::Transform* EffectBase::ON(engine::Transform* parent, const engine::Entity* templ) {
  if (templ == nullptr) return nullptr;
  return LibraryBase::Create(parent, templ);
}

engine::Transform* EffectBase::ON(engine::Vec3 position, const engine::Entity* templ) {
  engine::Transform* copy = ON(static_cast<engine::Transform*>(nullptr), templ);
  if (copy != nullptr) copy->SetPosition(position);
  return copy;
}

engine::Transform* EffectBase::ON(engine::Vec3 position, engine::Vec3 angle,
                                  std::string_view source) {
  engine::Transform* copy = SpawnFromPath(source);
  if (copy == nullptr) return nullptr;
  // Placing comes after copying, so these values replace the template's own position and rotation.
  copy->SetPosition(position);
  copy->SetEulerAngles(angle);
  return copy;
}

engine::Transform* EffectBase::ON(engine::Vec3 position, std::string_view source) {
  engine::Transform* copy = SpawnFromPath(source);
  if (copy != nullptr) copy->SetPosition(position);
  return copy;
}

}  // namespace sniper
