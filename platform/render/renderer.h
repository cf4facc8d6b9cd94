// Renderers: the components that make an entity visible. One base kind, so one
// GetComponentsInChildren<Renderer>() finds every mesh, skinned mesh and particle renderer.
//
// Materials: a renderer holds a list of material slots (the field "materials"). The
// shared materials are that list as it is. GetMaterials() first gives the renderer its
// own copy of every slot that does not hold one yet ("NAME (Instance)") and puts the
// copies in the slots, so from then on the shared materials are those copies too.
// A renderer keeps every material of its slots alive, including ones made in code, and
// its own copies for as long as it lives (saved lists of them stay valid).
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace engine {

class ParticleSystem;

class Renderer : public Component {
 public:
  const std::vector<Ref<Material>>& GetSharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<Ref<Material>> materials);
  // This renderer's own copies, made on first access per slot.
  std::vector<Ref<Material>> GetMaterials();
  void SetMaterials(std::vector<Ref<Material>> materials) {
    SetSharedMaterials(std::move(materials));
  }
  size_t GetMaterialCount() const { return materials_.size(); }

  // Slot 0: the renderer's own copy (made on first access), or null without slots.
  Material* GetMaterial();
  Material* GetSharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].Get(); }
  // Replaces slot 0 only (adding it to an empty list).
  void SetMaterial(Ref<Material> material);

  // The world-space box the renderer draws inside.
  virtual Bounds GetBounds() const;

  void OnCreate() override;
  void Fields(FieldVisitor& visit) override;

 protected:
  Renderer() = default;

 private:
  void Retain();
  bool OwnsInstance(const Material* m) const;

  std::vector<Ref<Material>> materials_;
  std::vector<std::shared_ptr<Material>> held_;
  // Every copy this renderer made; a copy put back into a slot is not copied again.
  std::vector<std::shared_ptr<Material>> instances_;
};

// Draws the mesh of the MeshFilter on the same entity.
class MeshRenderer : public Renderer {
 public:
  Mesh* GetMesh() const;
  Bounds GetBounds() const override;
};

// Rigid skinning: each vertex follows exactly one bone (the mesh's bone index of that
// vertex), so a ragdoll's bones carry the body parts with them. The bind pose of bone b
// is the mesh's, or else is taken when the renderer is created: the bone's world-to-local
// matrix times the renderer's local-to-world matrix. A vertex whose bone is missing
// follows the renderer's own transform.
class SkinnedMeshRenderer : public Renderer {
 public:
  Mesh* GetSharedMesh() const { return mesh_.Get(); }
  void SetSharedMesh(Ref<Mesh> mesh);
  const std::vector<Ref<Transform>>& GetBones() const { return bones_; }
  void SetBones(std::vector<Ref<Transform>> bones);
  // Takes the bones' current placement as their bind pose.
  void RebindPose();

  // The deformed vertices (and normals, if asked) in world space.
  void BakeWorld(std::vector<Vec3>& positions, std::vector<Vec3>* normals = nullptr) const;
  Bounds GetBounds() const override;

  void OnCreate() override;
  void Fields(FieldVisitor& visit) override;

 private:
  // Mesh space to world space for vertices of bone b (or unbound ones, b < 0).
  Mat4 VertexMatrix(int bone) const;

  Ref<Mesh> mesh_;
  std::shared_ptr<Mesh> held_;
  std::vector<Ref<Transform>> bones_;
  std::vector<Mat4> bindPoses_;
};

enum class ParticleRenderMode { Billboard, StretchedBillboard, HorizontalBillboard };
template <>
struct EnumNames<ParticleRenderMode> {
  static constexpr EnumValueName values[] = {
      {0, "Billboard"}, {1, "StretchedBillboard"}, {2, "HorizontalBillboard"}};
};

// Draws the particles of the ParticleSystem on the same entity as camera-facing quads.
class ParticleSystemRenderer : public Renderer {
 public:
  ParticleRenderMode GetRenderMode() const { return renderMode_; }
  void SetRenderMode(ParticleRenderMode m) { renderMode_ = m; }
  // Stretched billboards are this many times longer than wide per unit of speed.
  float GetLengthScale() const { return lengthScale_; }
  void SetLengthScale(float s) { lengthScale_ = s; }
  ParticleSystem* GetParticleSystem() const;
  Bounds GetBounds() const override;

  void Fields(FieldVisitor& visit) override;

 private:
  ParticleRenderMode renderMode_ = ParticleRenderMode::Billboard;
  float lengthScale_ = 2;
};

}  // namespace engine
