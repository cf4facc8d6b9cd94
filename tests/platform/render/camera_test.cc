/*
 * Checks how a camera converts between world, viewport and screen coordinates, and how cameras are
 * chosen and ordered. The conversion tests place a camera, set its lens, then compare projected
 * points, unprojected points and rays with hand-worked numbers, with each other, or with a newly
 * made camera. They rest on a screen of 540 x 960 pixels with its origin at the lower left, and on
 * a screen z that is the distance along the camera's forward axis. The last tests cover a texture
 * as target, the choice of the main camera and the render order, where the order in which cameras
 * are created matters.
 */
#include <gmock/gmock.h>

#include <functional>

#include "platform/core/transform.h"
#include "platform/device/screen.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "render_fixture.h"

namespace engine::test {
namespace {

using RenderCamera = RenderTest;

// The tolerance holds for each axis on its own, not for the distance between the points; the label
// tells which case failed.
void ExpectNear(Vec3 a, Vec3 b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

Camera* MakeCamera(const std::string& name, Vec3 position = {0, 0, 0}, Vec3 euler = {0, 0, 0}) {
  Entity* e = Entity::Create(name);
  e->GetTransform().SetPosition(position);
  e->GetTransform().SetEulerAngles(euler);
  return e->AddComponent<Camera>();
}

// One row of lens settings. A fov of 0 means the camera keeps its own field of view, and size
// matters only to an orthographic lens.
struct Lens {
  const char* name;
  bool orthographic;
  float fov, size, nearPlane, farPlane;
};

TEST_F(RenderCamera, WorldToScreenAndBackRoundTrips) {
  const Lens lenses[] = {{"perspective", false, 60, 0, 0.3f, 1000},
                         {"narrow perspective", false, 10, 0, 0.3f, 1000},
                         {"orthographic, negative near", true, 0, 2, -10, 1000}};
  // These are in the camera's own space, so z is the depth expected on screen. The last lies
  // behind the camera, which must survive the round trip too.
  const Vec3 points[] = {{0, 0, 5}, {3, -2, 40}, {-1.5f, 4, 12}, {0.2f, 0.1f, -3}};
  for (const Lens& lens : lenses) {
    Camera* cam = MakeCamera(lens.name, {1, 2, -5}, {10, 30, 5});
    cam->SetOrthographic(lens.orthographic);
    if (lens.fov > 0) cam->SetFieldOfView(lens.fov);
    cam->SetOrthographicSize(lens.size);
    cam->SetNearClipPlane(lens.nearPlane);
    cam->SetFarClipPlane(lens.farPlane);
    for (Vec3 p : points) {
      // The camera is moved and turned on all three axes, so a mistake in the view matrix can't
      // hide behind an identity transform.
      Vec3 world = cam->GetTransform().TransformPoint(p);
      Vec3 screen = cam->WorldToScreenPoint(world);
      EXPECT_NEAR(screen.z, p.z, 1e-3f) << lens.name;  // distance along forward
      ExpectNear(cam->ScreenToWorldPoint(screen), world, 2e-3f, lens.name);
    }
  }
}

TEST_F(RenderCamera, KnownPointsLandWhereTheLensPutsThem) {
  // 540 x 960 portrait; a 90-degree view spans y = ±z.
  Camera* cam = MakeCamera("Cam");
  cam->SetFieldOfView(90);
  ExpectNear(cam->WorldToScreenPoint({0, 0, 7}), {270, 480, 7}, 1e-3f, "centre");
  ExpectNear(cam->WorldToScreenPoint({0, 5, 5}), {270, 960, 5}, 1e-2f, "top edge");
  // The aspect is 540 / 960 = 0.5625, so at depth 5 the view reaches 5 * 0.5625 = 2.8125 to the
  // side.
  ExpectNear(cam->WorldToScreenPoint({5 * 0.5625f, 0, 5}), {540, 480, 5}, 1e-2f, "right edge");
  // Behind the camera: divided by the negative w, so mirrored below the centre.
  Vec3 behind = cam->WorldToScreenPoint({0, 1, -5});
  EXPECT_FLOAT_EQ(behind.z, -5);
  EXPECT_LT(behind.y, 480);

  cam->SetOrthographic(true);
  cam->SetOrthographicSize(2);
  cam->SetNearClipPlane(-10);
  // Orthographic size is half the view's height, so y = 2 is the top edge at any depth. The
  // negative near plane puts z = -5 inside the view.
  ExpectNear(cam->WorldToScreenPoint({0, 2, -5}), {270, 960, -5}, 1e-3f,
             "orthographic top, behind");
  // Viewport coordinates run from 0 to 1 across the view, while z stays a distance. Half the width
  // is 2 * 0.5625, which makes this point the corner.
  ExpectNear(cam->WorldToViewportPoint({-2 * 0.5625f, -2, 3}), {0, 0, 3}, 1e-5f, "lower-left");
}

TEST_F(RenderCamera, RayThroughTheCentreIsForwardFromTheNearPlane) {
  for (bool ortho : {false, true}) {
    Camera* cam = MakeCamera("Cam", {3, 1, -2}, {20, 45, 0});
    cam->SetOrthographic(ortho);
    // With a near plane of -10 the ray has to start 10 units behind the camera, which shows that
    // the origin follows the sign.
    cam->SetNearClipPlane(ortho ? -10.0f : 0.3f);
    Vec3 forward = cam->GetTransform().Forward();
    Ray ray = cam->ScreenPointToRay(Vec2(270, 480));
    ExpectNear(ray.direction, forward, 1e-5f, ortho ? "ortho direction" : "direction");
    ExpectNear(ray.origin, Vec3(3, 1, -2) + forward * cam->GetNearClipPlane(), 1e-4f,
               ortho ? "ortho origin" : "origin");
  }
}

TEST_F(RenderCamera, RaysPassThroughTheUnprojectedPoints) {
  for (bool ortho : {false, true}) {
    Camera* cam = MakeCamera("Cam", {0, 1, 0}, {0, 90, 0});
    cam->SetOrthographic(ortho);
    cam->SetOrthographicSize(3);
    // Well off the centre, so a perspective ray leans away from the forward axis.
    Vec3 screen(100, 900, 0);
    Ray ray = cam->ScreenPointToRay(screen);
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-6f);
    for (float z : {cam->GetNearClipPlane(), 10.0f, 250.0f}) {
      Vec3 p = cam->ScreenToWorldPoint({screen.x, screen.y, z});
      // The point on the ray closest to p, which equals p only if the ray passes through it. The
      // dot product is a distance along the ray because the direction has unit length; off the
      // centre of a perspective view it differs from the depth z.
      Vec3 onRay = ray.origin + ray.direction * glm::dot(p - ray.origin, ray.direction);
      ExpectNear(onRay, p, 1e-3f, "point on the ray");
    }
  }
}

// A camera converts many points a frame from matrices it keeps; every change of
// what they are made of must show in the very next conversion, as on a camera
// that never converted anything before.
TEST_F(RenderCamera, ConversionsFollowEveryChangeOfLensPlacementOrTarget) {
  Camera* cam = MakeCamera("Kept", {1, 2, -5}, {10, 30, 5});
  struct Change {
    const char* what;
    std::function<void(Camera&)> apply;
  };
  // The changes pile up on one camera, so their order counts: the field of view is changed while
  // the lens is still in perspective, and the orthographic size only after the switch, when it
  // affects the projection.
  const Change changes[] = {
      {"moved",
       [](Camera& c) {
         c.GetTransform().SetPosition({0, 1, -8});
       }},
      {"turned",
       [](Camera& c) {
         c.GetTransform().SetEulerAngles({-5, 80, 0});
       }},
      {"field of view", [](Camera& c) { c.SetFieldOfView(10); }},
      {"near plane", [](Camera& c) { c.SetNearClipPlane(2); }},
      {"far plane", [](Camera& c) { c.SetFarClipPlane(50); }},
      {"orthographic", [](Camera& c) { c.SetOrthographic(true); }},
      {"orthographic size", [](Camera& c) { c.SetOrthographicSize(7); }},
      {"screen size", [&](Camera&) { rt->Service<Screen>().SetSize(300, 900); }},
  };
  const Vec3 world(3, -2, 40);
  const Vec3 screen(100, 700, 12);
  for (const Change& change : changes) {
    (void)cam->WorldToScreenPoint(world);  // the matrices of before are kept
    (void)cam->ScreenPointToRay(screen);
    change.apply(*cam);
    // Made after the change, so it can't hold matrices from before it.
    Camera* fresh = MakeCamera("Fresh");
    fresh->GetTransform().SetPosition(cam->GetTransform().GetPosition());
    // Copied as a quaternion, since a trip through Euler angles could round differently and break
    // the exact comparisons below.
    fresh->GetTransform().SetRotation(cam->GetTransform().GetRotation());
    fresh->SetFieldOfView(cam->GetFieldOfView());
    fresh->SetNearClipPlane(cam->GetNearClipPlane());
    fresh->SetFarClipPlane(cam->GetFarClipPlane());
    fresh->SetOrthographic(cam->GetOrthographic());
    fresh->SetOrthographicSize(cam->GetOrthographicSize());
    // Exact equality is meant: both cameras should run the same arithmetic on the same inputs, so
    // even a small difference points to a stale matrix.
    EXPECT_EQ(cam->WorldToScreenPoint(world), fresh->WorldToScreenPoint(world)) << change.what;
    EXPECT_EQ(cam->ScreenToWorldPoint(screen), fresh->ScreenToWorldPoint(screen)) << change.what;
    EXPECT_EQ(cam->ScreenPointToRay(screen).direction, fresh->ScreenPointToRay(screen).direction)
        << change.what;
    EXPECT_EQ(cam->ProjectionMatrix(), fresh->ProjectionMatrix()) << change.what;
    EXPECT_EQ(cam->WorldToCameraMatrix(), fresh->WorldToCameraMatrix()) << change.what;
  }
}

TEST_F(RenderCamera, TargetTextureSetsThePixelRectAndAspect) {
  Camera* cam = MakeCamera("Cam");
  EXPECT_EQ(cam->GetPixelRect(), (Rect{0, 0, 540, 960}));
  cam->SetTargetTexture(RenderTexture::Create(200, 100, 0));  // only the camera holds it
  EXPECT_EQ(cam->GetPixelRect(), (Rect{0, 0, 200, 100}));
  // 200 / 100, taken from the texture and no longer from the portrait screen.
  EXPECT_FLOAT_EQ(cam->GetAspect(), 2);
  EXPECT_EQ(cam->GetTargetTexture()->GetDepth(), 0);
  ExpectNear(cam->WorldToScreenPoint({0, 0, 4}), {100, 50, 4}, 1e-3f, "centre of the texture");
}

TEST_F(RenderCamera, MainIsTheFirstEnabledTaggedCameraOnAnActiveEntity) {
  // Created before the main camera, so that enabling it later must take the role away from that
  // one.
  Camera* disabled = MakeCamera("Disabled");
  disabled->GetEntity().SetTag("MainCamera");
  disabled->SetEnabled(false);
  Camera* inactive = MakeCamera("Inactive");
  inactive->GetEntity().SetTag("MainCamera");
  inactive->GetEntity().SetActive(false);
  MakeCamera("Untagged");
  Camera* main = MakeCamera("Main");
  main->GetEntity().SetTag("MainCamera");

  EXPECT_EQ(Camera::Main(*rt), main);
  disabled->SetEnabled(true);
  EXPECT_EQ(Camera::Main(*rt), disabled);
  rt->Destroy(&disabled->GetEntity());
  // The step lets the destruction take effect before the main camera is looked up again.
  rt->Step();
  EXPECT_EQ(Camera::Main(*rt), main);

  std::vector<Camera*> all;
  Camera::GetAllCameras(*rt, all);
  // Only the untagged and the main camera are left: one was destroyed and the inactive entity's
  // camera isn't listed. The tag plays no part here, and the list keeps creation order.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->GetEntity().GetName(), "Untagged");
}

TEST_F(RenderCamera, RenderOrderPutsTargetTexturesFirstThenDepth) {
  auto make = [&](const std::string& name, float depth, bool target) {
    Camera* c = MakeCamera(name);
    c->SetDepth(depth);
    if (target) c->SetTargetTexture(RenderTexture::Create(64, 64, 0));
  };
  // Created out of order on purpose, so creation order alone can't pass. ScreenA and ScreenB share
  // depth 5 and must keep the order they were made in.
  make("ScreenUi", 10, false);
  make("ScreenA", 5, false);
  make("PreviewLate", 10, true);
  make("Background", -1, false);
  make("Preview", 0, true);
  make("ScreenB", 5, false);
  std::vector<Camera*> order;
  Camera::RenderOrder(*rt, order);
  std::vector<std::string> names;
  for (auto* c : order) names.push_back(c->GetEntity().GetName());
  // PreviewLate at depth 10 still comes before Background at -1, because having a target texture
  // outranks depth.
  EXPECT_THAT(names, ::testing::ElementsAre("Preview", "PreviewLate", "Background", "ScreenA",
                                            "ScreenB", "ScreenUi"));
}

}  // namespace
}  // namespace engine::test
