/*
 * Draws a canvas as batches of textured triangles. DrawCanvas sets the program and blend state,
 * then DrawTree walks the entities and DrawGraphic sends each image, raw image or text to Quad or
 * Radial, which append transformed vertices to the shared quads list. UseTexture flushes that list
 * when the texture changes, and DrawCanvas flushes what remains. Depth testing is off, so the
 * order of appending alone decides what lies on top.
 */
#include "platform/gles/gl_renderer_impl.h"

#include <algorithm>
#include <cmath>

#include "platform/core/entity.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/shadow.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace engine {

using gl_detail::QuadVertex;

// Call before appending vertices. The flush has to come before the assignment, because the waiting
// vertices belong to the old texture.
void GlRenderer::Impl::UseTexture(GLuint tex) {
  if (tex == batchTexture) return;
  Flush();
  batchTexture = tex;
}

// Relies on the program and uniforms set by DrawCanvas. It binds its texture anew each time, since
// making a text texture in between changes the binding.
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

// The offset is added before the matrix, so it is in the graphic's own units and turns and scales
// with it.
void GlRenderer::Impl::Quad(const Mat4& m, Rect r, Vec2 uv0, Vec2 uv1, Color c, GLuint tex,
                            Vec2 offset) {
  if (r.width == 0 || r.height == 0) return;
  UseTexture(tex);
  Vec2 lo = Vec2(r.x, r.y) + offset, hi = lo + Vec2(r.width, r.height);
  auto v = [&](float x, float y, float u, float w) {
    Vec4 p = m * Vec4(x, y, 0, 1);
    quads.push_back({p.x, p.y, p.z, u, w, c.r, c.g, c.b, c.a});
  };
  // Two triangles share the diagonal from lo to hi; with no index buffer, both of its corners are
  // written twice.
  v(lo.x, lo.y, uv0.x, uv0.y), v(hi.x, lo.y, uv1.x, uv0.y), v(hi.x, hi.y, uv1.x, uv1.y);
  v(lo.x, lo.y, uv0.x, uv0.y), v(hi.x, hi.y, uv1.x, uv1.y), v(lo.x, hi.y, uv0.x, uv1.y);
}

// Draws the filled part as a fan of triangles around a centre, each reaching to the rectangle's
// border. In the default case, origin 0 starts at -90 degrees, straight down; a clockwise fill of
// 0.25 then sweeps to -180 degrees and covers the lower left quarter.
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
      // Each start angle is where a clockwise sweep enters the rectangle from that corner: from
      // the lower left it runs from 90 degrees down to 0.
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
    // Counter-clockwise fills begin at the far end of the range and grow back towards the
    // clockwise start.
    start -= full;
  }
  UseTexture(tex);
  auto edge = [&](float angle) {
    Vec2 d(std::cos(angle), std::sin(angle));
    float t = 1e9f;
    // The nearest side the ray meets gives t. The threshold matters: the cosine of a rounded
    // quarter turn is a tiny nonzero number, and for a centre on that side it could give t = 0 and
    // collapse the edge into the centre.
    if (d.x > 1e-6f) t = std::min(t, (hi.x - centre.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (lo.x - centre.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (hi.y - centre.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (lo.y - centre.y) / d.y);
    return centre + d * std::max(t, 0.0f);
  };
  auto v = [&](Vec2 q) {
    // Taken before the offset, so a shadow copy shows the same part of the texture as the graphic
    // itself.
    Vec2 f = (q - lo) / (hi - lo);
    Vec4 p = m * Vec4(q + offset, 0, 1);
    quads.push_back({p.x, p.y, p.z, uv0.x + (uv1.x - uv0.x) * f.x, uv0.y + (uv1.y - uv0.y) * f.y,
                     c.r, c.g, c.b, c.a});
  };
  // One slice for each 3.75 degrees, so a quarter turn takes about 24.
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
    // A false result means the fill is no plain rectangle, and it is drawn as a fan.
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
  // Rasterised at screen size and scaled back below: size 20 at scale 1.5 gives 30 pixel glyphs,
  // and a bitmap 90 pixels wide covers 60 units.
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
  // A factor of 0 puts the first line at the top of the box, 1 the last line at its bottom. With
  // box height 100, total 40 and factor 0.5, the text starts 30 below the top.
  float top = box.y + box.height - (box.height - total) * AnchorDown(a);
  for (size_t i = 0; i < lines.size(); ++i, top -= t.LineAdvance(size)) {
    GlTextImage img = text.Get(faces, pixels, style, lines[i].text);
    // The loop header still moves top down, so a blank line keeps its space.
    if (!img.texture) continue;
    float w = img.width / pixelScale, h = img.height / pixelScale;
    // Aligned by the measured width, not the bitmap's, which can be wider through slant or bold.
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
  // Shadows are drawn before the graphic so that they end up behind it.
  for (auto& comp : g.GetEntity().Components()) {
    auto* s = dynamic_cast<Shadow*>(comp.get());
    if (!s || !s->IsActiveAndEnabled()) continue;
    Color e = s->GetEffectColor();
    if (s->GetUseGraphicAlpha()) e.a *= c.a;
    Vec2 d = s->GetEffectDistance();
    // An outline is also a Shadow here, so it is told apart first and drawn as four diagonal
    // copies.
    if (dynamic_cast<Outline*>(s)) {
      draw(e, {d.x, d.y}), draw(e, {d.x, -d.y}), draw(e, {-d.x, d.y}), draw(e, {-d.x, -d.y});
    } else {
      draw(e, d);
    }
  }
  draw(c, {0, 0});
}

// An inactive entity hides its whole subtree, while a layer outside the camera's mask hides only
// that entity's own graphics.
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
  // Alpha uses GL_ONE for the source, so half-transparent paint on an empty target leaves alpha
  // 0.5, not 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  batchTexture = 0;
  // Overlay units are pixels over the scale factor, so texts are rasterised at their
  // size on screen.
  float pixelScale = cam ? 1.0f : std::max(0.01f, canvas.GetScaleFactor());
  if (cam) {
    // A camera canvas: as many pixels as its rectangle covers on the camera's target.
    float units = canvas.GetRectTransform().GetRect().height;
    // With viewH 1080, a rectangle 5.4 units high gives 200 pixels a unit.
    if (units > 0) pixelScale = std::max(0.01f, static_cast<float>(viewH) / units);
  }
  DrawTree(canvas.GetEntity(), cam, pixelScale);
  Flush();
  // glClear obeys the depth mask, so leaving it off would stop later depth clears.
  glDepthMask(GL_TRUE);
}

}  // namespace engine
