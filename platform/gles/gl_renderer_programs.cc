/*
 * Builds the GL objects that the renderer draws with and releases them again. Init links the three
 * shader programs, looks up their uniforms, makes two built-in textures and records vertex
 * layouts, and sets ready as its last step. The destructor goes by that flag, so it touches GL
 * only after a complete Init. Both need the renderer's GL context current. The attribute locations
 * in the shader sources and the vertex layouts have to agree, since nothing looks them up by name.
 */
#include "platform/gles/gl_renderer_impl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"

namespace engine {

using gl_detail::GpuBatch;
using gl_detail::MakeTexture;
using gl_detail::MeshAttributes;
using gl_detail::MeshVertex;
using gl_detail::QuadVertex;

namespace {

// A mat4 attribute takes four consecutive locations, so aModel fills 4 to 7 and aTint starts at 8.
// The outline offset is scaled by clip.w to cancel the perspective divide, and by 2 because clip
// space spans -1 to 1: uOutline 0.01 moves a vertex by 1% of the viewport height. Dividing d.x by
// the aspect makes the sideways width match.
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

// uMode 0 skips lighting and uLightColor. Mode 2 lights in three flat steps, mode 3 also mixes
// towards grey and darkens to 0.8, and other values use plain diffuse light. With uAmbient 0.4 and
// d = 0, mode 2 gives 0.4 + 0.6 * 0.6 = 0.76. A normal of almost no length can't be normalised, so
// such a fragment keeps full light.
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

// There is no model matrix here: Quad and Radial in gl_renderer_ui.cc apply it on the CPU, so that
// quads of different graphics can share one draw call.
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

// Needs no vertex buffer: vertex ids 0, 1 and 2 give p = (0,0), (2,0) and (0,2), hence corners
// (-1,-1), (3,-1) and (-1,3). That single triangle covers the whole screen, with vUv running 0 to
// 1 over the visible part.
constexpr const char* kNightVs = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The grain lies between 0 and 1 and can only darken, by at most uNoise. A new uSeed gives a new
// pattern.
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

// Returns 0 after logging the compiler's message; otherwise the caller owns the shader.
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
  // Both stages are compiled before either is checked, so one run logs the errors of both.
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
  // An attached shader is only marked for deletion and goes when the program is deleted.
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

}  // namespace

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

bool GlRenderer::Impl::Init() {
  if (ready) return true;
  meshProgram = Link(kMeshVs, kMeshFs, "mesh");
  quadProgram = Link(kQuadVs, kQuadFs, "quad");
  nightProgram = Link(kNightVs, kNightFs, "night vision");
  if (!meshProgram || !quadProgram || !nightProgram) return false;
  // A uniform the compiler has dropped gets location -1, which the glUniform calls ignore.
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
  // Sampling white multiplies by one, so untextured draws can use the same shaders as textured
  // ones.
  whiteTexture = MakeTexture(1, 1, white);
  // A soft round dot for particles whose material has no texture.
  constexpr int kDot = 32;
  std::vector<uint8_t> dot(kDot * kDot * 4);
  for (int y = 0; y < kDot; ++y)
    for (int x = 0; x < kDot; ++x) {
      // Pixel centres mapped to -1..1: x = 0 gives -0.96875 and x = 31 gives 0.96875. The corners
      // lie beyond radius 1 and clamp to zero.
      float dx = (x + 0.5f) / kDot * 2 - 1, dy = (y + 0.5f) / kDot * 2 - 1;
      float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      uint8_t* p = &dot[(y * kDot + x) * 4];
      p[0] = p[1] = p[2] = 255;
      // Doubling before the cap keeps the dot solid out to half its radius, from where it fades to
      // nothing at the rim.
      p[3] = static_cast<uint8_t>(std::min(255.0f, a * 2 * 255));
    }
  particleTexture = MakeTexture(kDot, kDot, dot.data());

  glGenVertexArrays(1, &quadVao);
  glGenBuffers(1, &quadVbo);
  glBindVertexArray(quadVao);
  // glVertexAttribPointer records the buffer bound at the time of the call, so quadVbo must be
  // bound first. The offsets follow from three position floats (12 bytes) and two UV floats (8
  // more).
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
  // The index buffer binding is stored in the vertex array, so this must come while skinVao is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skinIbo);
  MeshAttributes(sizeof(MeshVertex));

  glGenVertexArrays(1, &emptyVao);
  glGenBuffers(1, &instanceVbo);
  // Unbound so that later buffer setup can't alter skinVao or emptyVao by accident.
  glBindVertexArray(0);
  glGenTextures(1, &screenCopy);

  // Six vertices a quad, so 256 quads fit before the list has to grow.
  quads.reserve(6 * 256);
  text.Init();  // without a rasteriser the frame still draws, only without texts
  ready = true;
  return true;
}

}  // namespace engine
