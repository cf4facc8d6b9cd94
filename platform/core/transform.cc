#include "platform/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/entity.h"
#include "platform/core/fields.h"

namespace engine {

Transform* Transform::GetParent() const {
  Entity* p = GetEntity().GetParent();
  return p ? &p->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  Entity& self = GetEntity();
  Entity* newParent = parent ? &parent->GetEntity() : nullptr;
  if (newParent == self.GetParent()) return;
  for (Entity* e = newParent; e; e = e->GetParent()) {
    if (e == &self) return;  // would make a cycle
  }
  Vec3 pos = GetPosition();
  Quat rot = GetRotation();
  Vec3 scale = GetLossyScale();
  self.SetParentInternal(newParent);
  if (keepWorld) {
    SetPosition(pos);
    SetRotation(rot);
    Vec3 ps = parent ? parent->GetLossyScale() : Vec3(1);
    localScale_ = Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                       ps.z != 0 ? scale.z / ps.z : scale.z);
  }
}

size_t Transform::GetChildCount() const {
  return GetEntity().GetChildCount();
}

Transform* Transform::GetChild(size_t index) const {
  Entity* c = GetEntity().GetChild(index);
  return c ? &c->GetTransform() : nullptr;
}

int Transform::GetSiblingIndex() const {
  Entity& self = GetEntity();
  if (Entity* p = self.GetParent()) {
    auto& kids = p->Children();
    for (size_t i = 0; i < kids.size(); ++i)
      if (kids[i].get() == &self) return static_cast<int>(i);
  }
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  Entity& self = GetEntity();
  if (Entity* p = self.GetParent()) self.SetParentInternal(p, index);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->GetParent())
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::GetRoot() {
  Transform* t = this;
  while (Transform* p = t->GetParent()) t = p;
  return t;
}

Transform* Transform::Find(std::string_view path) const {
  const Entity* e = &GetEntity();
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Entity* next = nullptr;
    for (auto& c : e->Children()) {
      if (c->GetName() == part) {
        next = c.get();
        break;
      }
    }
    if (!next) return nullptr;
    e = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return &e->GetTransform();
}

Mat4 Transform::LocalMatrix() const {
  Mat4 m = glm::translate(Mat4(1), GetLocalPosition());
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

Mat4 Transform::LocalToWorldMatrix() const {
  Mat4 m = LocalMatrix();
  for (Transform* p = GetParent(); p; p = p->GetParent()) m = p->LocalMatrix() * m;
  return m;
}

Mat4 Transform::WorldToLocalMatrix() const {
  return glm::inverse(LocalToWorldMatrix());
}

Vec3 Transform::GetPosition() const {
  Transform* p = GetParent();
  return p ? p->TransformPoint(GetLocalPosition()) : GetLocalPosition();
}

void Transform::SetPosition(Vec3 world) {
  Transform* p = GetParent();
  SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Quat Transform::GetRotation() const {
  Quat q = localRotation_;
  for (Transform* p = GetParent(); p; p = p->GetParent()) q = p->localRotation_ * q;
  return q;
}

void Transform::SetRotation(Quat world) {
  Transform* p = GetParent();
  localRotation_ = glm::normalize(p ? glm::inverse(p->GetRotation()) * world : world);
  NoteChange();
}

Vec3 Transform::GetLossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = GetParent(); p; p = p->GetParent()) s *= p->localScale_;
  return s;
}

Vec3 Transform::TransformPoint(Vec3 p) const {
  return Vec3(LocalToWorldMatrix() * Vec4(p, 1));
}
Vec3 Transform::InverseTransformPoint(Vec3 p) const {
  return Vec3(WorldToLocalMatrix() * Vec4(p, 1));
}
Vec3 Transform::TransformVector(Vec3 v) const {
  return Vec3(LocalToWorldMatrix() * Vec4(v, 0));
}
Vec3 Transform::InverseTransformVector(Vec3 v) const {
  return Vec3(WorldToLocalMatrix() * Vec4(v, 0));
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - GetPosition();
  if (glm::dot(d, d) < 1e-12f) return;
  SetRotation(LookRotation(d, up));
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
  Quat q = EulerToQuat(eulerDegrees);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * GetRotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
  if (glm::dot(axis, axis) < 1e-12f) return;
  Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * GetRotation());
}

void Transform::Translate(Vec3 offset, Space space) {
  SetPosition(GetPosition() + (space == Space::Self ? GetRotation() * offset : offset));
}

void Transform::Fields(FieldVisitor& visit) {
  NoteChange();
  Vec3 p = GetLocalPosition();
  visit("position", p);
  SetLocalPosition(p);
  visit("rotation", localRotation_);
  visit("scale", localScale_);
}

void Transform::CopyFrom(const Transform& other) {
  NoteChange();
  localPosition_ = other.localPosition_;
  localRotation_ = other.localRotation_;
  localScale_ = other.localScale_;
  const RectTransform* from = other.AsRect();
  RectTransform* to = AsRect();
  if (from && to) {
    to->anchorMin_ = from->anchorMin_;
    to->anchorMax_ = from->anchorMax_;
    to->pivot_ = from->pivot_;
    to->anchoredPosition_ = from->anchoredPosition_;
    to->sizeDelta_ = from->sizeDelta_;
  } else if (to) {
    to->SetLocalPosition(other.GetLocalPosition());
  }
}

// --- RectTransform --------------------------------------------------------

Rect RectTransform::ParentRect() const {
  Transform* p = GetParent();
  const RectTransform* pr = p ? p->AsRect() : nullptr;
  if (!pr) return {};
  return pr->GetRect();
}

Vec2 RectTransform::GetSize() const {
  Drive();
  Rect parent = ParentRect();
  return parent.Size() * (anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::GetRect() const {
  Vec2 size = GetSize();
  Vec2 min = -pivot_ * size;
  return {min.x, min.y, size.x, size.y};
}

Vec3 RectTransform::GetLocalPosition() const {
  Drive();
  Rect parent = ParentRect();
  Vec2 a = parent.Min() + parent.Size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
  Vec2 xy = a + anchoredPosition_;
  return {xy.x, xy.y, localPosition_.z};
}

void RectTransform::SetLocalPosition(Vec3 p) {
  NoteChange();
  Rect parent = ParentRect();
  Vec2 a = parent.Min() + parent.Size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
  anchoredPosition_ = Vec2(p.x, p.y) - a;
  localPosition_.z = p.z;
}

void RectTransform::SetOffsetMin(Vec2 v) {
  NoteChange();
  Vec2 max = GetOffsetMax();
  sizeDelta_ = max - v;
  anchoredPosition_ = v + sizeDelta_ * pivot_;
}

void RectTransform::SetOffsetMax(Vec2 v) {
  NoteChange();
  Vec2 min = GetOffsetMin();
  sizeDelta_ = v - min;
  anchoredPosition_ = min + sizeDelta_ * pivot_;
}

void RectTransform::Fields(FieldVisitor& visit) {
  NoteChange();
  visit("anchorMin", anchorMin_);
  visit("anchorMax", anchorMax_);
  visit("pivot", pivot_);
  visit("anchoredPosition", anchoredPosition_);
  visit("positionZ", localPosition_.z);
  visit("sizeDelta", sizeDelta_);
  visit("rotation", localRotation_);
  visit("scale", localScale_);
}

}  // namespace engine
