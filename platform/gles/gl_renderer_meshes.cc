/*
 * Turns the engine's meshes, textures and render textures into GL objects and issues the mesh
 * draws that use them. Upload, TextureFor and TargetFor are caches keyed by instance id: each
 * stamps its record with the current frame, rebuilds it when the source's version or size differs,
 * and leaves Evict to delete what has gone unused. Opaque meshes can go through PrepareBatches,
 * which must run before DrawBatch as it fills the buffers the batches read. Single meshes and
 * skinned ones go through SetMaterialState, then DrawBodyAndHull. Both paths share one program,
 * whose model matrix and tint are vertex attributes rather than uniforms, so one shader serves
 * merged, instanced and single draws.
 */
#include "platform/gles/gl_renderer_impl.h"

#include <algorithm>
#include <cstddef>

#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace engine {

using gl_detail::FillVertices;
using gl_detail::GpuBatch;
using gl_detail::GpuMesh;
using gl_detail::GpuTarget;
using gl_detail::GpuTexture;
using gl_detail::kDead;
using gl_detail::kLit;
using gl_detail::kModelAttribute;
using gl_detail::kTintAttribute;
using gl_detail::kToon;
using gl_detail::kUnlit;
using gl_detail::MakeMeshBuffers;
using gl_detail::MakeTexture;
using gl_detail::MeshAttributes;
using gl_detail::MeshVertex;

namespace gl_detail {

// Leaves the new texture bound to the active unit, so a caller must bind its own texture
// afterwards. A null `rgba` would allocate the storage without filling it.
GLuint MakeTexture(int w, int h, const uint8_t* rgba) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // No mipmaps are made, so the filter must be one that needs none: GL's default minifying filter
  // would leave the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

// Records into the bound vertex array and takes its data from the buffer bound to GL_ARRAY_BUFFER
// at this moment, so both must be bound first. The offsets count floats of 4 bytes: position 0,
// normal 12, uv 24, colour 32, ending at 48. A larger stride leaves room for further fields after
// those.
void MeshAttributes(GLsizei stride) {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
}

void MakeMeshBuffers(GLuint& vao, GLuint& vbo, GLuint& ibo, GLsizei stride) {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  // The vertex array is bound before the index buffer because it remembers that binding; later
  // uploads and draws need only bind the vertex array to reach the right indices.
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  MeshAttributes(stride);
}

// Interleaves the mesh's separate arrays, with `positions` deciding the vertex count. Null
// `normals` means the mesh's own. An array that is too short is filled up rather than read past
// its end: zero normal, zero uv, white colour. White keeps the tint unchanged where colours are
// multiplied in.
void FillVertices(const Mesh& mesh, const std::vector<Vec3>& positions,
                  const std::vector<Vec3>* normals, std::vector<MeshVertex>& out) {
  const auto& n = normals ? *normals : mesh.GetNormals();
  const auto& uv = mesh.GetUv();
  const auto& col = mesh.GetColors();
  out.resize(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    MeshVertex& v = out[i];
    v.px = positions[i].x, v.py = positions[i].y, v.pz = positions[i].z;
    Vec3 nn = i < n.size() ? n[i] : Vec3(0);
    v.nx = nn.x, v.ny = nn.y, v.nz = nn.z;
    Vec2 t = i < uv.size() ? uv[i] : Vec2(0);
    v.u = t.x, v.v = t.y;
    Color c = i < col.size() ? col[i] : Color::White();
    v.r = c.r, v.g = c.g, v.b = c.b, v.a = c.a;
  }
}

}  // namespace gl_detail

// Returns null for a mesh without triangles, so callers skip the draw. The version is recorded
// even then, and an empty mesh is not uploaded again until it changes. The pointer stays valid
// while other meshes are added, since unordered_map does not move its elements, but not after
// Evict erases the record.
GpuMesh* GlRenderer::Impl::Upload(Mesh& mesh) {
  GpuMesh& g = meshes[mesh.GetInstanceId()];
  g.lastUsed = frame;
  if (g.vao && g.version == mesh.GetVersion()) return g.indexCount ? &g : nullptr;
  if (!g.vao) MakeMeshBuffers(g.vao, g.vbo, g.ibo, sizeof(MeshVertex));
  glBindVertexArray(g.vao);
  // `skinVertices` is scratch space shared with DrawSkinned; its contents matter only until
  // glBufferData has copied them.
  FillVertices(mesh, mesh.GetVertices(), nullptr, skinVertices);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, skinVertices.size() * sizeof(MeshVertex), skinVertices.data(),
               GL_STATIC_DRAW);
  const auto& tri = mesh.GetTriangles();
  // No index buffer is bound here: the one held by the vertex array bound above receives the data.
  // Refilling the same buffer names also keeps `instanceVao` valid, as it refers to those buffers.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, tri.size() * sizeof(uint32_t), tri.data(), GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(tri.size());
  g.version = mesh.GetVersion();
  return g.indexCount ? &g : nullptr;
}

// On a cache hit no GL state changes. On a rebuild the target's framebuffer stays bound, with its
// own viewport and the scissor test off, so a caller in the middle of another view has to restore
// them.
GpuTarget* GlRenderer::Impl::TargetFor(RenderTexture& rt) {
  GpuTarget& t = targets[rt.GetInstanceId()];
  t.lastUsed = frame;
  // GL cannot attach an image of zero size, so each side is at least one pixel.
  int w = std::max(1, rt.GetWidth()), h = std::max(1, rt.GetHeight());
  if (t.fbo && t.width == w && t.height == h && t.depthBits == rt.GetDepth()) return &t;
  if (!t.fbo) {
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.texture);
  }
  glBindTexture(GL_TEXTURE_2D, t.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
  // The old depth buffer goes while this framebuffer is bound, which also detaches it; a target
  // whose depth became 0 thus ends with no depth attachment.
  if (t.depth) {
    glDeleteRenderbuffers(1, &t.depth);
    t.depth = 0;
  }
  if (rt.GetDepth() > 0) {
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER,
                          rt.GetDepth() > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  }
  // Recorded before the completeness check, so a target that fails is logged once per rebuild and
  // not on every use.
  t.width = w, t.height = h, t.depthBits = rt.GetDepth();
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("renderer: the render texture " + rt.GetName() + " cannot be drawn into");
  // A new target starts clear rather than with whatever the driver left in it.
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  return &t;
}

// Gives `fallback` for a null texture, an unknown kind, an empty size or a pixel count that does
// not match the size. May change the texture binding of the active unit, so callers bind the
// result themselves.
GLuint GlRenderer::Impl::TextureFor(Texture* t, GLuint fallback) {
  if (!t) return fallback;
  if (auto* rt = dynamic_cast<RenderTexture*>(t)) {
    // TargetFor may bind and clear another framebuffer in the middle of a draw. The current one is
    // remembered and rebound, and UseView then restores its viewport; framebuffer 0 is the window.
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    GLuint tex = TargetFor(*rt)->texture;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fbo));
    UseView(fbo == 0);
    return tex;
  }
  auto* t2 = dynamic_cast<Texture2D*>(t);
  if (!t2 || t2->GetWidth() <= 0 || t2->GetHeight() <= 0) return fallback;
  GpuTexture& g = textures[t2->GetInstanceId()];
  g.lastUsed = frame;
  if (g.texture && g.version == t2->GetVersion()) return g.texture;
  const auto& px = t2->GetPixels32();
  // The version is not recorded here, so the texture is tried again on its next use.
  if (px.size() != static_cast<size_t>(t2->GetWidth()) * t2->GetHeight()) return fallback;
  // Rows are bottom-up on both sides, so the pixels go up as they are.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (g.texture && g.width == t2->GetWidth() && g.height == t2->GetHeight()) {
    // Refilled at the same size: into the spare, made once, then the two trade places.
    if (!g.spare)
      g.spare = MakeTexture(g.width, g.height, reinterpret_cast<const uint8_t*>(px.data()));
    else {
      glBindTexture(GL_TEXTURE_2D, g.spare);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, g.width, g.height, GL_RGBA, GL_UNSIGNED_BYTE,
                      px.data());
    }
    // With A holding the first version, the second goes into a new B and A becomes the spare; the
    // third overwrites A and B becomes the spare.
    std::swap(g.texture, g.spare);
  } else {
    // At a new size neither texture can be refilled in place, so both go and the spare is made
    // again at the next refill.
    if (g.texture) glDeleteTextures(1, &g.texture);
    if (g.spare) glDeleteTextures(1, &g.spare);
    g.spare = 0;
    g.texture =
        MakeTexture(t2->GetWidth(), t2->GetHeight(), reinterpret_cast<const uint8_t*>(px.data()));
    g.width = t2->GetWidth();
    g.height = t2->GetHeight();
  }
  g.version = t2->GetVersion();
  return g.texture;
}

// Must run with the context current. Looks only on every 60th frame and drops what has been idle
// for more than 300: something last used in frame 100 passes the limit at 401 and is deleted at
// 420. A resource needed later is simply built again by its cache method.
void GlRenderer::Impl::Evict() {
  constexpr uint64_t kKeep = 300;
  if (frame % 60 != 0) return;
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (it->second.lastUsed + kKeep < frame) {
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      glDeleteVertexArrays(1, &it->second.vao);
      if (it->second.instanceVao) glDeleteVertexArrays(1, &it->second.instanceVao);
      it = meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures.begin(); it != textures.end();) {
    if (it->second.lastUsed + kKeep < frame) {
      glDeleteTextures(1, &it->second.texture);
      if (it->second.spare) glDeleteTextures(1, &it->second.spare);
      it = textures.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = targets.begin(); it != targets.end();) {
    if (it->second.lastUsed + kKeep < frame) {
      glDeleteFramebuffers(1, &it->second.fbo);
      glDeleteTextures(1, &it->second.texture);
      if (it->second.depth) glDeleteRenderbuffers(1, &it->second.depth);
      it = targets.erase(it);
    } else {
      ++it;
    }
  }
}

// Uniforms belong to the program in use, so this comes before any other `mu` uniform is set.
void GlRenderer::Impl::UseMeshProgram(const Mat4& viewProj, float aspect) {
  glUseProgram(meshProgram);
  glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, &viewProj[0][0]);
  glUniform1f(mu.aspect, aspect);
  glUniform3f(mu.lightDir, lightDir.x, lightDir.y, lightDir.z);
  glUniform3f(mu.lightColor, lightColor.r, lightColor.g, lightColor.b);
  glUniform1f(mu.ambient, lightAmbient);
}

// A mat4 attribute takes four locations, one per column. The value is read where those arrays are
// disabled, as in the vertex arrays of single and merged meshes, and applies to every vertex of
// the draw.
void GlRenderer::Impl::ModelConstant(const Mat4& model) {
  for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(kModelAttribute + c, &model[c][0]);
}

// Uploads a merged batch only when its version changed, while instance data is sent anew on each
// call.
void GlRenderer::Impl::PrepareBatches() {
  batches.Begin();
  for (Renderer* r : renderers)
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) batches.Add(*mr);
  batches.End();
  const auto& statics = batches.Statics();
  // Batches beyond the new count lose their GL objects before the resize drops their names: going
  // from 5 to 3 deletes those at 3 and 4.
  for (size_t i = statics.size(); i < staticGpu.size(); ++i) {
    glDeleteBuffers(1, &staticGpu[i].vbo);
    glDeleteBuffers(1, &staticGpu[i].ibo);
    glDeleteVertexArrays(1, &staticGpu[i].vao);
  }
  staticGpu.resize(statics.size());
  for (size_t i = 0; i < statics.size(); ++i) {
    GpuBatch& g = staticGpu[i];
    if (g.vao && g.version == statics[i].version) continue;
    if (!g.vao) {
      constexpr GLsizei stride = sizeof(BatchVertex);
      MakeMeshBuffers(g.vao, g.vbo, g.ibo, stride);
      glEnableVertexAttribArray(kTintAttribute);
      glVertexAttribPointer(kTintAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offsetof(BatchVertex, tint)));
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, statics[i].vertices.size() * sizeof(BatchVertex),
                 statics[i].vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, statics[i].indices.size() * sizeof(uint32_t),
                 statics[i].indices.data(), GL_STATIC_DRAW);
    g.indexCount = static_cast<GLsizei>(statics[i].indices.size());
    g.version = statics[i].version;
  }
  const auto& instances = batches.Instances();
  // All instanced batches share this one buffer, each reading its own range from `first`.
  if (!instances.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, instances.size() * sizeof(BatchInstance), instances.data(),
                 GL_STREAM_DRAW);
  }
  // Unbound so that a later index buffer binding cannot alter the last batch's vertex array.
  glBindVertexArray(0);
}

// Draws one batch as opaque: blending off, depth writes on. A hull entry is a draw of its own,
// with the state DrawBodyAndHull uses for outlines.
void GlRenderer::Impl::DrawBatch(const DrawBatches::Entry& e, const Mat4& viewProj, float aspect) {
  const BatchState& s = batches.StateOf(e);
  GLsizei indexCount = 0, instanceCount = 0;
  if (e.isStatic) {
    const GpuBatch& g = staticGpu[e.index];
    if (!g.indexCount) return;
    indexCount = g.indexCount;
  } else {
    const InstanceBatch& b = batches.Instanced()[e.index];
    GpuMesh* g = Upload(*b.mesh);
    if (!g || !b.count) return;
    if (!g->instanceVao) {
      glGenVertexArrays(1, &g->instanceVao);
      glBindVertexArray(g->instanceVao);
      glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
      MeshAttributes(sizeof(MeshVertex));
      // Locations 4 to 8, the model columns and the tint, advance once per instance instead of
      // once per vertex. Their pointers are set at each draw because the range differs by batch.
      for (GLuint a = kModelAttribute; a <= kTintAttribute; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
      }
    }
    indexCount = g->indexCount;
    instanceCount = b.count;
  }
  // Texture binding may visit a render texture's framebuffer, so it goes first.
  GLuint tex = s.hull ? whiteTexture : TextureFor(s.texture, whiteTexture);
  UseMeshProgram(viewProj, aspect);
  glUniform1i(mu.mode, s.hull ? kUnlit : static_cast<int>(s.shading));
  glUniform1i(mu.vertexColor, !s.hull && s.vertexColor ? 1 : 0);
  glUniform1f(mu.desaturation, s.desaturation);
  glUniform1f(mu.outline, s.hull ? s.outline : 0.0f);
  glUniform1i(mu.tex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, tex);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  if (s.hull) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
  } else if (s.doubleSided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  }
  ++drawCalls_;
  if (e.isStatic) {
    glBindVertexArray(staticGpu[e.index].vao);
    // Merged vertices need no model matrix of their own, so the identity takes its place.
    ModelConstant(Mat4(1.0f));
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
  } else {
    const InstanceBatch& b = batches.Instanced()[e.index];
    glBindVertexArray(meshes[b.mesh->GetInstanceId()].instanceVao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    constexpr GLsizei stride = sizeof(BatchInstance);
    // ES 3.0 has no base instance for a draw, so the batch's start goes into the pointers: with
    // `first` 10, column 2 begins at 10 strides plus 32 bytes.
    const size_t base = static_cast<size_t>(b.first) * stride;
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + c * 16));
    glVertexAttribPointer(kTintAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(BatchInstance, tint)));
    glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, instanceCount);
  }
  if (s.hull) glCullFace(GL_BACK);
}

// Sets everything but culling, tint and outline width, which DrawBodyAndHull sets for each pass.
// The material must have a shader.
void GlRenderer::Impl::SetMaterialState(Material& m, int slot, const Mat4& model,
                                        const Mat4& viewProj, float aspect, bool& drawBody,
                                        bool& drawHull) {
  Shader* s = m.GetShader();
  const ShaderOptions& o = s->GetOptions();
  int mode = kUnlit;
  switch (s->GetTechnique()) {
    case ShaderTechnique::Standard:
      mode = kLit;
      break;
    case ShaderTechnique::Toon:
      mode = kToon;
      break;
    case ShaderTechnique::DeadGrey:
      mode = kDead;
      break;
    default:
      mode = kUnlit;
      break;
  }
  UseMeshProgram(viewProj, aspect);
  ModelConstant(model);
  glUniform1i(mu.mode, mode);
  glUniform1i(mu.vertexColor, o.vertexColor ? 1 : 0);
  glUniform1f(mu.desaturation, m.HasProperty("_Desaturation") ? m.GetFloat("_Desaturation") : 1.0f);
  glUniform1i(mu.tex, 0);
  glActiveTexture(GL_TEXTURE0);
  Texture* main = m.HasProperty("_MainTex") ? m.GetMainTexture() : nullptr;
  // The argument is evaluated first, so whatever TextureFor binds on unit 0 is replaced by the
  // texture it returns.
  glBindTexture(GL_TEXTURE_2D, TextureFor(main, whiteTexture));
  if (o.transparent) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still depth tested but write no depth, so they do not hide what is
    // drawn after them.
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  // An outline shader in a later slot adds only its hull around what slot 0 drew.
  drawHull = o.outline;
  // With an outline, slot 0 draws body and hull and slot 1 the hull alone; without one, any slot
  // draws just its body.
  drawBody = !o.outline || slot == 0;
}

// The body must come first: the hull pass overwrites the mode, vertex colour, texture and outline
// uniforms and does not put them back. SetMaterialState is therefore needed again before the next
// call.
void GlRenderer::Impl::DrawBodyAndHull(Material& m, GLsizei indexCount, bool body, bool hull) {
  if (body) {
    if (m.GetShader()->GetOptions().doubleSided)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE), glCullFace(GL_BACK);
    Color c = m.GetColor();
    glVertexAttrib4f(kTintAttribute, c.r, c.g, c.b, c.a);
    glUniform1f(mu.outline, 0);
    ++drawCalls_;
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
  }
  if (hull) {
    // The back faces pushed out along the normals, in the outline colour.
    Color c = m.GetColor("_OutlineColor");
    glEnable(GL_CULL_FACE);
    // With front faces culled, only the far side of the enlarged shell is drawn, and the body's
    // depth hides it except around the silhouette.
    glCullFace(GL_FRONT);
    glUniform1i(mu.mode, kUnlit);
    glVertexAttrib4f(kTintAttribute, c.r, c.g, c.b, 1.0f);
    glUniform1i(mu.vertexColor, 0);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glUniform1f(mu.outline, std::max(0.0f, m.GetFloat("_Outline")));
    ++drawCalls_;
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    glCullFace(GL_BACK);
  }
}

void GlRenderer::Impl::DrawMesh(Mesh& mesh, const Mat4& model, Material& m, int slot,
                                const Mat4& viewProj, float aspect) {
  GpuMesh* g = Upload(mesh);
  if (!g) return;
  bool body = true, hull = false;
  SetMaterialState(m, slot, model, viewProj, aspect, body, hull);
  // Upload binds the vertex array only when it has something to send, so it is bound here in
  // either case.
  glBindVertexArray(g->vao);
  DrawBodyAndHull(m, g->indexCount, body, hull);
}

// Bakes and uploads the pose on each call, thus once per material slot drawn.
void GlRenderer::Impl::DrawSkinned(SkinnedMeshRenderer& r, Material& m, int slot,
                                   const Mat4& viewProj, float aspect) {
  Mesh* mesh = r.GetSharedMesh();
  if (!mesh || mesh->GetTriangles().empty()) return;
  r.BakeWorld(skinPositions, &skinNormals);
  FillVertices(*mesh, skinPositions, &skinNormals, skinVertices);
  glBindVertexArray(skinVao);
  glBindBuffer(GL_ARRAY_BUFFER, skinVbo);
  glBufferData(GL_ARRAY_BUFFER, skinVertices.size() * sizeof(MeshVertex), skinVertices.data(),
               GL_STREAM_DRAW);
  const auto& tri = mesh->GetTriangles();
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, tri.size() * sizeof(uint32_t), tri.data(), GL_STREAM_DRAW);
  bool body = true, hull = false;
  // The baked positions are already in world space; a model matrix would move them twice.
  const Mat4 identity(1.0f);
  SetMaterialState(m, slot, identity, viewProj, aspect, body, hull);
  glBindVertexArray(skinVao);
  DrawBodyAndHull(m, static_cast<GLsizei>(tri.size()), body, hull);
}

}  // namespace engine
