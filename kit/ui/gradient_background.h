// GradientBackground: a vertical two-colour gradient behind a scene. It makes
// its own orthographic camera and a vertex-coloured quad on a layer of their
// own, draws them just before the scene camera, and stops the scene camera
// clearing the colour buffer.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace kit {

class GradientBackground : public engine::Component {
 public:
  engine::Ref<engine::Camera> backgroundCam;
  engine::Color topColor{0, 0, 1, 1};
  engine::Color bottomColor{1, 1, 1, 1};
  // Meant to hold one layer; with several, the quad goes on the highest.
  engine::LayerMask gradientLayerMask;
  engine::Ref<engine::Material> vertexColorOnly;
  // Re-applies topColor and bottomColor every frame.
  bool updateImmediately = false;

  // Stores both colours and recolours the quad, when there is one.
  void SetColor(const engine::Color& top, const engine::Color& bottom);

  engine::Mesh* GetMesh() const { return mesh.get(); }
  engine::Camera* GradientCamera() const { return gradientCam.Get(); }
  engine::Entity* GradientPlane() const { return gradientPlane.Get(); }

  void OnCreate() override;
  void OnUpdate() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  std::shared_ptr<engine::Mesh> mesh;
  engine::Ref<engine::Camera> gradientCam;
  engine::Ref<engine::Entity> gradientPlane;
  // The stand-in made when no vertex-colour material is set.
  std::shared_ptr<engine::Material> fallbackMaterial_;
};

}  // namespace kit
