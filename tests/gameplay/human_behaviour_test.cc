/*
 * Builds small jointed figures in code and follows a target through its life: joining the static
 * Humans list, dying, going limp, being outlined, getting a preview copy and being switched for
 * another object. The fixture registers the component types and the materials that are looked up
 * by path before it makes a figure. Tests then call HumanBehaviour directly and inspect renderers,
 * joints, cameras and the message queue, stepping the runtime where destruction, physics or delays
 * must take effect. Humans and the current target are static, so they are cleared before and after
 * a test.
 */
#include <gmock/gmock.h>

#include "platform/core/log.h"

#include <memory>

#include "camera/camera_behaviour.h"
#include "camera/register.h"
#include "framework/declare.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/material_property.h"
#include "gameplay/preview_behaviour.h"
#include "gameplay/preview_camera.h"
#include "gameplay/ragdoll_joint.h"
#include "gameplay/uncharacter_item.h"
#include "platform/core/callback.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/collider.h"
#include "platform/physics/register.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/register.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "platform/scene/resources.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/register.h"
#include "spine/play_behaviour.h"
#include "spine/spine_fixture.h"

using namespace sniper;

namespace {

using namespace engine;

// The three colours differ so that a test can tell whose colour a material carries after its
// shader has been replaced.
const Color kSkin{0.9f, 0.7f, 0.6f, 1};
const Color kShirt{0.1f, 0.2f, 0.8f, 1};
const Color kHat{0.8f, 0.1f, 0.1f, 1};

// A figure as the stage content makes it:
//   Human (HumanBehaviour)
//     Hips (HumanoidHips, RagdollJoint, collider, body renderer with 2 slots)
//       Spine (RagdollJoint)
//         Head (HumanoidHead, RagdollJoint)
//           Hat (UncharacterItem, renderer)
//       Blood (ParticleSystem + its renderer)
class Targets : public spine_test::PlayRootTest {
 protected:
  void SetUp() override {
    PlayRootTest::SetUp();
    // Frame counts below rest on this length: 50 frames make one second.
    clock->SetFrameLength(0.02);
    RegisterRenderComponents(rt->Types());
    RegisterPhysicsComponents(rt->Types());
    RegisterUiComponents(rt->Types());
    RegisterCameraComponents(rt->Types());
    RegisterInterfaceComponents(rt->Types());
    RegisterTargetComponents(rt->Types());
    HumanBehaviour::Humans.clear();
    HumanBehaviour::current.Reset();

    // Registered under their resource paths, so that a lookup by path yields these objects. The
    // fixture keeps its own pointers to compare a figure's materials with the originals.
    dead = AddMaterial("Materials/Dead_Human", "Custom/DeadHuman", {0.3f, 0.3f, 0.3f, 1});
    outline = AddMaterial("Materials/HumanOutline", "Toon/Lit", {1, 1, 0, 1});
    outline->SetFloat("_Outline", 0.02f);
    preview = AddMaterial("Materials/Preview", "Custom/Preview", {0, 0, 0, 1});

    MakeRoot();
    camera = MakeCamera();
  }
  void TearDown() override {
    // Both statics are emptied before the base teardown, so they hold no entry of this test while
    // its entities go.
    HumanBehaviour::Humans.clear();
    HumanBehaviour::current.Reset();
    PlayRootTest::TearDown();
  }

  std::shared_ptr<Material> AddMaterial(const char* path, const char* shader, Color c) {
    auto m = Material::Create(Shader::Find(*rt, shader), path);
    m->SetColor(c);
    rt->GetResources().RegisterBuiltin(path, m);
    return m;
  }
  // Each call makes a new material, so no two slots share one. The kept list holds a reference
  // until the fixture ends, which keeps a material alive even while a renderer shows another in
  // its place.
  std::shared_ptr<Material> Own(const char* shader, Color c) {
    auto m = Material::Create(Shader::Find(*rt, shader), "own");
    m->SetColor(c);
    kept.push_back(m);
    return m;
  }

  // The play root's camera at (0, 1, -10), looking along +Z.
  CameraBehaviour* MakeCamera() {
    Entity* pivot = Entity::Create("Rig");
    // The rig stays inactive until its child camera exists, so the behaviour does not come alive
    // on a half-built rig.
    pivot->SetActive(false);
    auto* behaviour = pivot->AddComponent<CameraBehaviour>();
    Entity* raw = Entity::Create("RawCamera", &pivot->GetTransform());
    raw->GetTransform().SetLocalPosition({0, 1, -10});
    raw->AddComponent<Camera>();
    pivot->SetActive(true);
    PlayBehaviourBase::This->mainCamera = behaviour;
    return behaviour;
  }

  // The plain pointers do not own anything and dangle once the figure is destroyed. Tests that
  // outlive a figure take a Ref first and check that instead.
  struct Figure {
    HumanBehaviour* human;
    Entity *hips, *spine, *head, *hat, *blood;
    MeshRenderer *body, *hatRenderer;
    ParticleSystem* particles;
  };

  // The local offsets add up along the chain: hips at y 1, spine at 1 + 0.3 = 1.3 and head at 1.3
  // + 0.4 = 1.7 above the figure's origin. The tree is built inactive and switched on at the end,
  // so the components wake with all bones, renderers and particles in place.
  Figure MakeFigure(const char* name = "Human", Vec3 at = {0, 0, 0}, bool withHead = true) {
    Figure f{};
    Entity* root = Entity::Create(name);
    root->SetActive(false);
    root->GetTransform().SetPosition(at);
    f.human = root->AddComponent<HumanBehaviour>();
    f.hips = Entity::Create("Hips", &root->GetTransform());
    f.hips->GetTransform().SetLocalPosition({0, 1, 0});
    f.hips->AddComponent<HumanoidHips>();
    f.hips->AddComponent<RagdollJoint>();
    f.hips->AddComponent<SphereCollider>()->radius = 0.1f;
    f.body = f.hips->AddComponent<MeshRenderer>();
    // Slot order matters: the outline test expects slot 0, the skin, and slot 1, the shirt, to be
    // treated differently.
    f.body->SetSharedMaterials({Own("Toon/Lit", kSkin), Own("Toon/Lit", kShirt)});
    f.spine = Entity::Create("Spine", &f.hips->GetTransform());
    f.spine->GetTransform().SetLocalPosition({0, 0.3f, 0});
    f.spine->AddComponent<RagdollJoint>();
    f.spine->AddComponent<SphereCollider>()->radius = 0.1f;
    f.head = Entity::Create("Head", &f.spine->GetTransform());
    f.head->GetTransform().SetLocalPosition({0, 0.4f, 0});
    if (withHead) f.head->AddComponent<HumanoidHead>();
    f.head->AddComponent<RagdollJoint>();
    f.head->AddComponent<SphereCollider>()->radius = 0.1f;
    f.hat = Entity::Create("Hat", &f.head->GetTransform());
    // This component sets the hat apart from the body: the tests expect its colour to survive both
    // death and outlining.
    f.hat->AddComponent<UncharacterItem>();
    f.hatRenderer = f.hat->AddComponent<MeshRenderer>();
    f.hatRenderer->SetSharedMaterials({Own("Toon/Lit", kHat)});
    f.blood = Entity::Create("Blood", &f.hips->GetTransform());
    f.particles = f.blood->AddComponent<ParticleSystem>();
    // The particles must be silent at first, or IsPlaying could not show that the death started
    // them.
    f.particles->SetPlayOnAwake(false);
    f.blood->AddComponent<ParticleSystemRenderer>()->SetSharedMaterials(
        {Own("Particles/Standard Unlit", {1, 0, 0, 1})});
    root->SetActive(true);
    return f;
  }

  // The interface's preview element, 120 × 90, with a grey raw image.
  PreviewBehaviour* MakePreviewElement() {
    Entity* ui = Entity::Create("Interface", nullptr, true);
    ui->SetActive(false);
    ui->AddComponent<InterfaceEventListener>();
    Entity* element = Entity::Create("Preview", &ui->GetTransform(), true);
    // The preview camera's render texture takes its size from this element, 120 by 90 pixels.
    element->GetRectTransform()->SetSizeDelta({120, 90});
    auto* p = element->AddComponent<PreviewBehaviour>();
    // This grey is expected to become the preview camera's background colour, while the image
    // itself turns white.
    Entity::Create("Image", &element->GetTransform(), true)
        ->AddComponent<RawImage>()
        ->SetColor({0.5f, 0.5f, 0.5f, 1});
    ui->SetActive(true);
    return p;
  }

  std::vector<std::shared_ptr<Material>> kept;
  std::shared_ptr<Material> dead, outline, preview;
  CameraBehaviour* camera = nullptr;
};

TEST_F(Targets, RegistersWhenCreatedAndLeavesWhenDestroyed) {
  Figure a = MakeFigure("A");
  Figure b = MakeFigure("B");
  ASSERT_EQ(HumanBehaviour::Humans.size(), 2u);
  EXPECT_EQ(a.human->m_hips.Get(), a.hips->GetComponent<HumanoidHips>());
  EXPECT_EQ(a.human->GetHipsPosition(), Vec3(0, 1, 0));
  EXPECT_EQ(HumanBehaviour::GetLifes(), 2);

  // An inactive target is no life; a current target keeps IsLifes up on its own.
  b.human->GetEntity().SetActive(false);
  a.human->isLife = false;
  EXPECT_EQ(HumanBehaviour::GetLifes(), 0);
  EXPECT_FALSE(HumanBehaviour::IsLifes());
  HumanBehaviour::SetCurrent(b.human);
  HumanBehaviour::SetCurrent(nullptr);
  EXPECT_EQ(HumanBehaviour::Current(), b.human) << "SetCurrent ignores none";
  EXPECT_TRUE(HumanBehaviour::IsLifes());

  // Destruction takes effect during the next step; after that neither the list nor the current
  // target may still refer to the figure.
  rt->Destroy(&b.human->GetEntity());
  rt->Step();
  EXPECT_EQ(HumanBehaviour::Humans.size(), 1u);
  EXPECT_EQ(HumanBehaviour::Current(), nullptr);
}

TEST_F(Targets, AFigureWithoutHipsAnswersItsOwnPosition) {
  engine::LogCapture log;  // the missing hips are reported
  Entity* e = Entity::Create("NoHips");
  e->GetTransform().SetPosition({3, 0, 7});
  auto* human = e->AddComponent<HumanBehaviour>();
  // With no hips to ask, the target falls back to its own transform, so a caller still gets a
  // usable position.
  EXPECT_EQ(human->GetHipsPosition(), Vec3(3, 0, 7));
}

TEST_F(Targets, DeathGreysTheBodyBleedsAndRemovesItTwoSecondsLater) {
  Figure f = MakeFigure();
  Figure other = MakeFigure("Other", {3, 0, 0});
  // Taken before the death, because afterwards the slot holds a different material.
  auto sharedSkin = f.body->GetSharedMaterials()[0];
  f.human->Dead();

  EXPECT_FALSE(f.human->IsLife());
  EXPECT_EQ(HumanBehaviour::GetLifes(), 1) << "stops counting at once";
  for (auto& m : f.body->GetSharedMaterials()) {
    EXPECT_EQ(m->GetShader()->GetName(), "Custom/DeadHuman");
    EXPECT_EQ(m->GetColor(), dead->GetColor());
  }
  EXPECT_EQ(sharedSkin->GetColor(), kSkin) << "only the renderer's own copies change";
  EXPECT_EQ(f.hatRenderer->GetSharedMaterials()[0]->GetColor(), kHat);
  auto* bloodRenderer = f.blood->GetComponent<ParticleSystemRenderer>();
  EXPECT_EQ(bloodRenderer->GetSharedMaterials()[0]->GetShader()->GetName(),
            "Particles/Standard Unlit");
  EXPECT_TRUE(f.particles->IsPlaying());
  EXPECT_FALSE(other.particles->IsPlaying());

  Ref<Entity> body = &f.human->GetEntity();
  // 95 frames of 0.02 s make 1.9 s, just short of the removal; the 10 frames further down bring it
  // to 2.1 s, just past it.
  rt->Run(95);  // 1.9 s
  EXPECT_TRUE(body) << "the corpse stays visible for 2 s";
  // A dead target leaves the life count at once but stays in Humans until its body is destroyed.
  EXPECT_EQ(HumanBehaviour::Humans.size(), 2u);
  rt->Run(10);
  EXPECT_FALSE(body);
  EXPECT_EQ(HumanBehaviour::Humans.size(), 1u);
}

TEST_F(Targets, BodyRemovedEarlyLeavesNoRemovalQueued) {
  Figure f = MakeFigure();
  f.human->Dead();
  rt->Destroy(&f.human->GetEntity());  // the stage scene unloads within the 2 s
  rt->Step();
  // The death queued a removal two seconds ahead. It has to be withdrawn with the body, or it
  // would come due for an entity that no longer exists.
  EXPECT_TRUE(Queue().Messages.empty());
  // The queue keeps running later entries as usual.
  auto* rec = MakeRecorder();
  MessageQueue::ON(rec->A(), 0.5f);
  // 30 frames are 0.6 s, enough for the entry due at 0.5 s.
  rt->Run(30);
  EXPECT_EQ(framework_test::Recorder::Take(), "A");
}

TEST_F(Targets, RagdollLinksEveryBoneInTwoPassesAndPushesOnce) {
  Figure f = MakeFigure();
  auto* hipsJoint = f.hips->GetComponent<RagdollJoint>();
  auto* spineJoint = f.spine->GetComponent<RagdollJoint>();
  auto* headJoint = f.head->GetComponent<RagdollJoint>();
  EXPECT_EQ(spineJoint->m_connect.Get(), hipsJoint) << "nearest ancestor";
  EXPECT_EQ(headJoint->m_connect.Get(), spineJoint);
  // Hips and spine therefore name each other, so whichever is handled first finds the other
  // without a body. Linking needs one pass that creates the bodies and another that connects them.
  EXPECT_EQ(hipsJoint->m_connect.Get(), spineJoint) << "no ancestor: first descendant";
  // Hips are walked first but hang from the spine, which has no body yet then.
  f.human->Ragdoll();

  for (Entity* bone : {f.hips, f.spine, f.head}) {
    // Fatal checks, since the lines below dereference these components.
    ASSERT_NE(bone->GetComponent<Rigidbody>(), nullptr) << bone->GetName();
    ASSERT_NE(bone->GetComponent<CharacterJoint>(), nullptr) << bone->GetName();
  }
  EXPECT_EQ(f.hips->GetComponent<CharacterJoint>()->GetConnectedBody(),
            f.spine->GetComponent<Rigidbody>());
  EXPECT_EQ(f.spine->GetComponent<CharacterJoint>()->GetConnectedBody(),
            f.hips->GetComponent<Rigidbody>());
  EXPECT_EQ(f.head->GetComponent<CharacterJoint>()->GetConnectedBody(),
            f.spine->GetComponent<Rigidbody>());

  // One physics step of 500 along the camera's forward (+Z) on mass 1: 10 units/s, not 20.
  rt->Step();
  // The arithmetic is 500 * 0.02 s / mass 1 = 10. A push given once per pass would make it 20, and
  // the tolerance of 1 leaves room for the pull of the joints while still ruling that out.
  for (Entity* bone : {f.hips, f.spine, f.head})
    EXPECT_NEAR(bone->GetComponent<Rigidbody>()->GetVelocity().z, 10, 1) << bone->GetName();

  // A second Ragdoll adds nothing and pushes no more.
  f.human->Ragdoll();
  // A repeated link would show up here as a second joint on the same bone.
  EXPECT_EQ(f.hips->GetComponents<CharacterJoint>().size(), 1u);
}

TEST_F(Targets, OutlineSavesAndRestoresTheFiguresOwnMaterials) {
  Figure f = MakeFigure();
  auto* bloodRenderer = f.blood->GetComponent<ParticleSystemRenderer>();
  f.human->Outline(true);
  // Saving again at this point would record the outlined materials as the figure's own, and
  // switching off could then never bring the originals back.
  f.human->Outline(true);
  EXPECT_TRUE(f.human->IsHint());
  // The MaterialProperty is the record of the saved materials; it sits on the entity of the
  // renderer it belongs to.
  EXPECT_EQ(f.hips->GetComponents<MaterialProperty>().size(), 1u)
      << "a second call changes nothing";
  // No record on the particles means that they were passed over, and their shader stays as it was.
  EXPECT_EQ(f.blood->GetComponent<MaterialProperty>(), nullptr);
  EXPECT_EQ(bloodRenderer->GetSharedMaterials()[0]->GetShader()->GetName(),
            "Particles/Standard Unlit");

  // Slot 0 gets a copy of the outline material tinted with the old skin colour. Slot 1 keeps its
  // shirt colour and gets a blended shader with the same outline width.
  auto mats = f.body->GetSharedMaterials();
  EXPECT_EQ(mats[0]->GetColor(), kSkin);
  EXPECT_FLOAT_EQ(mats[0]->GetFloat("_Outline"), 0.02f) << "a copy of the outline material";
  EXPECT_EQ(mats[1]->GetShader()->GetName(), "Toon/Blended Outline");
  EXPECT_EQ(mats[1]->GetColor(), kShirt);
  EXPECT_FLOAT_EQ(mats[1]->GetFloat("_Outline"), 0.02f);
  EXPECT_EQ(outline->GetColor(), Color(1, 1, 0, 1)) << "the base material is untouched";

  f.human->Outline(false);
  EXPECT_FALSE(f.human->IsHint());
  // Read again because mats is a copy of the renderer's list, not a view of it.
  mats = f.body->GetSharedMaterials();
  EXPECT_EQ(mats[0]->GetShader()->GetName(), "Toon/Lit");
  EXPECT_EQ(mats[0]->GetColor(), kSkin);
  EXPECT_EQ(mats[1]->GetShader()->GetName(), "Toon/Lit");
  EXPECT_EQ(mats[1]->GetColor(), kShirt);
  EXPECT_EQ(f.hatRenderer->GetSharedMaterials()[0]->GetColor(), kHat);

  // On again in the same frame, while the old record is still on its way out.
  f.human->Outline(true);
  EXPECT_EQ(f.body->GetSharedMaterials()[1]->GetShader()->GetName(), "Toon/Blended Outline");
  rt->Step();
  // The old record is destroyed only in this step, so for a while there are two. The one left must
  // be the new one, which the next switch-off needs to restore the materials.
  EXPECT_EQ(f.hips->GetComponents<MaterialProperty>().size(), 1u);
  f.human->Outline(false);
  rt->Step();
  EXPECT_EQ(f.hips->GetComponent<MaterialProperty>(), nullptr);
  EXPECT_EQ(f.body->GetSharedMaterials()[1]->GetShader()->GetName(), "Toon/Lit");

  // Off without saved materials only clears the flag.
  Figure plain = MakeFigure("Plain");
  // Set by hand, so the flag is on although no materials were ever saved.
  plain.human->isHint = true;
  plain.human->Outline(false);
  EXPECT_FALSE(plain.human->IsHint());
  EXPECT_EQ(plain.body->GetSharedMaterials()[0]->GetColor(), kSkin);
}

TEST_F(Targets, StartupBuildsAPreviewCopyWithItsOwnCamera) {
  PreviewBehaviour* element = MakePreviewElement();
  Figure f = MakeFigure("Human", {2, 0, 5});
  Entity* replacement = Entity::Create("Replacement");
  f.human->m_switchObject = replacement;
  f.human->Startup();

  EXPECT_FALSE(replacement->IsActiveSelf());
  ASSERT_TRUE(f.human->m_duplication);
  Entity& copy = *f.human->m_duplication;
  EXPECT_EQ(HumanBehaviour::Humans.size(), 1u) << "the copy is no target, even this frame";
  EXPECT_EQ(HumanBehaviour::GetLifes(), 1);
  EXPECT_EQ(copy.GetTransform().GetPosition(), Vec3(2, 0, 5));
  // The root and a child are both checked, because the layer must reach down the tree: the preview
  // camera draws this layer only, and a bone left on another would be missing from the picture.
  for (Entity* e : {&copy, copy.GetChild(0)}) EXPECT_EQ(e->GetLayer(), int(LAYER::PREVIEW));
  // The true argument includes inactive children, so hidden parts are checked too.
  for (auto* r : copy.GetComponentsInChildren<Renderer>(true))
    EXPECT_EQ(r->GetSharedMaterial(), preview.get());
  EXPECT_EQ(f.body->GetSharedMaterials()[0]->GetColor(), kSkin) << "the target keeps its own";
  EXPECT_NE(copy.GetComponent<PreviewCamera>(), nullptr);

  Camera* cam = copy.GetComponentInChildren<Camera>();
  ASSERT_NE(cam, nullptr);
  // Being a child of the copy, the camera is destroyed with it and needs no cleanup of its own.
  EXPECT_EQ(cam->GetEntity().GetParent(), &copy);
  EXPECT_TRUE(cam->GetOrthographic());
  EXPECT_FLOAT_EQ(cam->GetOrthographicSize(), 2);
  // A negative near plane is valid because the projection is orthographic; it keeps geometry
  // slightly behind the camera in the picture.
  EXPECT_FLOAT_EQ(cam->GetNearClipPlane(), -10);
  EXPECT_FLOAT_EQ(cam->GetFarClipPlane(), 1000);
  EXPECT_TRUE(cam->GetCullingMask().Contains(LAYER::PREVIEW));
  // Comparing the whole mask proves that no second layer is drawn; Contains alone would not.
  EXPECT_EQ(cam->GetCullingMask().bits, 1u << int(LAYER::PREVIEW));
  EXPECT_EQ(cam->GetClearFlags(), CameraClearFlags::SolidColor);
  EXPECT_EQ(cam->GetBackgroundColor(), Color(0.5f, 0.5f, 0.5f, 1));
  ASSERT_NE(cam->GetTargetTexture(), nullptr);
  EXPECT_EQ(cam->GetTargetTexture()->GetWidth(), 120);
  EXPECT_EQ(cam->GetTargetTexture()->GetHeight(), 90);
  EXPECT_EQ(cam->GetTargetTexture()->GetDepth(), 0);
  EXPECT_EQ(element->Image()->GetTexture(), cam->GetTargetTexture());
  // The image colour tints its texture, so anything but white would discolour the preview.
  EXPECT_EQ(element->Image()->GetColor(), Color::White());

  // At the scene camera, looking at the midpoint of hips (y 1) and head (y 1.7).
  Transform& ct = cam->GetEntity().GetTransform();
  EXPECT_EQ(ct.GetPosition(), Vec3(0, 1, -10));
  // The height is (1 + 1.7) / 2 = 1.35; x 2 and z 5 come from the figure's own position.
  Vec3 toLook = glm::normalize(Vec3(2, 1.35f, 5) - ct.GetPosition());
  // Both vectors have length 1, so a dot product of 1 means that they point the same way.
  EXPECT_NEAR(glm::dot(ct.Forward(), toLook), 1, 1e-4);

  // A shot sees through the copy, and the copy goes with its target.
  rt->Step();
  EXPECT_EQ(HumanBehaviour::Humans.size(), 1u);
  Ref<Entity> copyRef = &copy;
  rt->Destroy(&f.human->GetEntity());
  rt->Step();
  EXPECT_FALSE(copyRef);
}

TEST_F(Targets, PreviewWithoutHeadLooksAboveTheOriginAndNeedsTheElement) {
  // Made before the interface exists: the copy is still created, but without an element to draw
  // into it gets no camera.
  Figure noElement = MakeFigure("NoElement", {0, 0, 0});
  noElement.human->Startup();
  ASSERT_TRUE(noElement.human->m_duplication);
  EXPECT_EQ(noElement.human->m_duplication->GetComponentInChildren<Camera>(), nullptr);

  MakePreviewElement();
  Figure f = MakeFigure("Headless", {4, 0, 0}, /*withHead=*/false);
  f.human->Startup();
  Camera* cam = f.human->m_duplication->GetComponentInChildren<Camera>();
  ASSERT_NE(cam, nullptr);
  Transform& ct = cam->GetEntity().GetTransform();
  // Without a head the aim is 0.35 above the figure's own origin, not the 1.35 that a complete
  // figure gives.
  Vec3 toLook = glm::normalize(Vec3(4, 0.35f, 0) - ct.GetPosition());
  EXPECT_NEAR(glm::dot(ct.Forward(), toLook), 1, 1e-4);
}

TEST_F(Targets, SwitchSurpriseAndTheReplacementAtStart) {
  Figure f = MakeFigure();
  Entity* replacement = Entity::Create("Replacement");
  Entity* surprise = Entity::Create("Surprise");
  auto* effect = surprise->AddComponent<ParticleSystem>();
  effect->SetPlayOnAwake(false);
  surprise->SetActive(false);
  f.human->m_switchObject = replacement;
  f.human->m_suprise = surprise;
  rt->Step();
  EXPECT_FALSE(replacement->IsActiveSelf()) << "hidden before the first frame";

  f.human->Suprise();
  EXPECT_TRUE(surprise->IsActiveSelf());
  EXPECT_TRUE(effect->IsPlaying());
  // Stopped by hand, so that a second start would be visible in the check after the next call.
  effect->Stop(true, true);
  f.human->Suprise();
  EXPECT_FALSE(effect->IsPlaying()) << "only once";

  Ref<Entity> target = &f.human->GetEntity();
  // The switch swaps the two: the replacement is shown again and the target is destroyed, which
  // also takes it off the Humans list.
  f.human->Switch();
  rt->Step();
  EXPECT_TRUE(replacement->IsActiveSelf());
  EXPECT_FALSE(target);
  EXPECT_TRUE(HumanBehaviour::Humans.empty());
}

}  // namespace
