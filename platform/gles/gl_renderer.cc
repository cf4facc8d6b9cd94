/*
 * Draws a whole frame with GL: the scene through each camera in turn, then the overlay canvases on
 * the window. Impl::Render() clears the drawable, gathers canvases, cameras, renderers and the
 * light, and then binds, clears and draws for each camera. The steps share the view rectangle
 * (viewX, viewY, viewW, viewH), which BindTarget() sets and the clear, scene and night vision
 * steps read, so binding comes first. Opaque slots are drawn either by the batches or one by one,
 * and DrawScene() weaves the two together by render queue. The GL context must be current for all
 * of it.
 */
#include "platform/gles/gl_renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/gles/gl_renderer_impl.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/night_vision.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"

namespace engine {

using gl_detail::DrawItem;
using gl_detail::GpuTarget;

// Walks depth first, a parent before its children, and an inactive entity cuts off its whole
// subtree. The order of renderers later breaks ties in DrawScene()'s sorting. The first enabled
// light met is kept and later ones are ignored.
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

// Loaded scenes come first, then the persistent scene, then scenes being unloaded, so a light in a
// loaded scene wins over one in a scene on its way out.
void GlRenderer::Impl::CollectRenderers() {
  renderers.clear();
  light = nullptr;
  SceneManager& scenes = runtime.Scenes();
  const SceneData* persistent = scenes.PersistentScene().Data().get();
  // The persistent scene may or may not be among the listed scenes; the flag keeps its roots from
  // being collected twice.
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
  // Intensity is multiplied in and not clamped: a 0.5 grey light of intensity 3 gives 1.5 per
  // channel. With no light the scene gets white at strength 1 and an ambient share of 0.45.
  lightColor = Color(tint.r * strength, tint.g * strength, tint.b * strength, 1);
  lightAmbient = light ? std::clamp(light->ambient, 0.0f, 1.0f) : 0.45f;
}

// A texture target replaces viewW and viewH with its own size, while the window branch uses the
// values the caller has set. Render() therefore sets them again before each camera.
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

// Needs the framebuffer's viewW and viewH in place. The scissor is required because glClear
// ignores the viewport and obeys only the scissor rectangle.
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

// Skybox is cleared to the background colour just like SolidColor. The window gets alpha 1, while
// a texture target keeps the camera's own alpha.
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
    // glClear honours the write masks, so depth writes left off by an earlier draw, as
    // DrawParticles() does, would keep the old depth values.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(bits);
  }
}

void GlRenderer::Impl::DrawParticles(ParticleSystemRenderer& r, Material* m, Camera& cam,
                                     const Mat4& viewProj) {
  ParticleSystem* ps = r.GetParticleSystem();
  if (!ps || ps->GetParticleCount() == 0) return;
  Mat4 camToWorld = cam.CameraToWorldMatrix();
  // The first two columns of the camera's world matrix are its right and up axes, normalised so
  // that a scaled camera does not resize the particles. Horizontal billboards lie in the world's
  // XZ plane instead.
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
  // Particles are still tested against the scene's depth but write none, so overlapping quads
  // blend instead of cutting each other out.
  glDepthMask(GL_FALSE);
  batchTexture = 0;
  UseTexture(TextureFor(tex, particleTexture));
  for (const Particle& p : ps->GetParticles()) {
    Vec3 c = ps->WorldPosition(p);
    float h = p.size * 0.5f;
    // The corners run bottom left, bottom right, top right, top left, and form the triangles a b d
    // and a d e. A particle of size 2 has h = 1 and reaches one unit from its centre along each
    // axis.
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

// Copies the current view into a texture and draws it back over itself through the night program,
// because a shader may not sample the target it is drawing to. It must run while the camera's
// target is still bound. The texture's storage is made anew only when the view size changes.
void GlRenderer::Impl::DrawNightVision(NightVisionEffect& nv) {
  glBindTexture(GL_TEXTURE_2D, screenCopy);
  if (screenCopyW != viewW || screenCopyH != viewH) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, viewW, viewH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and with level 0 alone the texture would be
    // incomplete and could not be sampled.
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
  // The seed runs through 0 to 96 and stays small however long the game runs: frame 100 gives 3.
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
    // The camera looks along negative z in view space, so the sign is flipped: a renderer at z =
    // -5 has distance 5. It is measured to the transform's position, not to the nearest vertex.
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
      // Slots the batches take are left out here, or they would be drawn twice. With batching off
      // nothing is left to the batches and such slots go into the opaque list.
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
  // Blending needs what lies behind to be drawn already, so within a queue the farthest goes
  // first; collection order settles equal distances.
  std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.order < b.order;
  });
  if (targetHasDepth) {
    glEnable(GL_DEPTH_TEST);
    // Equal depth has to pass, since later slots draw the same mesh at the same depth over the
    // earlier ones.
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glFrontFace(GL_CW);
  // The batches take their turn among the opaque draws by render queue.
  const auto& order = batches.Order();
  size_t next = 0;
  // Draws the batches not yet drawn whose queue is at most the given one; next only moves forward,
  // so each gets one turn per camera. With batches at 2000 and 2100 and items at 2000 and 2450,
  // the order is batch 2000, item 2000, batch 2100, item 2450. The batches serve every camera, so
  // the culling mask is tested here.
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

  // Only the first active effect on the camera's entity is applied. It runs before Render() draws
  // this camera's canvases, so they stay untinted.
  for (auto& c : cam.GetEntity().Components())
    if (auto* nv = dynamic_cast<NightVisionEffect*>(c.get()); nv && nv->IsActiveAndEnabled()) {
      DrawNightVision(*nv);
      break;
    }
}

// Only a particle item may come with a null material; DrawScene() drops empty slots of the other
// kinds, which is why the material can be dereferenced below.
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

void GlRenderer::Impl::Render(int w, int h, PixelRect area) {
  drawCalls_ = 0;
  if (!ready) return;
  ++frame;
  // The game's own rectangle, kept inside the drawable.
  const int drawableW = std::max(1, w), drawableH = std::max(1, h);
  // The origin is clamped first and the size then fitted to what remains: in a drawable 1000 wide,
  // x 900 with width 200 becomes width 100. At least one pixel is left in each direction.
  game.x = std::clamp(area.x, 0, drawableW - 1);
  game.y = std::clamp(area.y, 0, drawableH - 1);
  game.width = std::clamp(area.width, 1, drawableW - game.x);
  game.height = std::clamp(area.height, 1, drawableH - game.y);
  const int screenW = game.width, screenH = game.height;
  // The whole drawable is cleared to black with the scissor off, which paints the bars around the
  // game area. Cameras then clear inside that area only.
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
      // Overlay canvases wait until all cameras are done. A camera-space canvas is drawn by its
      // own camera alone, a world-space one by every camera whose mask holds its layer.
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

  // The last camera may have drawn into a texture, so the window and its view size are set again
  // before the overlays.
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

// Counted afresh by each Render(), so this is the figure for the latest call; it is 0 when the
// renderer was not ready.
int GlRenderer::DrawCalls() const {
  return impl_->drawCalls_;
}

void GlRenderer::SetBatching(bool on) {
  impl_->batching = on;
}

// Reads from the bottom-left corner of the window's framebuffer, whatever the game area is. The
// buffer is resized to w * h * 4 bytes before GL is asked, so its content means something only
// when the result is true.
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
  // Swaps rows from both ends towards the middle: with h = 5, rows 0 and 4 and rows 1 and 3 change
  // places and row 2 stays.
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
