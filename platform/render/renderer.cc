/*
 * Keeps each renderer's material slots in step with the owning pointers behind them, and works out
 * the deformed vertices and world-space boxes of the renderer kinds. Slots, meshes and bones are
 * held as Ref handles, with shared_ptr members beside the first two for ownership. OnCreate()
 * locks the handles filled in by then, and a skinned renderer also takes its bind pose there,
 * which BakeWorld() and its bounds depend on.
 */
#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/transform.h"
#include "platform/render/particle_system.h"

namespace engine {

void Renderer::SetSharedMaterials(std::vector<Ref<Material>> materials) {
  materials_ = std::move(materials);
  Retain();
}

// Two slots sharing material A get two separate copies, both named "A (Instance)", because
// ownership is tested on A itself. A second call finds only owned copies and changes nothing.
std::vector<Ref<Material>> Renderer::GetMaterials() {
  bool changed = false;
  for (auto& slot : materials_) {
    Material* m = slot.Get();
    if (m == nullptr || OwnsInstance(m)) continue;
    auto copy = Material::CopyOf(*m);
    copy->SetName(m->GetName() + " (Instance)");
    instances_.push_back(copy);
    slot = Ref<Material>(copy);
    changed = true;
  }
  if (changed) Retain();
  return materials_;
}

Material* Renderer::GetMaterial() {
  if (materials_.empty()) return nullptr;
  Material* m = materials_[0].Get();
  if (m == nullptr || OwnsInstance(m)) return m;
  auto copy = Material::CopyOf(*m);
  copy->SetName(m->GetName() + " (Instance)");
  instances_.push_back(copy);
  materials_[0] = Ref<Material>(copy);
  Retain();
  return copy.get();
}

void Renderer::SetMaterial(Ref<Material> material) {
  if (materials_.empty())
    materials_.push_back(material);
  else
    materials_[0] = material;
  Retain();
}

Bounds Renderer::GetBounds() const {
  return {GetTransform().GetPosition(), Vec3(0)};
}

void Renderer::OnCreate() {
  Retain();
}

void Renderer::Fields(FieldVisitor& visit) {
  visit("materials", materials_);
}

void Renderer::Retain() {
  held_.clear();
  held_.reserve(materials_.size());
  for (auto& slot : materials_)
    if (auto m = slot.Weak().lock()) held_.push_back(std::move(m));
}

// Compares addresses, which is reliable because instances_ keeps its copies alive, so no other
// material can take one of their addresses.
bool Renderer::OwnsInstance(const Material* m) const {
  return std::any_of(instances_.begin(), instances_.end(),
                     [m](const std::shared_ptr<Material>& x) { return x.get() == m; });
}

Mesh* MeshRenderer::GetMesh() const {
  auto* filter = GetEntity().GetComponent<MeshFilter>();
  return filter ? filter->GetMesh() : nullptr;
}

// The result can be looser than the mesh: a box of half-size 0.5 turned 45 degrees about Y gets
// about 0.707 in X and Z.
Bounds MeshRenderer::GetBounds() const {
  Mesh* mesh = GetMesh();
  if (!mesh) return Renderer::GetBounds();
  return mesh->GetBounds().Transformed(GetTransform().LocalToWorldMatrix());
}

void SkinnedMeshRenderer::SetSharedMesh(Ref<Mesh> mesh) {
  mesh_ = mesh;
  held_ = mesh.Weak().lock();
  if (IsCreated()) RebindPose();
}

void SkinnedMeshRenderer::SetBones(std::vector<Ref<Transform>> bones) {
  bones_ = std::move(bones);
  if (IsCreated()) RebindPose();
}

// The mesh's own poses win only when their count equals the bone count; with 3 poses and 4 bones
// they are ignored entirely.
void SkinnedMeshRenderer::RebindPose() {
  Mesh* mesh = mesh_.Get();
  if (mesh && mesh->GetBindPoses().size() == bones_.size()) {
    bindPoses_ = mesh->GetBindPoses();
    return;
  }
  // At binding the bone's matrices cancel, so the mesh does not jump. With the renderer at x = 5
  // and a bone at x = 6, the pose shifts by -1; moving the bone to 8 then puts mesh origin at 7.
  const Mat4 rendererToWorld = GetTransform().LocalToWorldMatrix();
  bindPoses_.assign(bones_.size(), Mat4(1));
  for (size_t b = 0; b < bones_.size(); ++b)
    if (Transform* bone = bones_[b].Get())
      bindPoses_[b] = bone->WorldToLocalMatrix() * rendererToWorld;
}

Mat4 SkinnedMeshRenderer::VertexMatrix(int bone) const {
  if (bone >= 0 && static_cast<size_t>(bone) < bones_.size() &&
      static_cast<size_t>(bone) < bindPoses_.size())
    if (Transform* t = bones_[bone].Get()) return t->LocalToWorldMatrix() * bindPoses_[bone];
  return GetTransform().LocalToWorldMatrix();
}

void SkinnedMeshRenderer::BakeWorld(std::vector<Vec3>& positions,
                                    std::vector<Vec3>* normals) const {
  positions.clear();
  if (normals) normals->clear();
  Mesh* mesh = mesh_.Get();
  if (!mesh) return;
  const auto& v = mesh->GetVertices();
  const auto& n = mesh->GetNormals();
  const auto& bones = mesh->GetBoneIndices();
  // One matrix per bone, plus the renderer's for unbound vertices at the end.
  std::vector<Mat4> matrices(bones_.size() + 1);
  // Computed once per bone, so the matrix products do not repeat for each vertex.
  for (size_t b = 0; b < bones_.size(); ++b) matrices[b] = VertexMatrix(static_cast<int>(b));
  matrices.back() = VertexMatrix(-1);
  positions.resize(v.size());
  if (normals) normals->resize(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    int b = i < bones.size() ? bones[i] : -1;
    const Mat4& m =
        (b >= 0 && static_cast<size_t>(b) < bones_.size()) ? matrices[b] : matrices.back();
    positions[i] = Vec3(m * Vec4(v[i], 1));
    if (normals && i < n.size()) {
      // The inverse transpose keeps normals perpendicular under uneven scale: scaling by (2, 1, 1)
      // takes (1, 1, 0) to (0.5, 1, 0) before normalizing.
      Vec3 d = glm::mat3(glm::transpose(glm::inverse(m))) * n[i];
      (*normals)[i] = glm::length(d) > 0 ? glm::normalize(d) : d;
    }
  }
}

// Bakes every vertex on each call, so the cost grows with the mesh.
Bounds SkinnedMeshRenderer::GetBounds() const {
  std::vector<Vec3> p;
  BakeWorld(p);
  if (p.empty()) return Renderer::GetBounds();
  Vec3 lo = p.front(), hi = p.front();
  for (auto& x : p) {
    lo = glm::min(lo, x);
    hi = glm::max(hi, x);
  }
  return Bounds::FromMinMax(lo, hi);
}

void SkinnedMeshRenderer::OnCreate() {
  Renderer::OnCreate();
  held_ = mesh_.Weak().lock();
  RebindPose();
}

void SkinnedMeshRenderer::Fields(FieldVisitor& visit) {
  Renderer::Fields(visit);
  visit("mesh", mesh_);
  visit("bones", bones_);
}

ParticleSystem* ParticleSystemRenderer::GetParticleSystem() const {
  return GetEntity().GetComponent<ParticleSystem>();
}

Bounds ParticleSystemRenderer::GetBounds() const {
  ParticleSystem* ps = GetParticleSystem();
  // An empty system must leave here, since the infinite starting corners below would give a NaN
  // centre.
  if (!ps || ps->GetParticleCount() == 0) return Renderer::GetBounds();
  Vec3 lo(INFINITY), hi(-INFINITY);
  for (auto& p : ps->GetParticles()) {
    Vec3 w = ps->WorldPosition(p);
    // Pads by half the size: a particle of size 0.2 at x = 1 covers 0.9 to 1.1.
    Vec3 r(p.size * 0.5f);
    lo = glm::min(lo, w - r);
    hi = glm::max(hi, w + r);
  }
  return Bounds::FromMinMax(lo, hi);
}

void ParticleSystemRenderer::Fields(FieldVisitor& visit) {
  Renderer::Fields(visit);
  visit("renderMode", renderMode_);
  visit("lengthScale", lengthScale_);
}

}  // namespace engine
