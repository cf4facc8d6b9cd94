/*
 * Tracks the figures that count as targets and changes their looks for hint, preview and death.
 * Creation adds a figure to `Humans`, destruction takes it out, and the living are counted from
 * that list. Dead restores the materials, greys, bleeds and drops the body, then queues
 * funcDestroy, which OnDestroy cancels if the figure goes sooner. Outline and the grey-out write
 * to the same materials, so the outline has to come off first. The work of death sits in free
 * functions on a plain entity, so FallFigure can share it.
 */
#include "gameplay/human_behaviour.h"

#include <algorithm>
#include <memory>
#include <string>

#include "camera/camera_behaviour.h"
#include "framework/declare.h"
#include "framework/library.h"
#include "framework/message_queue.h"
#include "gameplay/bullet_material_behaviour.h"
#include "gameplay/bystander_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/material_property.h"
#include "gameplay/preview_behaviour.h"
#include "gameplay/preview_camera.h"
#include "gameplay/ragdoll_joint.h"
#include "gameplay/uncharacter_item.h"
#include "platform/core/callback.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "platform/scene/resources.h"
#include "platform/ui/raw_image.h"
#include "spine/framework.h"

namespace sniper {

namespace {

constexpr const char* kDeadMaterial = "Materials/Dead_Human";
constexpr const char* kOutlineMaterial = "Materials/HumanOutline";
constexpr const char* kPreviewMaterial = "Materials/Preview";
constexpr const char* kOutlineShader = "Toon/Blended Outline";

// A missing asset is logged and answered with null; callers then leave out that look and carry on.
std::shared_ptr<engine::Material> LoadMaterial(engine::Runtime& rt, const char* path) {
  auto m = rt.GetResources().Load<engine::Material>(path);
  if (!m) engine::Log::Warning(std::string("HumanBehaviour: missing material ") + path);
  return m;
}

// Lets the material passes leave particle renderers with their own look.
bool HasParticleSystem(const engine::Component& c) {
  return c.GetEntity().GetComponent<engine::ParticleSystem>() != nullptr;
}

// A MaterialProperty on its way out no longer holds the renderer's state: the
// materials were already restored.
MaterialProperty* LiveMaterialProperty(const engine::Component& c) {
  std::vector<MaterialProperty*> all;
  c.GetEntity().GetComponents(all);
  for (MaterialProperty* mp : all)
    if (!mp->IsDestroyRequested()) return mp;
  return nullptr;
}

engine::Transform* RawCameraTransform() {
  CameraBehaviour* camera = Framework::Camera();
  return camera != nullptr ? camera->GetRawCameraTransform() : nullptr;
}

}  // namespace

HumanBehaviour* HumanBehaviour::Current() {
  return current.Get();
}

void HumanBehaviour::SetCurrent(HumanBehaviour* human) {
  // A null or dying figure leaves the current one in place; OnDestroy is what clears it.
  if (engine::Alive(human)) current = human;
}

int HumanBehaviour::GetLifes() {
  int n = 0;
  // Of three listed figures, one dead and one inactive, the answer is 1.
  for (auto& h : Humans)
    if (h && h->IsLife() && h->IsActive()) ++n;
  return n;
}

bool HumanBehaviour::IsLifes() {
  // The current figure counts while alive even if its entity is inactive, which GetLifes would
  // pass over.
  if (HumanBehaviour* c = Current(); c != nullptr && c->IsLife()) return true;
  return GetLifes() > 0;
}

bool HumanBehaviour::IsActive() {
  return GetEntity().IsActiveInHierarchy();
}

// A figure without hips answers its own position, so one faulty figure does not
// pull every aim towards the world origin.
engine::Vec3 HumanBehaviour::GetHipsPosition() {
  return m_hips ? m_hips->GetPosition() : GetPosition();
}

engine::Vec3 HumanBehaviour::GetPosition() {
  return Transform()->GetPosition();
}

void HumanBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("m_hips", m_hips);
  visit("m_suprise", m_suprise);
  visit("isLife", isLife);
  visit("isHint", isHint);
  visit("nRoundIndex", nRoundIndex);
  visit("m_switchObject", m_switchObject);
}

void HumanBehaviour::OnCreate() {
  TransformBehaviour::OnCreate();
  // An authored reference wins; the search only fills a gap.
  if (!m_hips) m_hips = GetEntity().GetComponentInChildren<HumanoidHips>(true);
  if (!m_hips)
    engine::Log::Warning("HumanBehaviour: " + GetEntity().GetPath() +
                         " has no HumanoidHips; it cannot be aimed at");
  // The flag keeps a repeated creation call from listing the figure twice, which would count it
  // twice.
  if (!registered_) {
    registered_ = true;
    Humans.push_back(this);
  }
}

void HumanBehaviour::OnStart() {
  // The replacement stays hidden until Switch shows it.
  if (m_switchObject && m_switchObject->IsActiveSelf()) m_switchObject->SetActive(false);
}

void HumanBehaviour::OnDestroy() {
  // A body removed early (stage unloaded or restarted) must not leave its removal queued.
  MessageQueue::Cancel(engine::Callback::Of<&HumanBehaviour::funcDestroy>(this));
  // The preview copy is an entity of its own and has to be removed explicitly.
  if (m_duplication) GetRuntime().Destroy(m_duplication.Get());
  std::erase_if(Humans, [this](const engine::Ref<HumanBehaviour>& h) { return h == this; });
  if (current == this) current.Reset();
}

// Clears the life flag first, so the figure stops counting as alive although its body stays in the
// scene for DESTROY_DELAY.
void HumanBehaviour::Dead() {
  isLife = false;
  // The grey-out skips what is not the person (a hat), which would keep the hint's outline.
  Outline(false);
  GreyOut();
  Blood();
  Ragdoll();
  MessageQueue::ON(engine::Callback::Of<&HumanBehaviour::funcDestroy>(this), DESTROY_DELAY);
}

static void GreyOutFigure(engine::Entity& figure) {
  engine::Runtime& rt = figure.GetRuntime();
  for (engine::Renderer* r : figure.GetComponentsInChildren<engine::Renderer>()) {
    if (HasParticleSystem(*r)) continue;
    // The marker may sit on the renderer's entity or on an ancestor, so one marker covers a whole
    // item.
    if (r->GetEntity().GetComponentInParent<UncharacterItem>(true) != nullptr) continue;
    for (auto& m : r->GetMaterials()) {
      auto dead = LoadMaterial(rt, kDeadMaterial);
      // Each slot wants the same asset, so once it is missing there is nothing to do for the rest.
      if (!dead) return;
      if (!m) continue;
      // The dead look is written into the material the slot already holds; the slot itself is not
      // replaced.
      m->SetShader(dead->GetSharedShader());
      m->CopyPropertiesFromMaterial(*dead);
    }
  }
}

static void BleedFigure(engine::Entity& figure) {
  // Each system of the figure is in the list, so none plays its children a second time.
  for (auto* ps : figure.GetComponentsInChildren<engine::ParticleSystem>()) ps->Play(false);
}

static void RagdollFigure(engine::Entity& figure) {
  std::vector<RagdollJoint*> bones = figure.GetComponentsInChildren<RagdollJoint>();
  engine::Transform* cam = RawCameraTransform();
  const engine::Vec3 push =
      cam != nullptr ? HumanBehaviour::RAGDOLL_FORCE * cam->Forward() : engine::Vec3(0);
  // Two passes, because a bone may be listed before the one it hangs on. If a hand precedes its
  // arm, the arm may have no body yet in the first pass; by the second it has one and the hand can
  // connect. Joints exist by then, so the push is not added again.
  for (int pass = 0; pass < 2; ++pass) {
    for (RagdollJoint* bone : bones) {
      if (!engine::Alive(bone)) continue;
      engine::Entity& e = bone->GetEntity();
      auto* joint = e.GetComponent<engine::CharacterJoint>();
      // A bone that already has a joint gets neither a new body nor the push.
      if (joint == nullptr) {
        auto* body = e.GetComponent<engine::Rigidbody>();
        if (body == nullptr) body = e.AddComponent<engine::Rigidbody>();
        if (cam != nullptr) body->AddForce(push);
        joint = e.AddComponent<engine::CharacterJoint>();
      }
      // An existing connection is kept, whether authored or made in the first pass.
      if (!joint->connectedBody && bone->m_connect)
        joint->SetConnectedBody(bone->m_connect->GetEntity().GetComponent<engine::Rigidbody>());
    }
  }
}

// Neither takes off an outline nor queues a removal; Dead does both itself, and other callers must
// see to them.
void FallFigure(engine::Entity& figure) {
  GreyOutFigure(figure);
  BleedFigure(figure);
  RagdollFigure(figure);
}

void HumanBehaviour::GreyOut() {
  GreyOutFigure(GetEntity());
}

void HumanBehaviour::Blood() {
  BleedFigure(GetEntity());
}

void HumanBehaviour::Ragdoll() {
  RagdollFigure(GetEntity());
}

// A live MaterialProperty on a renderer's entity is the record that it is outlined. Switching on
// saves the materials there before changing them; switching off copies them back and drops the
// record. A second call with true skips recorded renderers, so the outline is never saved as the
// original look.
void HumanBehaviour::Outline(bool option) {
  isHint = option;
  engine::Runtime& rt = GetRuntime();
  std::vector<engine::Renderer*> renderers =
      GetEntity().GetComponentsInChildren<engine::Renderer>();
  if (!option) {
    for (engine::Renderer* r : renderers) {
      MaterialProperty* saved = LiveMaterialProperty(*r);
      if (saved == nullptr) continue;
      std::vector<engine::Ref<engine::Material>> mats = r->GetMaterials();
      // The slot count may differ from the saved one: with three slots and two saved, the first
      // two are restored.
      const size_t n = std::min(mats.size(), saved->Materials.size());
      for (size_t k = 0; k < n; ++k) {
        engine::Material* from = saved->Materials[k].Get();
        if (from == nullptr || !mats[k]) continue;
        mats[k]->SetShader(from->GetSharedShader());
        mats[k]->CopyPropertiesFromMaterial(*from);
      }
      // The record may linger after this request; LiveMaterialProperty ignores it, so a new
      // outline can save afresh.
      rt.Destroy(saved);
    }
    return;
  }
  for (engine::Renderer* r : renderers) {
    if (HasParticleSystem(*r) || LiveMaterialProperty(*r) != nullptr) continue;
    auto* saved = r->GetEntity().AddComponent<MaterialProperty>();
    // An empty slot gets an empty entry, so entry k stays slot k, which the restore relies on.
    for (auto& m : r->GetSharedMaterials()) {
      if (m)
        saved->Save(*m);
      else
        saved->Materials.emplace_back();
    }
    if (r->GetMaterialCount() == 0) continue;
    auto base = LoadMaterial(rt, kOutlineMaterial);
    if (!base) continue;
    // A copy for each renderer, so setting the colour does not tint the loaded asset or other
    // figures.
    auto first = engine::Material::CopyOf(*base);
    if (engine::Material* own = r->GetSharedMaterial()) first->SetColor(own->GetColor());
    r->SetMaterial(first);
    // The first slot is done; only a second one gets the outline shader, and further slots keep
    // their look.
    if (r->GetMaterialCount() < 2) continue;
    auto outlineShader = engine::Shader::Find(rt, kOutlineShader);
    if (!outlineShader) continue;
    engine::Material* second = r->GetMaterials()[1].Get();
    if (second == nullptr) continue;
    auto outline = engine::Material::CopyOf(*base);
    // The slot's colour goes into the copy first, since copying the properties back would
    // otherwise bring the base colour with them.
    outline->SetColor(second->GetColor());
    second->SetShader(outlineShader);
    second->CopyPropertiesFromMaterial(*outline);
  }
}

void HumanBehaviour::Startup() {
  PreviewDuplication();
  if (m_switchObject) m_switchObject->SetActive(false);
}

// Replaces the figure without the steps of Dead: no grey-out, ragdoll or delay. OnDestroy still
// takes it off the list.
void HumanBehaviour::Switch() {
  if (m_switchObject) m_switchObject->SetActive(true);
  GetRuntime().Destroy(&GetEntity());
}

void HumanBehaviour::Suprise() {
  // While the effect is already showing, a further call does not restart it.
  if (!m_suprise || m_suprise->IsActiveSelf()) return;
  LibraryBase::Active(m_suprise.Get());
  if (auto* ps = m_suprise->GetComponent<engine::ParticleSystem>()) ps->Play();
}

void HumanBehaviour::funcDestroy(const engine::Value&, const engine::Value&) {
  GetRuntime().Destroy(&GetEntity());
}

void HumanBehaviour::PreviewDuplication() {
  engine::Runtime& rt = GetRuntime();
  engine::Transform* self = Transform();
  engine::Transform* copyTransform = LibraryBase::Create(nullptr, &GetEntity());
  if (copyTransform == nullptr) return;
  // The pose must be set before the look point is worked out, because that reads the copy's own
  // bones.
  copyTransform->SetPosition(self->GetPosition());
  copyTransform->SetRotation(self->GetRotation());
  copyTransform->SetLocalScale(self->GetLocalScale());
  engine::Entity& copy = copyTransform->GetEntity();

  // The copy is only a picture; with this component it would act as a target itself.
  if (auto* copied = copy.GetComponent<HumanBehaviour>()) {
    rt.Destroy(copied);
    // Out of the list at once: until the end of the frame it would count as a living target.
    std::erase_if(Humans, [copied](const engine::Ref<HumanBehaviour>& h) { return h == copied; });
  }

  for (engine::Renderer* r : copy.GetComponentsInChildren<engine::Renderer>(true)) {
    auto preview = LoadMaterial(rt, kPreviewMaterial);
    if (!preview) break;
    r->SetMaterial(preview);
  }
  // A negative number means there is no preview layer; the copy then keeps its layers and the
  // camera gets an empty mask.
  if (const int layer = LAYER::PREVIEW; layer >= 0) LibraryBase::SetLayer(copyTransform, layer);

  engine::Vec3 look = copyTransform->GetPosition() + engine::Vec3(0, 0.35f, 0);
  auto* hips = copy.GetComponentInChildren<HumanoidHips>(true);
  auto* head = copy.GetComponentInChildren<HumanoidHead>(true);
  // Aims midway between hips and head: heights 1.0 and 1.6 give 1.3. If either is missing, the
  // point just above the copy's origin is used.
  if (hips != nullptr && head != nullptr) look = (hips->GetPosition() + head->GetPosition()) * 0.5f;

  CreatePreviewCamera(&copy, look);
  m_duplication = &copy;
}

// Draws the copy into a texture shown by the preview view. Without a live view no camera is made,
// but the copy remains.
void HumanBehaviour::CreatePreviewCamera(engine::Entity* target, engine::Vec3 position) {
  PreviewBehaviour* preview = InterfaceEventListener::Preview();
  if (!engine::Alive(target) || !engine::Alive(preview)) return;

  // As a child of the copy, the camera is removed together with it.
  engine::Entity* holder = engine::Entity::Create("Camera", &target->GetTransform());
  engine::Transform& t = holder->GetTransform();
  if (engine::Transform* cam = RawCameraTransform()) t.SetPosition(cam->GetPosition());
  t.SetLocalScale(engine::Vec3(1, 1, 1));
  // Comes after the position is set, since the direction depends on where the camera stands.
  t.LookAt(position, t.Up());

  auto* camera = holder->AddComponent<engine::Camera>();
  // Sizes are cut to whole pixels: a width of 255.8 gives 255.
  auto texture = engine::RenderTexture::Create(static_cast<int>(preview->Width()),
                                               static_cast<int>(preview->Height()), 0);
  camera->SetTargetTexture(texture);
  preview->Set(texture.get());
  // White leaves the texture's colours unchanged, as the tint multiplies them.
  if (engine::RawImage* image = preview->Image()) image->SetColor(engine::Color::White());

  camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(preview->GetDefaultColor());
  const int layer = LAYER::PREVIEW;
  camera->SetCullingMask(
      engine::LayerMask{layer >= 0 ? static_cast<uint32_t>(LibraryBase::Shift(layer)) : 0u});
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(2);
  // A negative near plane is possible because the camera is orthographic; it also draws parts of
  // the figure up to 10 units behind the camera.
  camera->SetNearClipPlane(-10);
  camera->SetFarClipPlane(1000);

  target->AddComponent<PreviewCamera>();
}

// Names are given as strings, so renaming a class does not change the name it is registered under.
void RegisterTargetComponents(engine::TypeRegistry& types) {
  types.Register<HumanBehaviour>("HumanBehaviour");
  types.Register<BystanderBehaviour>("BystanderBehaviour");
  types.Register<HumanoidNode>("HumanoidNode");
  types.Register<HumanoidHips>("HumanoidHips");
  types.Register<HumanoidHead>("HumanoidHead");
  types.Register<RagdollJoint>("RagdollJoint");
  types.Register<UncharacterItem>("UncharacterItem");
  types.Register<BulletMaterialBehaviour>("BulletMaterialBehaviour");
  types.Register<MaterialProperty>("MaterialProperty");
}

}  // namespace sniper
