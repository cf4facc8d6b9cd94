// CollisionDetector: a box or sphere on its entity, tested every frame against
// chosen layers. Every collider found raises OnDetectCollision with its entity
// (again each frame it stays inside: there is no enter or leave); a frame with
// none raises OnDetectNothing once. Also point-in-box tests against the probe's
// own box or a box collider.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/event.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"

namespace kit {

enum class CollisionDetectorShape { Box = 0, Sphere = 1 };
}  // namespace kit

template <>
struct engine::EnumNames<kit::CollisionDetectorShape> {
  static constexpr engine::EnumValueName values[] = {{0, "Box"}, {1, "Sphere"}};
};

namespace kit {

class CollisionDetector : public engine::Component {
 public:
  class DetectEvent : public engine::Event<engine::Entity*> {};

  DetectEvent OnDetectCollision;
  engine::Event<> OnDetectNothing;
  CollisionDetectorShape shape = CollisionDetectorShape::Box;
  engine::Vec3 centerOffset{0, 0, 0};  // in the entity's local space
  engine::Vec3 size{0, 0, 0};          // box, local units
  engine::LayerMask layerMask;
  float radius = 0;  // sphere, local units (scaled by the world scale on x)
  // The most colliders reported per frame; read when created.
  int resultLength = 5;
  // Whether the last frame reported at least one collider.
  bool detectPlayer = false;

  engine::Vec3 Size() const { return size; }
  void Size(engine::Vec3 value) { size = value; }
  float Radius() const { return radius; }
  void Radius(float value) { radius = value; }
  // This frame's colliders first, the rest empty.
  const std::vector<engine::Ref<engine::Collider>>& CollisionResults() const {
    return collisionResults;
  }
  bool DetectedCollision() const { return detectedCollision; }

  void OnCreate() override;
  void OnUpdate() override;
  void Fields(engine::FieldVisitor& visit) override;

  // Forgets the last result.
  void Clear();
  // The listeners the event holds now, bound in content and added in code.
  static int GetListenerNumber(const engine::EventBase& event);

  // Axis-aligned, in world space: the centre is the entity's position plus the
  // unrotated, unscaled offset; the half extents are the world scale times the
  // size times 0.5. Only the flagged axes are tested; the faces count as inside.
  bool CheckInsideDetector(engine::Vec3 pos, bool checkX, bool checkY, bool checkZ) const;
  // Strictly inside the box collider's box, in its own space (its faces are outside).
  static bool PointInOABB(engine::Vec3 point, const engine::BoxCollider& box);
  // Inside the probe's box in this entity's space (rotation and scale honoured)
  // on the flagged axes; the faces count as inside.
  bool PointInOABB(engine::Vec3 point, bool checkX, bool checkY, bool checkZ) const;

 private:
  engine::Transform& Trans() const;

  engine::Ref<engine::Transform> trans;
  std::vector<engine::Ref<engine::Collider>> collisionResults;
  // What the overlap queries write into; the refs above hold the same colliders safely.
  std::vector<engine::Collider*> queryBuffer;
  bool detectedCollision = false;
};

}  // namespace kit
