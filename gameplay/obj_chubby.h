// objChubby: the pop animation of an interface element: from scale 0 it jumps
// to its rest scale plus Power and shrinks along a half cosine back to rest,
// on unscaled time, then disables itself.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

namespace engine {
class Entity;
class Image;
class Transform;
}  // namespace engine

namespace sniper {

class objDefaultScale;

class objChubby : public engine::Component {
 public:
  engine::Ref<engine::Transform> m_transform;
  engine::Ref<engine::Entity> m_gameObject;
  engine::Ref<engine::Image> m_image;
  // The rest scale without an objDefaultScale; the local scale when created.
  engine::Vec3 Scale{1, 1, 1};
  float Power = 0.025f;
  float fSpeed = 1;
  // Phase in radians, 0 to pi.
  float time = 0;
  // Unscaled seconds before the animation starts.
  float delay = 0;
  bool AutoStart = true;
  engine::Ref<objDefaultScale> defaultScale;
  bool is3D = false;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

  // Restarts the wobble; while it runs, only `compulsion` restarts it.
  void ON(float delay, bool compulsion);
  // ON(0, lParam as a boxed bool, false when it is not one).
  void funcON(const engine::Value& wParam, const engine::Value& lParam);
  bool IsAction() const;
  bool IsActive() const;
  engine::Transform* Transform();
  engine::Entity* _Entity();
  engine::Image* Image();

  engine::Vec3 RestScale() const;
};

}  // namespace sniper
