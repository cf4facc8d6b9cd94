/*
 * Builds a rig from a content template and checks that the authored fields reach its camera,
 * renderers, animator and particle system. The first test goes on to play an animation state and a
 * burst, so it covers the loaded assets in use as well as their values. The second clones a living
 * rig and follows which material each renderer holds. The expected names and numbers mirror the
 * fixture content, so a change there has to be matched here.
 */
#include <gmock/gmock.h>

#include "platform/core/transform.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/night_vision.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "render_fixture.h"

namespace engine::test {
namespace {

using RenderContent = RenderTest;

TEST_F(RenderContent, TemplateSetsEveryRenderComponentFromItsFields) {
  auto tmpl = Res().LoadTemplate("Prefabs/Rig");
  ASSERT_TRUE(tmpl);
  Entity* rig = rt->Instantiate(*tmpl);
  ASSERT_TRUE(rig);

  Camera* cam = Camera::Main(*rt);
  ASSERT_TRUE(cam);
  EXPECT_EQ(cam->GetEntity().GetName(), "GameCamera");
  EXPECT_FLOAT_EQ(cam->GetFieldOfView(), 45);
  EXPECT_FLOAT_EQ(cam->GetNearClipPlane(), 0.5f);
  EXPECT_FLOAT_EQ(cam->GetFarClipPlane(), 200);
  EXPECT_FLOAT_EQ(cam->GetDepth(), 2);
  // Layers 0 and 8 give 1 + 256 = 257. The box checked below is on layer 8, so this camera's mask
  // includes it.
  EXPECT_EQ(cam->GetCullingMask().bits, (1u << 0) | (1u << 8));
  EXPECT_EQ(cam->GetClearFlags(), CameraClearFlags::SolidColor);
  EXPECT_EQ(cam->GetBackgroundColor(), Color::Black());
  // Fails if either setting is on.
  EXPECT_FALSE(cam->GetAllowHDR() || cam->GetAllowMSAA());
  auto* night = cam->GetEntity().GetComponent<NightVisionEffect>();
  ASSERT_TRUE(night);
  // A component authored as disabled must still receive its field values, as the brightness shows.
  EXPECT_FALSE(night->IsEnabled());
  EXPECT_FLOAT_EQ(night->GetBrightness(), 2);

  // Find may answer null, so the child is checked before the next line dereferences it.
  ASSERT_TRUE(rig->GetTransform().Find("Box"));
  Entity* box = &rig->GetTransform().Find("Box")->GetEntity();
  EXPECT_EQ(box->GetLayer(), 8);
  EXPECT_EQ(box->GetComponent<MeshRenderer>()->GetMesh(), Mesh::Builtin("Cube").get());
  auto materials = box->GetComponent<MeshRenderer>()->GetSharedMaterials();
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_EQ(materials[0]->GetName(), "Skin");
  EXPECT_EQ(materials[1]->GetShader()->GetName(), "Toon/Blended Outline");
  // One query finds every kind of renderer.
  EXPECT_EQ(rig->GetComponentsInChildren<Renderer>().size(), 2u);

  auto* animator = rig->GetComponentInChildren<Animator>();
  ASSERT_TRUE(animator);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
  Transform* bolt = rig->GetTransform().Find("Gun/Bolt");
  Entity& flash = rig->GetTransform().Find("Gun/Flash")->GetEntity();
  animator->Play("Reroad");
  rt->Step();
  EXPECT_TRUE(flash.IsActiveSelf());
  // With the step above, seven frames have run since Play. The bolt is read in mid-motion, so its
  // position and angle hold only for that frame count.
  rt->Run(6);
  EXPECT_NEAR(bolt->GetLocalPosition().z, -0.6f, 1e-4f);
  EXPECT_NEAR(bolt->GetLocalEulerAngles().x, 54, 1e-3f);
  EXPECT_FALSE(flash.IsActiveSelf());

  auto* blood = rig->GetComponentInChildren<ParticleSystem>();
  ASSERT_TRUE(blood);
  EXPECT_FALSE(blood->IsPlaying());
  EXPECT_EQ(blood->Main().simulationSpace, ParticleSimulationSpace::World);
  blood->Play();
  // The whole burst comes out in the first frame after Play.
  rt->Step();
  EXPECT_EQ(blood->GetParticleCount(), 12u);
}

TEST_F(RenderContent, CopiesShareMaterialsUntilTheyReadTheirOwn) {
  auto tmpl = Res().LoadTemplate("Prefabs/Rig");
  Entity* first = rt->Instantiate(*tmpl);
  auto* renderer = first->GetComponentInChildren<MeshRenderer>();
  // Reading the material here gives the first rig its own copy, so the clone made next starts out
  // sharing a material created at run time and not the loaded asset.
  Material* own = renderer->GetMaterial();
  Entity* second = rt->Instantiate(*first);
  auto* copy = second->GetComponentInChildren<MeshRenderer>();
  EXPECT_EQ(copy->GetSharedMaterial(), own);
  rt->Destroy(first);
  // Runs a frame so that the first rig's removal can complete before the clone's material is read.
  rt->Step();
  // The copy keeps the material it points at alive, and makes its own on first read.
  ASSERT_NE(copy->GetSharedMaterial(), nullptr);
  EXPECT_EQ(copy->GetSharedMaterial()->GetName(), "Skin (Instance)");
  // Each copy adds its own suffix. The shared material is already an instance, but not this
  // renderer's, so "Skin (Instance)" gains a second one.
  EXPECT_EQ(copy->GetMaterial()->GetName(), "Skin (Instance) (Instance)");
  EXPECT_EQ(copy->GetEntity().GetComponent<MeshFilter>()->GetMesh(), Mesh::Builtin("Cube").get());
}

}  // namespace
}  // namespace engine::test
