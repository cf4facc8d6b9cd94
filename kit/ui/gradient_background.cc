/*
 * Draws a two-colour vertical gradient behind the scene with a camera and a quad of its own.
 * OnCreate validates its inputs, takes the gradient layers away from the scene camera, then builds
 * the second camera, the mesh and the plane that carries it. SetColor writes the colours into the
 * mesh vertices, and OnUpdate repeats that each frame when updateImmediately is set.
 */
#include "kit/ui/gradient_background.h"

#include <bit>
#include <string>

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"

namespace kit {

namespace {

// Wide enough for any aspect ratio up to 100:1; an orthographic half-height of 1
// makes it span the view exactly.
constexpr float kHalfWidth = 100;
// The camera and the plane both sit at the local origin, so this offset in the vertices is what
// puts the quad in front of the camera.
constexpr float kDistance = 1;

}  // namespace

void GradientBackground::Fields(engine::FieldVisitor& visit) {
  visit("backgroundCam", backgroundCam);
  visit("topColor", topColor);
  visit("bottomColor", bottomColor);
  visit("gradientLayerMask", gradientLayerMask);
  visit("vertexColorOnly", vertexColorOnly);
  visit("updateImmediately", updateImmediately);
}

void GradientBackground::OnCreate() {
  engine::Camera* scene = backgroundCam.Get();
  if (scene == nullptr) {
    engine::Log::Error("Must need reference background camera.");
    return;
  }
  // Checked before anything changes, so a bad mask leaves the scene camera as it was.
  if (gradientLayerMask.bits == 0) {
    engine::Log::Error("GradientBackground: gradientLayerMask names no layer; no gradient is made");
    return;
  }
  // Takes the highest layer in the mask, as an entity is given a single layer: bits 100100 have 26
  // leading zeros, so the layer is 5. An empty mask would give -1, which the check above rules
  // out.
  const int layer = 31 - std::countl_zero(gradientLayerMask.bits);

  // Clearing depth alone keeps the gradient's colours, which a colour clear by the scene camera
  // would wipe out.
  scene->SetClearFlags(engine::CameraClearFlags::Depth);
  // Without this the scene camera would draw the quad too, as an object in the scene.
  scene->SetCullingMask({scene->GetCullingMask().bits & ~gradientLayerMask.bits});

  engine::Entity* camEntity = engine::Entity::Create("GradientCamera", &GetTransform());
  camEntity->GetTransform().SetLocalPosition({0, 0, 0});
  engine::Camera* cam = camEntity->AddComponent<engine::Camera>();
  cam->SetOrthographic(true);
  cam->SetOrthographicSize(1);
  cam->SetClearFlags(engine::CameraClearFlags::Depth);
  cam->SetAllowHDR(false);
  cam->SetAllowMSAA(false);
  // One below the scene camera's depth, so that the gradient is drawn before the scene and ends up
  // behind it.
  cam->SetDepth(scene->GetDepth() - 1);
  cam->SetCullingMask(gradientLayerMask);
  gradientCam = engine::Ref<engine::Camera>(cam);

  mesh = std::make_shared<engine::Mesh>("GradientQuad");
  // The order is top left, top right, bottom left, bottom right; SetColor relies on it. The height
  // of 2 matches the orthographic size of 1, which is half the view's height.
  mesh->SetVertices({{-kHalfWidth, 1, kDistance},
                     {kHalfWidth, 1, kDistance},
                     {-kHalfWidth, -1, kDistance},
                     {kHalfWidth, -1, kDistance}});
  // Two triangles that share the edge between vertices 1 and 2, both wound the same way so that
  // they face the same side.
  mesh->SetTriangles({0, 1, 2, 1, 3, 2});
  SetColor(topColor, bottomColor);
  mesh->RecalculateBounds();

  engine::Entity* plane = engine::Entity::Create("GradientPlane", &GetTransform());
  plane->GetTransform().SetLocalPosition({0, 0, 0});
  plane->AddComponent<engine::MeshFilter>()->SetMesh(engine::Ref<engine::Mesh>(mesh));
  auto* renderer = plane->AddComponent<engine::MeshRenderer>();
  engine::Ref<engine::Material> material = vertexColorOnly;
  if (material.Get() == nullptr) {
    if (auto shader = engine::Shader::Find(GetRuntime(), "Unlit/VertexColor")) {
      engine::Log::Warning(
          "GradientBackground: no vertexColorOnly material; using an unlit "
          "vertex-colour one");
      fallbackMaterial_ = std::make_shared<engine::Material>(shader, "GradientVertexColor");
      material = engine::Ref<engine::Material>(fallbackMaterial_);
    } else {
      engine::Log::Warning(
          "GradientBackground: no vertexColorOnly material; the quad is not drawn");
    }
  }
  renderer->SetMaterial(material);
  plane->SetLayer(layer);
  gradientPlane = engine::Ref<engine::Entity>(plane);
}

void GradientBackground::OnUpdate() {
  // Picks up values written straight to topColor and bottomColor, which otherwise reach the mesh
  // only through SetColor.
  if (updateImmediately) SetColor(topColor, bottomColor);
}

void GradientBackground::SetColor(const engine::Color& top, const engine::Color& bottom) {
  topColor = top;
  bottomColor = bottom;
  // Before the mesh exists the colours are just stored; OnCreate passes them in again once it has
  // built the quad.
  if (mesh == nullptr) return;
  // One colour per vertex, in the vertex order set in OnCreate: the top pair, then the bottom
  // pair, with the blend between them left to interpolation.
  mesh->SetColors({top, top, bottom, bottom});
}

}  // namespace kit
