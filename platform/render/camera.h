// Camera: a view into the world with its projection, and the conversions between world,
// viewport (0 to 1) and screen points (pixels from the bottom-left corner).
//
// Spaces. Camera (view) space is left-handed like the world: +X right, +Y up, +Z
// forward; WorldToCameraMatrix() is the inverse of the camera's unscaled placement.
// ProjectionMatrix() maps view space to OpenGL clip space: normalised depth -1 at the
// near plane and +1 at the far plane, and clip w = view z for perspective (1 for
// orthographic). The GL backend uses both matrices as they are (no axis flip) with the
// default depth range, and treats clockwise triangles as front faces (see mesh.h).
//
// Viewport: the whole target — the render texture when there is one, else the screen
// (the Screen service); the aspect ratio is that target's width over height.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/render/texture.h"

namespace engine {

class Runtime;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
template <>
struct EnumNames<CameraClearFlags> {
  static constexpr EnumValueName values[] = {
      {0, "Skybox"}, {1, "SolidColor"}, {2, "Depth"}, {3, "Nothing"}};
};

class Camera : public Component {
 public:
  // The first enabled camera on an active entity tagged "MainCamera", in creation order.
  static Camera* Main(Runtime& runtime);
  // Every enabled camera on an active entity, in creation order.
  static void GetAllCameras(Runtime& runtime, std::vector<Camera*>& out);
  // The order the backend draws them: cameras with a target texture first, then by
  // depth (lower first), ties in creation order.
  static void RenderOrder(Runtime& runtime, std::vector<Camera*>& out);

  float GetFieldOfView() const { return fieldOfView_; }  // vertical, degrees
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  bool GetOrthographic() const { return orthographic_; }
  void SetOrthographic(bool on) { orthographic_ = on; }
  float GetOrthographicSize() const { return orthographicSize_; }  // half the view's height
  void SetOrthographicSize(float size) { orthographicSize_ = size; }
  // May be negative for an orthographic camera (it then sees behind its position).
  float GetNearClipPlane() const { return nearClipPlane_; }
  void SetNearClipPlane(float d) { nearClipPlane_ = d; }
  float GetFarClipPlane() const { return farClipPlane_; }
  void SetFarClipPlane(float d) { farClipPlane_ = d; }
  float GetDepth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }
  LayerMask GetCullingMask() const { return cullingMask_; }
  void SetCullingMask(LayerMask m) { cullingMask_ = m; }
  CameraClearFlags GetClearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
  Color GetBackgroundColor() const { return backgroundColor_; }
  void SetBackgroundColor(Color c) { backgroundColor_ = c; }
  RenderTexture* GetTargetTexture() const { return targetTexture_.Get(); }
  // The camera keeps a render texture made in code alive.
  void SetTargetTexture(Ref<RenderTexture> texture);
  bool GetAllowHDR() const { return allowHDR_; }
  void SetAllowHDR(bool on) { allowHDR_ = on; }
  bool GetAllowMSAA() const { return allowMSAA_; }
  void SetAllowMSAA(bool on) { allowMSAA_ = on; }

  int GetPixelWidth() const;
  int GetPixelHeight() const;
  Rect GetPixelRect() const;
  float GetAspect() const;

  Mat4 ProjectionMatrix() const;
  Mat4 WorldToCameraMatrix() const;
  Mat4 CameraToWorldMatrix() const;

  // x, y in pixels from the bottom-left; z the distance in front along the camera's
  // forward axis. A point behind a perspective camera is still divided by its (negative)
  // clip w, which mirrors it, and reports z < 0.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // x, y from 0 to 1 across the view; z as above.
  Vec3 WorldToViewportPoint(Vec3 world) const;
  // The world point at screen (x, y) lying z in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  // From the near plane, with a unit direction; orthographic rays are parallel to forward.
  // The z of the point is ignored.
  Ray ScreenPointToRay(Vec3 screen) const;
  Ray ScreenPointToRay(Vec2 screen) const { return ScreenPointToRay(Vec3(screen, 0)); }
  Ray ViewportPointToRay(Vec3 viewport) const;

  void OnCreate() override;
  void Fields(FieldVisitor& visit) override;

 private:
  // The view-space point at viewport (x, y) and view depth z.
  Vec3 ViewportToView(Vec3 viewport) const;
  // The matrices are built again only when what they are made of changed: every
  // target a frame projects then shares one build.
  const Mat4& CachedProjection() const;
  const Mat4& CachedCameraToWorld() const;
  const Mat4& CachedWorldToCamera() const;
  float TanHalfFieldOfView() const;
  struct ProjectionKey {
    float fieldOfView, orthographicSize, near, far;
    int width, height;
    bool orthographic;
    // Bit for bit, so a NaN never matches and a signed zero is told apart.
    bool Same(const ProjectionKey& other) const;
  };
  ProjectionKey CurrentProjectionKey() const;
  struct Cache {
    ProjectionKey projectionKey{-1, 0, 0, 0, -1, -1, false};
    Mat4 projection{1};
    uint64_t placementStamp = ~uint64_t{0};
    Mat4 cameraToWorld{1};
    uint64_t inverseStamp = ~uint64_t{0};  // the placement worldToCamera was inverted from
    Mat4 worldToCamera{1};
    float tanFieldOfView = -1;  // the field of view tanHalf was taken of
    float tanHalf = 0;
  };
  mutable Cache cache_;

  float fieldOfView_ = 60;
  bool orthographic_ = false;
  float orthographicSize_ = 5;
  float nearClipPlane_ = 0.3f;
  float farClipPlane_ = 1000;
  float depth_ = 0;
  LayerMask cullingMask_{0xFFFFFFFFu};
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  Color backgroundColor_{0.19f, 0.3f, 0.47f, 0};
  Ref<RenderTexture> targetTexture_;
  std::shared_ptr<RenderTexture> heldTexture_;
  bool allowHDR_ = true;
  bool allowMSAA_ = true;
};

}  // namespace engine
