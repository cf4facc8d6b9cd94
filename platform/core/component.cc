/*
 * Forwards a component's requests to the runtime, which it reaches through its entity. Using a
 * destroyed or unattached component this way raises MissingObjectError.
 */
#include "platform/core/component.h"

#include "platform/core/entity.h"
#include "platform/core/runtime.h"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

void Component::ThrowMissing() const {
  throw MissingObjectError("a destroyed component was used");
}

Transform& Component::GetTransform() const {
  return GetEntity().GetTransform();
}
Runtime& Component::GetRuntime() const {
  return GetEntity().GetRuntime();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the checks below, so a change made while the entity is inactive or the component
  // not yet created is still remembered.
  enabled_ = enabled;
  if (!IsAlive() || entity_ == nullptr || !created_ || !entity_->IsActiveInHierarchy()) return;
  if (enabled)
    GetRuntime().EnableComponent(*this);
  else
    GetRuntime().DisableComponent(*this);
}

// Answers an empty string for a destroyed or unattached component, where GetRuntime alone would
// throw.
std::string Component::GetTypeName() const {
  return IsAlive() && entity_ ? GetRuntime().Types().NameOf(*this) : std::string();
}

TaskHandle Component::StartTask(Routine routine) {
  return GetRuntime().StartTask(*this, std::move(routine));
}
TaskHandle Component::StartTask(Routine routine, TaskHandle& handle) {
  // Passes the address of the caller's handle so that the runtime can fill it before the first
  // step.
  return GetRuntime().StartTask(*this, std::move(routine), &handle);
}
void Component::StopTask(TaskHandle handle) {
  GetRuntime().StopTask(*this, handle);
}
void Component::StopAllTasks() {
  GetRuntime().StopAllTasks(*this);
}

}  // namespace engine
