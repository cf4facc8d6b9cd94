/*
 * Turns a frame's opaque mesh slots into static and instanced batches and puts both kinds in one
 * drawing order. Begin() clears the frame's lists, Add() files each slot as a pending static or
 * moving draw by how long its transform stamp has held, and End() builds the batches, so the three
 * must run in that order. Static draws are merged again only when their member list differs from
 * the last one, while moving draws are regrouped every frame. Order() holds indexes into lists
 * that End() rewrites, so its entries are good until the next End().
 */
#include "platform/gles/draw_batches.h"

#include <algorithm>
#include <cstring>

#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"

namespace engine {
namespace {

// Forget() runs every 60 frames, so an entry goes 121 to 180 frames after it was last seen: one
// seen in frame 59 goes in frame 180, one seen in frame 60 stays until frame 240.
constexpr uint64_t kForgetFrames = 120;

BatchShading ShadingOf(ShaderTechnique t) {
  switch (t) {
    case ShaderTechnique::Standard:
      return BatchShading::Lit;
    case ShaderTechnique::Toon:
      return BatchShading::Toon;
    case ShaderTechnique::DeadGrey:
      return BatchShading::Dead;
    default:
      return BatchShading::Unlit;
  }
}

void CopyTint(float* out, Color c) {
  out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
}

template <class Map>
void Forget(Map& map, uint64_t frame) {
  for (auto it = map.begin(); it != map.end();) {
    if (it->second.seen + kForgetFrames < frame)
      it = map.erase(it);
    else
      ++it;
  }
}

}  // namespace

// The 2500 limit has to match the one in GlRenderer's DrawScene, which skips the mesh slots
// accepted here and draws slots from 2500 up as transparent.
bool DrawBatches::Takes(const Material& m) {
  const Shader* s = m.GetShader();
  return s && !s->GetOptions().transparent && m.GetRenderQueue() < 2500;
}

// Cached per material and worked out again only when its version changes. When takes is false the
// other fields may date from an earlier version, so callers test it first. The reference survives
// later insertions, since unordered_map does not move its elements; Add() relies on that for
// lastBody.
const DrawBatches::MaterialInfo& DrawBatches::Info(Material& m) {
  MaterialInfo& info = materials_[m.GetInstanceId()];
  info.seen = frame_;
  if (info.version == m.GetVersion()) return info;
  info.version = m.GetVersion();
  info.takes = Takes(m);
  if (!info.takes) return info;
  const Shader& s = *m.GetShader();
  const ShaderOptions& o = s.GetOptions();
  BatchState& b = info.body;
  // Starting from the defaults keeps leftovers of an earlier shader from splitting draws. Layer
  // and slot stay at their defaults here; Add() fills them in on its own copy.
  b = BatchState{};
  b.shading = ShadingOf(s.GetTechnique());
  b.vertexColor = o.vertexColor;
  b.doubleSided = o.doubleSided;
  // Only the dead shading reads it; elsewhere it would only split draws.
  if (b.shading == BatchShading::Dead)
    b.desaturation = m.HasProperty("_Desaturation") ? m.GetFloat("_Desaturation") : 1.0f;
  b.texture = m.HasProperty("_MainTex") ? m.GetMainTexture() : nullptr;
  b.queue = m.GetRenderQueue();
  info.color = m.GetColor();
  info.outlineShader = o.outline;
  if (o.outline) {
    info.outlineColor = m.GetColor("_OutlineColor");
    info.outline = std::max(0.0f, m.GetFloat("_Outline"));
  }
  return info;
}

void DrawBatches::Begin() {
  ++frame_;
  order_counter_ = 0;
  staticNow_.clear();
  moving_.clear();
}

void DrawBatches::Add(MeshRenderer& r) {
  Mesh* mesh = r.GetMesh();
  if (!mesh || mesh->GetTriangles().empty()) return;
  Record& rec = records_[r.GetInstanceId()];
  const uint64_t stamp = r.GetTransform().WorldStamp();
  // Begin() has raised frame_ to at least 1, so seen == 0 marks a new record. A renderer first
  // added in frame 1 and then every frame without moving reaches 30 in frame 31 and turns static;
  // a new stamp starts the count over. A second Add() in the same frame does not count.
  if (rec.seen == 0 || stamp != rec.stamp) {
    rec.stamp = stamp;
    rec.still = 0;
  } else if (rec.seen != frame_ && rec.still < kSettleFrames) {
    ++rec.still;
  }
  rec.seen = frame_;
  auto& into = rec.still >= kSettleFrames ? staticNow_ : moving_;
  const int layer = r.GetEntity().GetLayer();
  const auto& slots = r.GetSharedMaterials();
  // The last body drawn: an opaque slot that draws the same again changes no pixel.
  const MaterialInfo* lastBody = nullptr;
  for (size_t i = 0; i < slots.size(); ++i) {
    Material* m = slots[i].Get();
    if (!m || !m->GetShader()) continue;
    const MaterialInfo& info = Info(*m);
    if (!info.takes) continue;
    Member member{
        r.GetInstanceId(),  static_cast<int>(i), false,           stamp, mesh->GetInstanceId(),
        mesh->GetVersion(), m->GetInstanceId(),  m->GetVersion(), layer};
    // An outline shader in a later slot adds only its hull around what slot 0 drew.
    if (!info.outlineShader || i == 0) {
      // Neither body carries a layer or slot yet, so two slots of one renderer compare by look and
      // colour alone.
      const bool same = lastBody && lastBody->body == info.body &&
                        std::memcmp(&lastBody->color, &info.color, sizeof(Color)) == 0;
      if (!same) {
        BatchState s = info.body;
        s.layer = layer;
        s.slot = static_cast<int>(i);
        into.push_back({&r, mesh, s, info.color, member, order_counter_++});
      }
      lastBody = &info;
    }
    // A hull takes its order number after the body of its slot, so with equal queue and slot it
    // sorts behind that body.
    if (info.outlineShader) {
      BatchState s;
      s.hull = true;
      s.outline = info.outline;
      s.queue = info.body.queue;
      s.layer = layer;
      s.slot = static_cast<int>(i);
      member.hull = true;
      Color c = info.outlineColor;
      into.push_back({&r, mesh, s, Color(c.r, c.g, c.b, 1.0f), member, order_counter_++});
    }
  }
}

void DrawBatches::End() {
  members_.clear();
  for (const Pending& p : staticNow_) members_.push_back(p.member);
  // Members carry the transform stamp and the mesh and material versions, so a draw that moved,
  // changed, came or went shows up here, and so does a different arrival order.
  if (members_ != lastMembers_) {
    Rebuild();
    std::swap(members_, lastMembers_);
  }

  instanced_.clear();
  instanceBatchOf_.resize(moving_.size());
  for (size_t k = 0; k < moving_.size(); ++k) {
    const Pending& p = moving_[k];
    int g = 0;
    const int n = static_cast<int>(instanced_.size());
    while (g < n && !(instanced_[g].mesh == p.mesh && instanced_[g].state == p.state)) ++g;
    if (g == n) instanced_.push_back({p.state, p.mesh, 0, 0, p.order});
    ++instanced_[g].count;
    instanceBatchOf_[k] = g;
  }
  // Counts become offsets, then count restarts at 0 as the write position and ends at its old
  // value. Moving draws in groups 0, 1, 0, 1, 1 give counts 2 and 3 and offsets 0 and 2, and land
  // in instances 0, 2, 1, 3, 4.
  int first = 0;
  for (InstanceBatch& b : instanced_) {
    b.first = first;
    first += b.count;
    b.count = 0;
  }
  instances_.resize(moving_.size());
  for (size_t k = 0; k < moving_.size(); ++k) {
    InstanceBatch& b = instanced_[instanceBatchOf_[k]];
    BatchInstance& inst = instances_[b.first + b.count++];
    const Mat4 model = moving_[k].renderer->GetTransform().LocalToWorldMatrix();
    std::memcpy(inst.model, &model[0][0], sizeof inst.model);
    CopyTint(inst.tint, moving_[k].tint);
  }

  order_.clear();
  for (size_t i = 0; i < statics_.size(); ++i) order_.push_back({true, static_cast<int>(i)});
  for (size_t i = 0; i < instanced_.size(); ++i) order_.push_back({false, static_cast<int>(i)});
  auto orderOf = [this](const Entry& e) {
    return e.isStatic ? statics_[e.index].order : instanced_[e.index].order;
  };
  std::sort(order_.begin(), order_.end(), [&](const Entry& a, const Entry& b) {
    const BatchState &sa = StateOf(a), &sb = StateOf(b);
    if (sa.queue != sb.queue) return sa.queue < sb.queue;
    if (sa.slot != sb.slot) return sa.slot < sb.slot;
    return orderOf(a) < orderOf(b);
  });

  if (frame_ % 60 == 0) {
    Forget(records_, frame_);
    Forget(materials_, frame_);
  }
}

void DrawBatches::Rebuild() {
  // This frame's static draws grouped by state, in the order they came, into the lists
  // of the rebuild before last, so that a renderer coming and going reuses their storage.
  std::vector<StaticBatch>& next = spareStatics_;
  std::vector<std::vector<Member>>& nextMembers = spareMembers_;
  size_t groups = 0;
  groupOf_.resize(staticNow_.size());
  for (size_t k = 0; k < staticNow_.size(); ++k) {
    const Pending& p = staticNow_[k];
    size_t g = 0;
    while (g < groups && !(next[g].state == p.state)) ++g;
    if (g == groups) {
      if (next.size() == groups) next.emplace_back(), nextMembers.emplace_back();
      next[g].state = p.state;
      next[g].order = p.order;
      next[g].vertices.clear();
      next[g].indices.clear();
      nextMembers[g].clear();
      ++groups;
    }
    nextMembers[g].push_back(p.member);
    groupOf_[k] = static_cast<int>(g);
  }
  next.resize(groups);
  nextMembers.resize(groups);
  for (size_t g = 0; g < groups; ++g) {
    StaticBatch& b = next[g];
    // A group whose members are as they were keeps its vertices (and its upload).
    bool kept = false;
    // States are unique within a list, so at most one old batch fits, and taking its vectors robs
    // no other group. The version comes along, which marks the vertices as unchanged.
    for (size_t o = 0; o < statics_.size() && !kept; ++o) {
      if (!(statics_[o].state == b.state) || staticMembers_[o] != nextMembers[g]) continue;
      b.version = statics_[o].version;
      std::swap(b.vertices, statics_[o].vertices);
      std::swap(b.indices, statics_[o].indices);
      kept = true;
    }
    if (kept) continue;
    b.version = ++versions_;
    for (size_t k = 0; k < staticNow_.size(); ++k) {
      if (groupOf_[k] != static_cast<int>(g)) continue;
      const Pending& p = staticNow_[k];
      const Mesh& mesh = *p.mesh;
      const Mat4 model = p.renderer->GetTransform().LocalToWorldMatrix();
      const auto& pos = mesh.GetVertices();
      const auto& n = mesh.GetNormals();
      const auto& uv = mesh.GetUv();
      const auto& col = mesh.GetColors();
      // Mesh indices count from 0, so they are shifted by the vertices merged before: after a mesh
      // of 24 vertices, index 2 of the next one becomes 26.
      const uint32_t base = static_cast<uint32_t>(b.vertices.size());
      for (size_t i = 0; i < pos.size(); ++i) {
        BatchVertex v;
        // The same products the mesh program forms with a model matrix.
        const Vec4 w = model * Vec4(pos[i], 1.0f);
        const Vec3 nn = glm::mat3(model) * (i < n.size() ? n[i] : Vec3(0));
        const Vec2 t = i < uv.size() ? uv[i] : Vec2(0);
        const Color c = i < col.size() ? col[i] : Color::White();
        v.px = w.x, v.py = w.y, v.pz = w.z;
        v.nx = nn.x, v.ny = nn.y, v.nz = nn.z;
        v.u = t.x, v.v = t.y;
        v.r = c.r, v.g = c.g, v.b = c.b, v.a = c.a;
        CopyTint(v.tint, p.tint);
        b.vertices.push_back(v);
      }
      for (uint32_t i : mesh.GetTriangles()) b.indices.push_back(base + i);
    }
  }
  std::swap(statics_, spareStatics_);
  std::swap(staticMembers_, spareMembers_);
}

}  // namespace engine
