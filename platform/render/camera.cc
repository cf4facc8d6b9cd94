/*
 * Turns a camera's lens settings and its transform into matrices, and uses those to convert
 * between world, viewport and screen points and to build rays. View space has its origin at the
 * camera and looks along +z, so the z of a viewport or screen point is its depth. The matrices are
 * computed on demand and cached with the settings or transform stamp they came from; the getters
 * compare these on each call, so a change needs no notice. Cameras also join a per-world list on
 * creation, which serves the main camera lookup and the drawing order.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/device/screen.h"

namespace engine {
namespace {

// Compares bits rather than values, so a NaN setting matches itself and does not force a rebuild
// on every call.
bool SameFloat(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The cameras of a world in creation order.
struct CameraList {
  explicit CameraList(Runtime&) {}
  std::vector<Ref<Camera>> cameras;
};

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

}  // namespace

// The earliest created match wins. Dead references are skipped here, not removed.
Camera* Camera::Main(Runtime& runtime) {
  for (auto& ref : runtime.Service<CameraList>().cameras)
    if (Camera* c = ref.Get();
        c && c->IsActiveAndEnabled() && c->GetEntity().CompareTag("MainCamera"))
      return c;
  return nullptr;
}

void Camera::GetAllCameras(Runtime& runtime, std::vector<Camera*>& out) {
  out.clear();
  auto& list = runtime.Service<CameraList>().cameras;
  // Dropping dead references first is what lets the loop below use each pointer without a null
  // check.
  std::erase_if(list, [](const Ref<Camera>& r) { return !r; });
  for (auto& ref : list)
    if (Camera* c = ref.Get(); c->IsActiveAndEnabled()) out.push_back(c);
}

void Camera::RenderOrder(Runtime& runtime, std::vector<Camera*>& out) {
  GetAllCameras(runtime, out);
  // Cameras with a target texture come first, then lower depth: screen cameras at depths 1 and 0
  // and a texture camera at 5 come out as 5, 0, 1. The comparison is strict, so ties keep creation
  // order.
  auto before = [](const Camera* a, const Camera* b) {
    bool at = a->GetTargetTexture() != nullptr, bt = b->GetTargetTexture() != nullptr;
    if (at != bt) return at;
    return a->depth_ < b->depth_;
  };
  // A stable insertion sort: a world has a handful of cameras, and stable_sort's
  // buffer would cost an allocation every frame.
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

void Camera::SetTargetTexture(Ref<RenderTexture> texture) {
  targetTexture_ = texture;
  // The locked pointer shares ownership, so the texture stays alive while this camera targets it.
  heldTexture_ = texture.Weak().lock();
}

int Camera::GetPixelWidth() const {
  if (RenderTexture* t = targetTexture_.Get()) return t->GetWidth();
  return GetRuntime().Service<Screen>().Width();
}

int Camera::GetPixelHeight() const {
  if (RenderTexture* t = targetTexture_.Get()) return t->GetHeight();
  return GetRuntime().Service<Screen>().Height();
}

Rect Camera::GetPixelRect() const {
  return {0, 0, static_cast<float>(GetPixelWidth()), static_cast<float>(GetPixelHeight())};
}

float Camera::GetAspect() const {
  int h = GetPixelHeight();
  // A zero height gives a square aspect instead of a division by zero.
  return h > 0 ? static_cast<float>(GetPixelWidth()) / h : 1.0f;
}

bool Camera::ProjectionKey::Same(const ProjectionKey& o) const {
  return SameFloat(fieldOfView, o.fieldOfView) && SameFloat(orthographicSize, o.orthographicSize) &&
         SameFloat(near, o.near) && SameFloat(far, o.far) && width == o.width &&
         height == o.height && orthographic == o.orthographic;
}

// Holds every input of the projection, including the pixel size behind the aspect, so a resize
// also causes a rebuild. A new input must be added here and to Same, or stale matrices are
// returned.
Camera::ProjectionKey Camera::CurrentProjectionKey() const {
  return {fieldOfView_,    orthographicSize_, nearClipPlane_, farClipPlane_,
          GetPixelWidth(), GetPixelHeight(),  orthographic_};
}

const Mat4& Camera::CachedProjection() const {
  const ProjectionKey key = CurrentProjectionKey();
  if (key.Same(cache_.projectionKey)) return cache_.projection;
  const float n = nearClipPlane_, f = farClipPlane_;
  // Equal clip planes would otherwise divide by zero.
  const float depth = f != n ? f - n : 1e-6f;
  const float aspect = GetAspect();
  Mat4 p(0.0f);
  if (orthographic_) {
    const float size = orthographicSize_ != 0 ? orthographicSize_ : 1e-6f;
    p[0][0] = 1.0f / (size * aspect);
    p[1][1] = 1.0f / size;
    // Maps depth linearly from -1 at the near plane to 1 at the far plane. The size is half the
    // visible height.
    p[2][2] = 2.0f / depth;
    p[3][2] = -(f + n) / depth;
    p[3][3] = 1;
  } else {
    const float focal = 1.0f / std::tan(fieldOfView_ * 0.5f * kDegToRad);
    p[0][0] = focal / aspect;
    p[1][1] = focal;
    // With near 1 and far 3 this is 2 and the offset below is -3: depth 1 gives -1 / 1 = -1, and
    // depth 3 gives 3 / 3 = 1.
    p[2][2] = (f + n) / depth;
    // Copies the view depth into w, which the later divide uses for perspective.
    p[2][3] = 1;
    p[3][2] = -2.0f * f * n / depth;
  }
  cache_.projection = p;
  cache_.projectionKey = key;
  return cache_.projection;
}

Mat4 Camera::ProjectionMatrix() const {
  return CachedProjection();
}

const Mat4& Camera::CachedCameraToWorld() const {
  const Transform& t = GetTransform();
  const uint64_t stamp = t.WorldStamp();
  if (stamp == cache_.placementStamp) return cache_.cameraToWorld;
  // Built from rotation and position only, so the transform's scale does not affect the view.
  Mat4 m = glm::mat4_cast(t.GetRotation());
  m[3] = Vec4(t.GetPosition(), 1);
  cache_.cameraToWorld = m;
  cache_.placementStamp = stamp;
  return cache_.cameraToWorld;
}

const Mat4& Camera::CachedWorldToCamera() const {
  // Must run before the stamps are compared, since it is what brings placementStamp up to date.
  const Mat4& toWorld = CachedCameraToWorld();
  if (cache_.inverseStamp != cache_.placementStamp) {
    cache_.worldToCamera = glm::inverse(toWorld);
    cache_.inverseStamp = cache_.placementStamp;
  }
  return cache_.worldToCamera;
}

float Camera::TanHalfFieldOfView() const {
  if (!SameFloat(fieldOfView_, cache_.tanFieldOfView)) {
    cache_.tanHalf = std::tan(fieldOfView_ * 0.5f * kDegToRad);
    cache_.tanFieldOfView = fieldOfView_;
  }
  return cache_.tanHalf;
}

Mat4 Camera::CameraToWorldMatrix() const {
  return CachedCameraToWorld();
}

Mat4 Camera::WorldToCameraMatrix() const {
  return CachedWorldToCamera();
}

// Behind a perspective camera w is negative and x and y come out mirrored, so check for a positive
// z before using them.
Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec4 view = CachedWorldToCamera() * Vec4(world, 1);
  Vec4 clip = CachedProjection() * view;
  float w = clip.w;
  // A point exactly in the camera's plane has no projection; keep it finite.
  if (std::abs(w) < 1e-7f) w = w < 0 ? -1e-7f : 1e-7f;
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
  return {screen.x / GetPixelWidth(), screen.y / GetPixelHeight(), screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
  return {viewport.x * GetPixelWidth(), viewport.y * GetPixelHeight(), viewport.z};
}

// Undoes the projection for a point at depth v.z. With a 90 degree field of view and aspect 1,
// viewport (0.75, 0.5) at depth 2 gives nx = 0.5 and the view point (1, 0, 2).
Vec3 Camera::ViewportToView(Vec3 v) const {
  const float nx = 2 * v.x - 1, ny = 2 * v.y - 1;
  if (orthographic_) return {nx * orthographicSize_ * GetAspect(), ny * orthographicSize_, v.z};
  const float tanHalf = TanHalfFieldOfView();
  return {nx * tanHalf * GetAspect() * v.z, ny * tanHalf * v.z, v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  return Vec3(CachedCameraToWorld() * Vec4(ViewportToView(viewport), 1));
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vec3 viewport) const {
  const Mat4& toWorld = CachedCameraToWorld();
  if (orthographic_) {
    Vec3 origin = ViewportToView({viewport.x, viewport.y, nearClipPlane_});
    // Orthographic rays are parallel: each starts on the near plane and follows the camera's
    // forward axis, the third matrix column.
    return Ray(Vec3(toWorld * Vec4(origin, 1)), Vec3(toWorld[2]));
  }
  // The view-space point at depth 1: scaled by the near distance it lies on the near plane.
  Vec3 unit = ViewportToView({viewport.x, viewport.y, 1});
  // The w of 1 applies the camera's position to the origin; the w of 0 leaves it out of the
  // direction. That direction has view depth 1, so it is longer than 1 away from the centre.
  return Ray(Vec3(toWorld * Vec4(unit * nearClipPlane_, 1)), Vec3(toWorld * Vec4(unit, 0)));
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
  return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::OnCreate() {
  GetRuntime().Service<CameraList>().cameras.emplace_back(this);
  // Fields sets only the reference, so a target loaded before creation gets its owning pointer
  // here.
  heldTexture_ = targetTexture_.Weak().lock();
}

// Content and animation tracks find values by these names, so renaming one breaks the data that
// uses it.
void Camera::Fields(FieldVisitor& visit) {
  visit("fieldOfView", fieldOfView_);
  visit("orthographic", orthographic_);
  visit("orthographicSize", orthographicSize_);
  visit("nearClipPlane", nearClipPlane_);
  visit("farClipPlane", farClipPlane_);
  visit("depth", depth_);
  visit("cullingMask", cullingMask_);
  visit("clearFlags", clearFlags_);
  visit("backgroundColor", backgroundColor_);
  visit("targetTexture", targetTexture_);
  visit("allowHDR", allowHDR_);
  visit("allowMSAA", allowMSAA_);
}

}  // namespace engine
