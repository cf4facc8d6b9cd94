#include "platform/gles/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/gles/draw_batches.h"
#include "platform/gles/gl_text_cache.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/night_vision.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/shadow.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace engine {
namespace {

constexpr const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
// Per instance, or one value for the whole draw.
layout(location = 4) in mat4 aModel;
layout(location = 8) in vec4 aTint;
uniform mat4 uViewProj;
uniform float uOutline;
uniform float uAspect;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vTint;
void main() {
  vec4 world = aModel * vec4(aPos, 1.0);
  vec3 n = mat3(aModel) * aNormal;
  vTint = aTint;
  vNormal = n;
  vUv = aUv;
  vColor = aColor;
  vec4 clip = uViewProj * world;
  if (uOutline > 0.0) {
    // Pushed out in clip space, so the outline keeps its width on screen at any distance.
    vec2 d = (uViewProj * vec4(n, 0.0)).xy;
    float l = length(d);
    if (l > 1e-5) {
      d /= l;
      d.x /= uAspect;
      clip.xy += d * uOutline * 2.0 * clip.w;
    }
  }
  gl_Position = clip;
}
)";

constexpr const char* kMeshFs = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vTint;
uniform sampler2D uTex;
uniform int uMode;
uniform bool uVertexColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform float uDesaturation;
out vec4 fragColor;
void main() {
  vec4 c = vTint * texture(uTex, vUv);
  if (uVertexColor) c *= vColor;
  if (uMode != 0) {
    float light = 1.0;
    if (length(vNormal) > 1e-4) {
      float d = dot(normalize(vNormal), -uLightDir);
      float lit = uMode == 2 ? (d > 0.3 ? 1.0 : (d > -0.2 ? 0.6 : 0.236)) : max(d, 0.0);
      light = uAmbient + (1.0 - uAmbient) * lit;
    }
    if (uMode == 3) {
      float g = dot(c.rgb, vec3(0.3, 0.59, 0.11));
      c.rgb = mix(c.rgb, vec3(g), uDesaturation) * 0.8;
    }
    c.rgb *= light * uLightColor;
  }
  fragColor = c;
}
)";

constexpr const char* kQuadVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

constexpr const char* kQuadFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

constexpr const char* kNightVs = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kNightFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uTint;
uniform float uBrightness;
uniform float uNoise;
uniform float uSeed;
out vec4 fragColor;
void main() {
  vec3 c = texture(uTex, vUv).rgb;
  float lum = dot(c, vec3(0.3, 0.59, 0.11)) * uBrightness;
  float grain = fract(sin(dot(vUv * 437.0 + uSeed, vec2(12.9898, 78.233))) * 43758.5453);
  lum *= 1.0 - uNoise * grain;
  // A floor of tint keeps dark scenes reading as green, as night-vision glass does.
  fragColor = vec4(uTint.rgb * (0.15 + lum), 1.0);
}
)";

GLuint Compile(GLenum kind, const char* source, const char* label) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error(std::string("renderer: shader ") + label + " does not compile: " + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const char* vs, const char* fs, const char* label) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, label);
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, label);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error(std::string("renderer: program ") + label + " does not link: " + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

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

}  // namespace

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

  std::unordered_map<int, GpuMesh> meshes;
  std::unordered_map<int, GpuTexture> textures;
  std::unordered_map<int, GpuTarget> targets;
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
  std::vector<DrawItem> opaque, transparent;
  std::vector<QuadVertex> quads;
  std::vector<MeshVertex> skinVertices;
  std::vector<Vec3> skinPositions, skinNormals;
  std::vector<std::string_view> faces;
  GLuint batchTexture = 0;

  bool batching = true;
  DrawBatches batches;
  std::vector<GpuBatch> staticGpu;  // one per batches.Statics(), by index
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
  void DrawItemNow(const DrawItem& item, const Mat4& viewProj, float aspect, Camera& cam);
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

  GpuMesh* Upload(Mesh& mesh);
  GLuint TextureFor(Texture* t, GLuint fallback);
  GpuTarget* TargetFor(RenderTexture& rt);
  void Evict();
};

GlRenderer::Impl::~Impl() {
  if (!ready) return;
  for (auto& [id, m] : meshes) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
    if (m.instanceVao) glDeleteVertexArrays(1, &m.instanceVao);
  }
  for (GpuBatch& b : staticGpu) {
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
    glDeleteVertexArrays(1, &b.vao);
  }
  glDeleteBuffers(1, &instanceVbo);
  for (auto& [id, t] : textures) {
    glDeleteTextures(1, &t.texture);
    if (t.spare) glDeleteTextures(1, &t.spare);
  }
  for (auto& [id, t] : targets) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.texture);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  }
  GLuint texs[] = {whiteTexture, particleTexture, screenCopy};
  glDeleteTextures(3, texs);
  GLuint bufs[] = {quadVbo, skinVbo, skinIbo};
  glDeleteBuffers(3, bufs);
  GLuint vaos[] = {quadVao, emptyVao, skinVao};
  glDeleteVertexArrays(3, vaos);
  glDeleteProgram(meshProgram);
  glDeleteProgram(quadProgram);
  glDeleteProgram(nightProgram);
}

namespace {

GLuint MakeTexture(int w, int h, const uint8_t* rgba) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

// Position, normal, uv and colour at the start of each vertex of `stride` bytes.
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

// A vertex array with new vertex and index buffers, bound, its mesh attributes set.
void MakeMeshBuffers(GLuint& vao, GLuint& vbo, GLuint& ibo, GLsizei stride) {
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glGenBuffers(1, &ibo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  MeshAttributes(stride);
}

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

}  // namespace

bool GlRenderer::Impl::Init() {
  if (ready) return true;
  meshProgram = Link(kMeshVs, kMeshFs, "mesh");
  quadProgram = Link(kQuadVs, kQuadFs, "quad");
  nightProgram = Link(kNightVs, kNightFs, "night vision");
  if (!meshProgram || !quadProgram || !nightProgram) return false;
  mu.viewProj = glGetUniformLocation(meshProgram, "uViewProj");
  mu.outline = glGetUniformLocation(meshProgram, "uOutline");
  mu.aspect = glGetUniformLocation(meshProgram, "uAspect");
  mu.tex = glGetUniformLocation(meshProgram, "uTex");
  mu.mode = glGetUniformLocation(meshProgram, "uMode");
  mu.vertexColor = glGetUniformLocation(meshProgram, "uVertexColor");
  mu.lightDir = glGetUniformLocation(meshProgram, "uLightDir");
  mu.lightColor = glGetUniformLocation(meshProgram, "uLightColor");
  mu.ambient = glGetUniformLocation(meshProgram, "uAmbient");
  mu.desaturation = glGetUniformLocation(meshProgram, "uDesaturation");
  quadViewProj = glGetUniformLocation(quadProgram, "uViewProj");
  quadTex = glGetUniformLocation(quadProgram, "uTex");
  nightTex = glGetUniformLocation(nightProgram, "uTex");
  nightTint = glGetUniformLocation(nightProgram, "uTint");
  nightBrightness = glGetUniformLocation(nightProgram, "uBrightness");
  nightNoise = glGetUniformLocation(nightProgram, "uNoise");
  nightSeed = glGetUniformLocation(nightProgram, "uSeed");

  const uint8_t white[4] = {255, 255, 255, 255};
  whiteTexture = MakeTexture(1, 1, white);
  // A soft round dot for particles whose material has no texture.
  constexpr int kDot = 32;
  std::vector<uint8_t> dot(kDot * kDot * 4);
  for (int y = 0; y < kDot; ++y)
    for (int x = 0; x < kDot; ++x) {
      float dx = (x + 0.5f) / kDot * 2 - 1, dy = (y + 0.5f) / kDot * 2 - 1;
      float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      uint8_t* p = &dot[(y * kDot + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(std::min(255.0f, a * 2 * 255));
    }
  particleTexture = MakeTexture(kDot, kDot, dot.data());

  glGenVertexArrays(1, &quadVao);
  glGenBuffers(1, &quadVbo);
  glBindVertexArray(quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
  constexpr GLsizei qs = sizeof(QuadVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, qs, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, qs, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, qs, reinterpret_cast<void*>(20));

  glGenVertexArrays(1, &skinVao);
  glGenBuffers(1, &skinVbo);
  glGenBuffers(1, &skinIbo);
  glBindVertexArray(skinVao);
  glBindBuffer(GL_ARRAY_BUFFER, skinVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skinIbo);
  MeshAttributes(sizeof(MeshVertex));

  glGenVertexArrays(1, &emptyVao);
  glGenBuffers(1, &instanceVbo);
  glBindVertexArray(0);
  glGenTextures(1, &screenCopy);

  quads.reserve(6 * 256);
  text.Init();  // without a rasteriser the frame still draws, only without texts
  ready = true;
  return true;
}

GpuMesh* GlRenderer::Impl::Upload(Mesh& mesh) {
  GpuMesh& g = meshes[mesh.GetInstanceId()];
  g.lastUsed = frame;
  if (g.vao && g.version == mesh.GetVersion()) return g.indexCount ? &g : nullptr;
  if (!g.vao) MakeMeshBuffers(g.vao, g.vbo, g.ibo, sizeof(MeshVertex));
  glBindVertexArray(g.vao);
  FillVertices(mesh, mesh.GetVertices(), nullptr, skinVertices);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, skinVertices.size() * sizeof(MeshVertex), skinVertices.data(),
               GL_STATIC_DRAW);
  const auto& tri = mesh.GetTriangles();
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, tri.size() * sizeof(uint32_t), tri.data(), GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(tri.size());
  g.version = mesh.GetVersion();
  return g.indexCount ? &g : nullptr;
}

GpuTarget* GlRenderer::Impl::TargetFor(RenderTexture& rt) {
  GpuTarget& t = targets[rt.GetInstanceId()];
  t.lastUsed = frame;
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

GLuint GlRenderer::Impl::TextureFor(Texture* t, GLuint fallback) {
  if (!t) return fallback;
  if (auto* rt = dynamic_cast<RenderTexture*>(t)) {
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
    std::swap(g.texture, g.spare);
  } else {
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

void GlRenderer::Impl::CollectFrom(Entity& e) {
  if (!e.IsActiveInHierarchy()) return;
  for (auto& c : e.Components()) {
    if (auto* r = dynamic_cast<Renderer*>(c.get()); r && r->IsActiveAndEnabled())
      renderers.push_back(r);
    else if (auto* l = dynamic_cast<Light*>(c.get()); l && !light && l->IsEnabled())
      light = l;
  }
  for (auto& child : e.Children()) CollectFrom(*child);
}

void GlRenderer::Impl::CollectRenderers() {
  renderers.clear();
  light = nullptr;
  SceneManager& scenes = runtime.Scenes();
  const SceneData* persistent = scenes.PersistentScene().Data().get();
  bool persistentSeen = false;
  for (int i = 0; i < scenes.SceneCount(); ++i) {
    Scene s = scenes.GetSceneAt(i);
    if (!s.Data()) continue;
    persistentSeen |= s.Data().get() == persistent;
    for (auto& root : s.Data()->roots) CollectFrom(*root);
  }
  if (!persistentSeen && persistent)
    for (auto& root : persistent->roots) CollectFrom(*root);
  // A stage being replaced stays on screen until its successor has arrived.
  scenes.ForEachUnloading([this](const Scene& s) {
    for (auto& root : s.Data()->roots) CollectFrom(*root);
  });
  lightDir = light ? light->Direction() : Light::DefaultDirection();
  const float strength = light ? light->intensity : 1.0f;
  const Color tint = light ? light->color : Color(1, 1, 1, 1);
  lightColor = Color(tint.r * strength, tint.g * strength, tint.b * strength, 1);
  lightAmbient = light ? std::clamp(light->ambient, 0.0f, 1.0f) : 0.45f;
}

bool GlRenderer::Impl::BindTarget(Camera& cam) {
  if (RenderTexture* rt = cam.GetTargetTexture()) {
    GpuTarget* t = TargetFor(*rt);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    viewW = t->width, viewH = t->height;
    targetHasDepth = t->depth != 0;
    UseView(false);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetHasDepth = true;
    UseView(true);
  }
  return true;
}

void GlRenderer::Impl::UseView(bool window) {
  viewX = window ? game.x : 0;
  viewY = window ? game.y : 0;
  glViewport(viewX, viewY, viewW, viewH);
  // Clears stay inside the letterbox, so the bars keep their black.
  if (window) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewX, viewY, viewW, viewH);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

void GlRenderer::Impl::Clear(Camera& cam) {
  GLbitfield bits = 0;
  switch (cam.GetClearFlags()) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: {
      Color c = cam.GetBackgroundColor();
      glClearColor(c.r, c.g, c.b, cam.GetTargetTexture() ? c.a : 1.0f);
      bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
      break;
    }
    case CameraClearFlags::Depth:
      bits = GL_DEPTH_BUFFER_BIT;
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  if (bits) {
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(bits);
  }
}

void GlRenderer::Impl::UseMeshProgram(const Mat4& viewProj, float aspect) {
  glUseProgram(meshProgram);
  glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, &viewProj[0][0]);
  glUniform1f(mu.aspect, aspect);
  glUniform3f(mu.lightDir, lightDir.x, lightDir.y, lightDir.z);
  glUniform3f(mu.lightColor, lightColor.r, lightColor.g, lightColor.b);
  glUniform1f(mu.ambient, lightAmbient);
}

void GlRenderer::Impl::ModelConstant(const Mat4& model) {
  for (GLuint c = 0; c < 4; ++c) glVertexAttrib4fv(kModelAttribute + c, &model[c][0]);
}

void GlRenderer::Impl::PrepareBatches() {
  batches.Begin();
  for (Renderer* r : renderers)
    if (auto* mr = dynamic_cast<MeshRenderer*>(r)) batches.Add(*mr);
  batches.End();
  const auto& statics = batches.Statics();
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
  if (!instances.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, instances.size() * sizeof(BatchInstance), instances.data(),
                 GL_STREAM_DRAW);
  }
  glBindVertexArray(0);
}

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
    ModelConstant(Mat4(1.0f));
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
  } else {
    const InstanceBatch& b = batches.Instanced()[e.index];
    glBindVertexArray(meshes[b.mesh->GetInstanceId()].instanceVao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    constexpr GLsizei stride = sizeof(BatchInstance);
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
  glBindTexture(GL_TEXTURE_2D, TextureFor(main, whiteTexture));
  if (o.transparent) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  // An outline shader in a later slot adds only its hull around what slot 0 drew.
  drawHull = o.outline;
  drawBody = !o.outline || slot == 0;
}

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
  glBindVertexArray(g->vao);
  DrawBodyAndHull(m, g->indexCount, body, hull);
}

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
  const Mat4 identity(1.0f);
  SetMaterialState(m, slot, identity, viewProj, aspect, body, hull);
  glBindVertexArray(skinVao);
  DrawBodyAndHull(m, static_cast<GLsizei>(tri.size()), body, hull);
}

void GlRenderer::Impl::DrawParticles(ParticleSystemRenderer& r, Material* m, Camera& cam,
                                     const Mat4& viewProj) {
  ParticleSystem* ps = r.GetParticleSystem();
  if (!ps || ps->GetParticleCount() == 0) return;
  Mat4 camToWorld = cam.CameraToWorldMatrix();
  Vec3 right = glm::normalize(Vec3(camToWorld[0])), up = glm::normalize(Vec3(camToWorld[1]));
  if (r.GetRenderMode() == ParticleRenderMode::HorizontalBillboard)
    right = Vec3(1, 0, 0), up = Vec3(0, 0, 1);
  Color tint = m ? m->GetColor() : Color::White();
  Texture* tex = m && m->HasProperty("_MainTex") ? m->GetMainTexture() : nullptr;
  glUseProgram(quadProgram);
  glUniformMatrix4fv(quadViewProj, 1, GL_FALSE, &viewProj[0][0]);
  glUniform1i(quadTex, 0);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  batchTexture = 0;
  UseTexture(TextureFor(tex, particleTexture));
  for (const Particle& p : ps->GetParticles()) {
    Vec3 c = ps->WorldPosition(p);
    float h = p.size * 0.5f;
    Vec3 a = c - right * h - up * h, b = c + right * h - up * h, d = c + right * h + up * h,
         e = c - right * h + up * h;
    Color col{p.color.r * tint.r, p.color.g * tint.g, p.color.b * tint.b, p.color.a * tint.a};
    auto v = [&](Vec3 q, float u, float w) {
      quads.push_back({q.x, q.y, q.z, u, w, col.r, col.g, col.b, col.a});
    };
    v(a, 0, 0), v(b, 1, 0), v(d, 1, 1), v(a, 0, 0), v(d, 1, 1), v(e, 0, 1);
  }
  Flush();
}

void GlRenderer::Impl::DrawNightVision(NightVisionEffect& nv) {
  glBindTexture(GL_TEXTURE_2D, screenCopy);
  if (screenCopyW != viewW || screenCopyH != viewH) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, viewW, viewH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    screenCopyW = viewW, screenCopyH = viewH;
  }
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewX, viewY, viewW, viewH);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(nightProgram);
  Color t = nv.GetTint();
  glUniform1i(nightTex, 0);
  glUniform4f(nightTint, t.r, t.g, t.b, t.a);
  glUniform1f(nightBrightness, nv.GetBrightness());
  glUniform1f(nightNoise, std::clamp(nv.GetNoiseAmount(), 0.0f, 1.0f));
  glUniform1f(nightSeed, static_cast<float>(frame % 97));
  glBindVertexArray(emptyVao);
  ++drawCalls_;
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void GlRenderer::Impl::DrawScene(Camera& cam) {
  const Mat4 view = cam.WorldToCameraMatrix();
  const Mat4 viewProj = cam.ProjectionMatrix() * view;
  const float aspect = viewH > 0 ? static_cast<float>(viewW) / viewH : 1.0f;
  const LayerMask mask = cam.GetCullingMask();
  opaque.clear();
  transparent.clear();
  for (Renderer* r : renderers) {
    if (!mask.Contains(r->GetEntity().GetLayer())) continue;
    float distance = -(view * Vec4(r->GetTransform().GetPosition(), 1.0f)).z;
    const auto& slots = r->GetSharedMaterials();
    const bool batched = batching && dynamic_cast<MeshRenderer*>(r) != nullptr;
    const int order = static_cast<int>(opaque.size() + transparent.size());
    if (dynamic_cast<ParticleSystemRenderer*>(r)) {
      transparent.push_back(
          {r, slots.empty() ? nullptr : slots[0].Get(), 0, distance, 3000, order});
      continue;
    }
    for (size_t i = 0; i < slots.size(); ++i) {
      Material* m = slots[i].Get();
      if (!m || !m->GetShader() || (batched && DrawBatches::Takes(*m))) continue;
      DrawItem item{
          r, m, static_cast<int>(i), distance, m->GetRenderQueue(), order + static_cast<int>(i)};
      (m->GetShader()->GetOptions().transparent || item.queue >= 2500 ? transparent : opaque)
          .push_back(item);
    }
  }
  // std::sort with the collection order as the last key: as stable as stable_sort,
  // without its temporary buffer every frame.
  std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.queue != b.queue ? a.queue < b.queue : a.order < b.order;
  });
  std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.order < b.order;
  });
  if (targetHasDepth) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glFrontFace(GL_CW);
  // The batches take their turn among the opaque draws by render queue.
  const auto& order = batches.Order();
  size_t next = 0;
  auto batchesUpTo = [&](int queue) {
    for (; batching && next < order.size() && batches.StateOf(order[next]).queue <= queue; ++next)
      if (mask.Contains(batches.StateOf(order[next]).layer))
        DrawBatch(order[next], viewProj, aspect);
  };
  for (const DrawItem& item : opaque) {
    batchesUpTo(item.queue);
    DrawItemNow(item, viewProj, aspect, cam);
  }
  batchesUpTo(std::numeric_limits<int>::max());
  for (const DrawItem& item : transparent) DrawItemNow(item, viewProj, aspect, cam);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);

  for (auto& c : cam.GetEntity().Components())
    if (auto* nv = dynamic_cast<NightVisionEffect*>(c.get()); nv && nv->IsActiveAndEnabled()) {
      DrawNightVision(*nv);
      break;
    }
}

void GlRenderer::Impl::DrawItemNow(const DrawItem& item, const Mat4& viewProj, float aspect,
                                   Camera& cam) {
  if (auto* p = dynamic_cast<ParticleSystemRenderer*>(item.renderer)) {
    DrawParticles(*p, item.material, cam, viewProj);
  } else if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(item.renderer)) {
    DrawSkinned(*s, *item.material, item.slot, viewProj, aspect);
  } else if (auto* mr = dynamic_cast<MeshRenderer*>(item.renderer)) {
    if (Mesh* mesh = mr->GetMesh())
      DrawMesh(*mesh, mr->GetTransform().LocalToWorldMatrix(), *item.material, item.slot, viewProj,
               aspect);
  }
}

// ---- UI ----

void GlRenderer::Impl::UseTexture(GLuint tex) {
  if (tex == batchTexture) return;
  Flush();
  batchTexture = tex;
}

void GlRenderer::Impl::Flush() {
  if (quads.empty()) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, batchTexture);
  glBindVertexArray(quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
  glBufferData(GL_ARRAY_BUFFER, quads.size() * sizeof(QuadVertex), quads.data(), GL_STREAM_DRAW);
  ++drawCalls_;
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
  quads.clear();
}

void GlRenderer::Impl::Quad(const Mat4& m, Rect r, Vec2 uv0, Vec2 uv1, Color c, GLuint tex,
                            Vec2 offset) {
  if (r.width == 0 || r.height == 0) return;
  UseTexture(tex);
  Vec2 lo = Vec2(r.x, r.y) + offset, hi = lo + Vec2(r.width, r.height);
  auto v = [&](float x, float y, float u, float w) {
    Vec4 p = m * Vec4(x, y, 0, 1);
    quads.push_back({p.x, p.y, p.z, u, w, c.r, c.g, c.b, c.a});
  };
  v(lo.x, lo.y, uv0.x, uv0.y), v(hi.x, lo.y, uv1.x, uv0.y), v(hi.x, hi.y, uv1.x, uv1.y);
  v(lo.x, lo.y, uv0.x, uv0.y), v(hi.x, hi.y, uv1.x, uv1.y), v(lo.x, hi.y, uv0.x, uv1.y);
}

void GlRenderer::Impl::Radial(const Mat4& m, Rect r, Vec2 uv0, Vec2 uv1, Color c, GLuint tex,
                              Vec2 offset, const Image& img) {
  float fill = img.GetFillAmount();
  if (fill <= 0 || r.width == 0 || r.height == 0) return;
  constexpr float kPi = 3.14159265f;
  const int origin = img.GetFillOrigin();
  Vec2 lo(r.x, r.y), hi(r.x + r.width, r.y + r.height), mid = (lo + hi) * 0.5f;
  Vec2 centre = mid;
  float start = 0, full = 2 * kPi;  // angles counter-clockwise from +X; clockwise runs negative
  switch (img.GetFillMethod()) {
    case FillMethod::Radial90: {
      full = kPi / 2;
      const Vec2 corners[] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
      const float starts[] = {kPi / 2, 0, -kPi / 2, kPi};
      centre = corners[origin & 3];
      start = starts[origin & 3];
      break;
    }
    case FillMethod::Radial180: {
      full = kPi;
      const Vec2 centres[] = {{mid.x, lo.y}, {lo.x, mid.y}, {mid.x, hi.y}, {hi.x, mid.y}};
      const float starts[] = {kPi, kPi / 2, 0, -kPi / 2};
      centre = centres[origin & 3];
      start = starts[origin & 3];
      break;
    }
    default: {
      const float starts[] = {-kPi / 2, 0, kPi / 2, kPi};
      start = starts[origin & 3];
      break;
    }
  }
  float sweep = fill * full;
  if (img.GetFillClockwise()) {
    sweep = -sweep;
  } else {
    start -= full;
  }
  UseTexture(tex);
  auto edge = [&](float angle) {
    Vec2 d(std::cos(angle), std::sin(angle));
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (hi.x - centre.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (lo.x - centre.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (hi.y - centre.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (lo.y - centre.y) / d.y);
    return centre + d * std::max(t, 0.0f);
  };
  auto v = [&](Vec2 q) {
    Vec2 f = (q - lo) / (hi - lo);
    Vec4 p = m * Vec4(q + offset, 0, 1);
    quads.push_back({p.x, p.y, p.z, uv0.x + (uv1.x - uv0.x) * f.x, uv0.y + (uv1.y - uv0.y) * f.y,
                     c.r, c.g, c.b, c.a});
  };
  int steps = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 48))));
  Vec2 prev = edge(start);
  for (int i = 1; i <= steps; ++i) {
    Vec2 next = edge(start + sweep * static_cast<float>(i) / steps);
    v(centre), v(prev), v(next);
    prev = next;
  }
}

void GlRenderer::Impl::DrawImage(Image& img, const Mat4& m, Color c, Vec2 offset) {
  Sprite* sprite = img.GetSprite();
  GLuint tex = sprite ? TextureFor(sprite->GetTexture(), whiteTexture) : whiteTexture;
  Vec2 uv0 = sprite ? sprite->GetUvMin() : Vec2(0), uv1 = sprite ? sprite->GetUvMax() : Vec2(1);
  if (img.GetType() == ImageType::Filled) {
    Rect geometry;
    Vec2 fillMin, fillMax;
    if (img.GetFillRects(geometry, fillMin, fillMax)) {
      Quad(m, geometry, fillMin, fillMax, c, tex, offset);
    } else {
      Radial(m, img.GetDrawRect(), uv0, uv1, c, tex, offset, img);
    }
    return;
  }
  Quad(m, img.GetDrawRect(), uv0, uv1, c, tex, offset);
}

void GlRenderer::Impl::DrawText(Text& t, const Mat4& m, Color c, Vec2 offset, float pixelScale) {
  if (t.GetText().empty()) return;
  const RectTransform* rect = t.GetRectTransform();
  if (!rect) return;
  Rect box = rect->GetRect();
  const float size = static_cast<float>(t.GetEffectiveFontSize());
  const int pixels = std::max(1, static_cast<int>(std::lround(size * pixelScale)));
  // The text's own font first, then the content's faces for the glyphs it lacks.
  faces.clear();
  if (Font* f = t.GetFont(); f && !f->GetFilePath().empty())
    faces.push_back(f->GetFilePath().native());
  for (const auto& f : UiSystem::Of(runtime).DefaultFonts())
    if (!f->GetFilePath().empty()) faces.push_back(f->GetFilePath().native());
  int style = 0;
  switch (t.GetFontStyle()) {
    case FontStyle::Bold:
      style = 1;
      break;
    case FontStyle::Italic:
      style = 2;
      break;
    case FontStyle::BoldAndItalic:
      style = 3;
      break;
    default:
      break;
  }
  const auto& lines = t.GetLines();
  const TextAnchor a = t.GetAlignment();
  const float total = t.LinesHeight(lines.size(), size);
  float top = box.y + box.height - (box.height - total) * AnchorDown(a);
  for (size_t i = 0; i < lines.size(); ++i, top -= t.LineAdvance(size)) {
    GlTextImage img = text.Get(faces, pixels, style, lines[i].text);
    if (!img.texture) continue;
    float w = img.width / pixelScale, h = img.height / pixelScale;
    float x = box.x + (box.width - lines[i].width) * AnchorX(a);
    // The bitmap's rows run top-down, so its first row goes at the top of the quad.
    Quad(m, Rect{x, top - h, w, h}, Vec2(0, 1), Vec2(1, 0), c, img.texture, offset);
  }
}

void GlRenderer::Impl::DrawGraphic(Graphic& g, float pixelScale) {
  Color c = g.GetDrawColor();
  if (c.a <= 0.001f) return;
  RectTransform* rect = g.GetRectTransform();
  if (!rect) return;
  const Mat4 m = rect->LocalToWorldMatrix();
  auto draw = [&](Color col, Vec2 offset) {
    if (auto* img = dynamic_cast<Image*>(&g)) {
      DrawImage(*img, m, col, offset);
    } else if (auto* raw = dynamic_cast<RawImage*>(&g)) {
      Rect uv = raw->GetUvRect();
      Rect r = rect->GetRect();
      Quad(m, r, Vec2(uv.x, uv.y), Vec2(uv.x + uv.width, uv.y + uv.height), col,
           TextureFor(raw->GetTexture(), whiteTexture), offset);
    } else if (auto* txt = dynamic_cast<Text*>(&g)) {
      DrawText(*txt, m, col, offset, pixelScale);
    }
  };
  for (auto& comp : g.GetEntity().Components()) {
    auto* s = dynamic_cast<Shadow*>(comp.get());
    if (!s || !s->IsActiveAndEnabled()) continue;
    Color e = s->GetEffectColor();
    if (s->GetUseGraphicAlpha()) e.a *= c.a;
    Vec2 d = s->GetEffectDistance();
    if (dynamic_cast<Outline*>(s)) {
      draw(e, {d.x, d.y}), draw(e, {d.x, -d.y}), draw(e, {-d.x, d.y}), draw(e, {-d.x, -d.y});
    } else {
      draw(e, d);
    }
  }
  draw(c, {0, 0});
}

void GlRenderer::Impl::DrawTree(Entity& e, const Camera* cam, float pixelScale) {
  if (!e.IsActiveInHierarchy()) return;
  if (!cam || cam->GetCullingMask().Contains(e.GetLayer()))
    for (auto& comp : e.Components())
      if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->IsActiveAndEnabled())
        DrawGraphic(*g, pixelScale);
  for (auto& child : e.Children()) DrawTree(*child, cam, pixelScale);
}

void GlRenderer::Impl::DrawCanvas(Canvas& canvas, const Mat4& viewProj, const Camera* cam) {
  glUseProgram(quadProgram);
  glUniformMatrix4fv(quadViewProj, 1, GL_FALSE, &viewProj[0][0]);
  glUniform1i(quadTex, 0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  batchTexture = 0;
  // Overlay units are pixels over the scale factor, so texts are rasterised at their
  // size on screen.
  float pixelScale = cam ? 1.0f : std::max(0.01f, canvas.GetScaleFactor());
  if (cam) {
    // A camera canvas: as many pixels as its rectangle covers on the camera's target.
    float units = canvas.GetRectTransform().GetRect().height;
    if (units > 0) pixelScale = std::max(0.01f, static_cast<float>(viewH) / units);
  }
  DrawTree(canvas.GetEntity(), cam, pixelScale);
  Flush();
  glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::Render(int w, int h, PixelRect area) {
  drawCalls_ = 0;
  if (!ready) return;
  ++frame;
  // The game's own rectangle, kept inside the drawable.
  const int drawableW = std::max(1, w), drawableH = std::max(1, h);
  game.x = std::clamp(area.x, 0, drawableW - 1);
  game.y = std::clamp(area.y, 0, drawableH - 1);
  game.width = std::clamp(area.width, 1, drawableW - game.x);
  game.height = std::clamp(area.height, 1, drawableH - game.y);
  const int screenW = game.width, screenH = game.height;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  viewW = screenW, viewH = screenH;
  glViewport(0, 0, drawableW, drawableH);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClearDepthf(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  UiSystem& ui = UiSystem::Of(runtime);
  ui.UpdateCanvases();
  ui.GetCanvasesInDrawOrder(canvases);
  Camera::RenderOrder(runtime, cameras);
  CollectRenderers();
  if (batching) PrepareBatches();

  for (Camera* cam : cameras) {
    viewW = screenW, viewH = screenH;
    BindTarget(*cam);
    Clear(*cam);
    DrawScene(*cam);
    for (Canvas* canvas : canvases) {
      RenderMode mode = canvas->GetEffectiveRenderMode();
      if (mode == RenderMode::ScreenSpaceOverlay) continue;
      Camera* seen = mode == RenderMode::ScreenSpaceCamera ? canvas->GetWorldCamera()
                                                           : canvas->GetEventCamera();
      if (seen != cam && mode == RenderMode::ScreenSpaceCamera) continue;
      if (mode == RenderMode::WorldSpace &&
          !cam->GetCullingMask().Contains(canvas->GetEntity().GetLayer()))
        continue;
      DrawCanvas(*canvas, cam->ProjectionMatrix() * cam->WorldToCameraMatrix(), cam);
    }
  }

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  viewW = screenW, viewH = screenH;
  UseView(true);
  // Overlay world space is screen pixels from the bottom-left.
  const Mat4 pixels = glm::ortho(0.0f, static_cast<float>(screenW), 0.0f,
                                 static_cast<float>(screenH), -1000.0f, 1000.0f);
  for (Canvas* canvas : canvases)
    if (canvas->GetEffectiveRenderMode() == RenderMode::ScreenSpaceOverlay)
      DrawCanvas(*canvas, pixels, nullptr);

  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  text.EndFrame(frame);
  Evict();
}

GlRenderer::GlRenderer(Runtime& runtime, std::unique_ptr<TextRasteriser> text)
    : impl_(std::make_unique<Impl>(runtime, std::move(text))) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init() {
  return impl_->Init();
}

void GlRenderer::Render(int drawableWidth, int drawableHeight) {
  impl_->Render(drawableWidth, drawableHeight, PixelRect{0, 0, drawableWidth, drawableHeight});
}

void GlRenderer::Render(int drawableWidth, int drawableHeight, PixelRect game) {
  impl_->Render(drawableWidth, drawableHeight, game);
}

int GlRenderer::DrawCalls() const {
  return impl_->drawCalls_;
}

void GlRenderer::SetBatching(bool on) {
  impl_->batching = on;
}

bool GlRenderer::ReadPixels(int w, int h, std::vector<uint8_t>& rgba) {
  if (!impl_->ready || w <= 0 || h <= 0) return false;
  rgba.resize(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // GL reads from the bottom row up; images are stored from the top.
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> swap(row);
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = &rgba[y * row];
    uint8_t* b = &rgba[(h - 1 - y) * row];
    std::copy(a, a + row, swap.data());
    std::copy(b, b + row, a);
    std::copy(swap.data(), swap.data() + row, b);
  }
  return true;
}

}  // namespace engine
