// The private side of GlRenderer, shared by its sources: the GPU-side records, the
// vertex layouts and GlRenderer::Impl itself. Nothing outside platform/gles/ includes it.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gles/draw_batches.h"
#include "platform/gles/gl_renderer.h"
#include "platform/gles/gl_text_cache.h"
#include "platform/render/light.h"

namespace engine {

class Camera;
class Canvas;
class Entity;
class Graphic;
class Image;
class Material;
class Mesh;
class NightVisionEffect;
class ParticleSystemRenderer;
class Renderer;
class RenderTexture;
class SkinnedMeshRenderer;
class Text;
class Texture;

namespace gl_detail {

constexpr GLuint kModelAttribute = 4;  // four columns: 4 to 7
constexpr GLuint kTintAttribute = 8;

struct MeshVertex {
  float px, py, pz, nx, ny, nz, u, v, r, g, b, a;
};

struct QuadVertex {
  float x, y, z, u, v, r, g, b, a;
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLuint instanceVao = 0;  // the same buffers with the instance attributes
  uint64_t version = 0;
  GLsizei indexCount = 0;
  uint64_t lastUsed = 0;
};

struct GpuBatch {
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint64_t version = 0;
  GLsizei indexCount = 0;
};

struct GpuTexture {
  GLuint texture = 0;
  // A texture refilled again and again (a video) alternates between two: the next frame
  // goes into the one the last draws do not read, so the upload does not wait for them.
  GLuint spare = 0;
  uint64_t version = 0;
  uint64_t lastUsed = 0;
  int width = 0, height = 0;
};

struct GpuTarget {
  GLuint fbo = 0, texture = 0, depth = 0;
  int width = 0, height = 0, depthBits = 0;
  uint64_t lastUsed = 0;
};

struct DrawItem {
  Renderer* renderer;
  Material* material;
  int slot;
  float distance;
  int queue;
  int order;  // collection order: ties draw as they were collected
};

enum ShadingMode { kUnlit = 0, kLit = 1, kToon = 2, kDead = 3 };

// A linear, edge-clamped RGBA8 texture of the given pixels.
GLuint MakeTexture(int w, int h, const uint8_t* rgba);
// Position, normal, uv and colour at the start of each vertex of `stride` bytes.
void MeshAttributes(GLsizei stride);
// A vertex array with new vertex and index buffers, bound, its mesh attributes set.
void MakeMeshBuffers(GLuint& vao, GLuint& vbo, GLuint& ibo, GLsizei stride);
void FillVertices(const Mesh& mesh, const std::vector<Vec3>& positions,
                  const std::vector<Vec3>* normals, std::vector<MeshVertex>& out);

}  // namespace gl_detail

struct GlRenderer::Impl {
  int drawCalls_ = 0;  // of the last frame
  Impl(Runtime& r, std::unique_ptr<TextRasteriser> t) : runtime(r), text(std::move(t)) {}
  ~Impl();

  Runtime& runtime;
  bool ready = false;
  uint64_t frame = 0;

  GLuint meshProgram = 0, quadProgram = 0, nightProgram = 0;
  struct {
    GLint viewProj, outline, aspect, tex, mode, vertexColor, lightDir, lightColor, ambient,
        desaturation;
  } mu{};
  GLint quadViewProj = -1, quadTex = -1;
  GLint nightTex = -1, nightTint = -1, nightBrightness = -1, nightNoise = -1, nightSeed = -1;
  GLuint whiteTexture = 0, particleTexture = 0;
  GLuint quadVao = 0, quadVbo = 0, emptyVao = 0;
  GLuint skinVao = 0, skinVbo = 0, skinIbo = 0;
  GLuint screenCopy = 0;
  int screenCopyW = 0, screenCopyH = 0;

  std::unordered_map<int, gl_detail::GpuMesh> meshes;
  std::unordered_map<int, gl_detail::GpuTexture> textures;
  std::unordered_map<int, gl_detail::GpuTarget> targets;
  GlTextCache text;

  // Kept between frames so a steady frame allocates nothing.
  std::vector<Camera*> cameras;
  std::vector<Canvas*> canvases;
  std::vector<Renderer*> renderers;
  // The scene's light, taken from the first active Light met while collecting.
  Light* light = nullptr;
  Vec3 lightDir = Light::DefaultDirection();
  Color lightColor{1, 1, 1, 1};
  float lightAmbient = 0.45f;
  std::vector<gl_detail::DrawItem> opaque, transparent;
  std::vector<gl_detail::QuadVertex> quads;
  std::vector<gl_detail::MeshVertex> skinVertices;
  std::vector<Vec3> skinPositions, skinNormals;
  std::vector<std::string_view> faces;
  GLuint batchTexture = 0;

  bool batching = true;
  DrawBatches batches;
  std::vector<gl_detail::GpuBatch> staticGpu;  // one per batches.Statics(), by index
  GLuint instanceVbo = 0;

  int viewW = 1, viewH = 1;
  // Where the view starts in the bound framebuffer: the letterbox's corner in the window's,
  // 0 in a render texture.
  int viewX = 0, viewY = 0;
  PixelRect game;
  bool targetHasDepth = true;

  bool Init();
  void Render(int w, int h, PixelRect area);
  // The viewport (and, in the window, the scissor) of the view into the bound framebuffer.
  void UseView(bool window);

  void CollectRenderers();
  void CollectFrom(Entity& e);
  bool BindTarget(Camera& cam);
  void Clear(Camera& cam);
  void DrawScene(Camera& cam);
  void DrawItemNow(const gl_detail::DrawItem& item, const Mat4& viewProj, float aspect,
                   Camera& cam);
  void DrawMesh(Mesh& mesh, const Mat4& model, Material& m, int slot, const Mat4& viewProj,
                float aspect);
  void DrawSkinned(SkinnedMeshRenderer& r, Material& m, int slot, const Mat4& viewProj,
                   float aspect);
  // The bound mesh with the state SetMaterialState left: its body, then its outline hull.
  void DrawBodyAndHull(Material& m, GLsizei indexCount, bool body, bool hull);
  void UseMeshProgram(const Mat4& viewProj, float aspect);
  void ModelConstant(const Mat4& model);
  // Gathers this frame's opaque meshes into batches and uploads what changed.
  void PrepareBatches();
  void DrawBatch(const DrawBatches::Entry& e, const Mat4& viewProj, float aspect);
  void SetMaterialState(Material& m, int slot, const Mat4& model, const Mat4& viewProj,
                        float aspect, bool& drawBody, bool& drawHull);
  void DrawParticles(ParticleSystemRenderer& r, Material* m, Camera& cam, const Mat4& viewProj);
  void DrawNightVision(NightVisionEffect& nv);

  void DrawCanvas(Canvas& canvas, const Mat4& viewProj, const Camera* cam);
  void DrawTree(Entity& e, const Camera* cam, float pixelScale);
  void DrawGraphic(Graphic& g, float pixelScale);
  void DrawImage(Image& img, const Mat4& m, Color c, Vec2 offset);
  void DrawText(Text& t, const Mat4& m, Color c, Vec2 offset, float pixelScale);
  void Quad(const Mat4& m, Rect r, Vec2 uv0, Vec2 uv1, Color c, GLuint tex, Vec2 offset = {0, 0});
  void Radial(const Mat4& m, Rect r, Vec2 uv0, Vec2 uv1, Color c, GLuint tex, Vec2 offset,
              const Image& img);
  void UseTexture(GLuint tex);
  void Flush();

  gl_detail::GpuMesh* Upload(Mesh& mesh);
  GLuint TextureFor(Texture* t, GLuint fallback);
  gl_detail::GpuTarget* TargetFor(RenderTexture& rt);
  void Evict();
};

}  // namespace engine
