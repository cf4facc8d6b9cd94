/*
 * Stores each transform's local placement and derives its world placement lazily. A write calls
 * Changed, which marks the transform and its subtree dirty; the next read settles it, and
 * Recompute first brings the parent up to date, then rebuilds the matrices, rotation, scale and,
 * for UI rectangles, the layout. World-space setters convert into the parent's space and store
 * local values. Layout drivers may move a rectangle during a read, so even a clean transform below
 * one runs them before its cache is used.
 */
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
  // Read before the entity moves: afterwards the same local values would give a placement under
  // the new parent.
  Vec3 pos = GetPosition();
  Quat rot = GetRotation();
  Vec3 scale = GetLossyScale();
  self.SetParentInternal(newParent);
  if (keepWorld) {
    SetPosition(pos);
    SetRotation(rot);
    Vec3 ps = parent ? parent->GetLossyScale() : Vec3(1);
    // A world scale of 2 under a parent scale of 4 becomes a local 0.5. An axis where the parent's
    // scale is 0 can't be divided, so it takes the world value unchanged.
    SetLocalScale(Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                       ps.z != 0 ? scale.z / ps.z : scale.z));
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
  // Top-level entities answer 0 whatever their order in the scene.
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  Entity& self = GetEntity();
  // Goes straight to SetParentInternal because SetParent returns early when the parent is
  // unchanged. Does nothing at top level.
  if (Entity* p = self.GetParent()) self.SetParentInternal(p, index);
}

// A transform counts as a child of itself; a null ancestor gives false.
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

// An empty path answers this transform, and a trailing slash is ignored. Among children with the
// same name the first wins, with no second try if the rest of the path fails beneath it.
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

// Unlike GetParent, answers null instead of raising when the entity is gone.
const Transform* Transform::ParentOrNull() const {
  Entity* e = EntityOrNull();
  Entity* p = e ? e->parent_ : nullptr;
  return p ? p->transform_ : nullptr;
}

void Transform::Changed() {
  ++changeCount_;
  MarkMoved();
}

void Transform::MarkMoved() {
  // Skipped children keep their old stamp, which is harmless: reading a stamp settles the
  // transform, so nobody has seen a stamp from a child that is still dirty.
  stamp_ = ++stamps_;
  dirty_ = true;
  Entity* e = EntityOrNull();
  if (e == nullptr) return;
  for (auto& child : e->children_) {
    Transform* t = child->transform_;
    if (t != nullptr && !t->dirty_) t->MarkMoved();
  }
}

void Transform::SettleSlow() const {
  if (!IsAlive()) (void)GetEntity();  // raises
  if (!dirty_) {
    // Runs the drivers from the nearest rectangle upwards, hopping by the cached links. A driver
    // that changes anything above marks this transform dirty through Changed; if none does, the
    // cache still holds.
    for (const RectTransform* d = driven_; d != nullptr;) {
      d->Drive();
      const Transform* above = d->ParentOrNull();
      d = above ? above->driven_ : nullptr;
    }
    if (!dirty_) return;
  }
  Recompute();
}

// The products run from this transform up the chain, in the order the chain
// walk always used, so cached answers are the very numbers a walk gives.
void Transform::Recompute() const {
  const Transform* parent = ParentOrNull();
  if (parent != nullptr) parent->Settle();
  const RectTransform* rect = AsRect();
  // The driver may rewrite this rectangle's anchors or size, so it runs before any of them is read
  // below.
  if (rect != nullptr) rect->Drive();

  World& w = world_;
  Vec3 lp = ComputeLocalPosition(parent);
  Mat4 m = glm::translate(Mat4(1), lp);
  m *= glm::mat4_cast(localRotation_);
  w.local = glm::scale(m, localScale_);
  w.localPosition = lp;
  Mat4 toWorld = w.local;
  Quat q = localRotation_;
  Vec3 s = localScale_;
  for (const Transform* p = parent; p != nullptr; p = p->ParentOrNull()) {
    toWorld = p->world_.local * toWorld;
    q = p->localRotation_ * q;
    s *= p->localScale_;
  }
  w.localToWorld = toWorld;
  w.rotation = q;
  w.lossyScale = s;
  w.position = parent ? Vec3(parent->world_.localToWorld * Vec4(lp, 1)) : lp;
  if (rect != nullptr) {
    const RectTransform* pr = parent ? parent->AsRect() : nullptr;
    Rect outer = pr ? pr->world_.rect : Rect{};
    // With a 200x100 parent, anchors 0 to 1 and a size delta of (-20, -10), the size is 180x90.
    // The origin sits at the pivot, so a centred pivot puts the minimum at (-90, -45).
    Vec2 size = outer.Size() * (rect->anchorMax_ - rect->anchorMin_) + rect->sizeDelta_;
    Vec2 min = -rect->pivot_ * size;
    w.rect = {min.x, min.y, size.x, size.y};
  }
  // The parent has just settled, so its link is current and can be inherited.
  driven_ = rect != nullptr && rect->driver_ ? rect : (parent ? parent->driven_ : nullptr);
  inverseValid_ = false;
  dirty_ = false;
}

const Mat4& Transform::WorldToLocal() const {
  Settle();
  // The inverse is computed on first demand and kept until the next Recompute.
  if (!inverseValid_) {
    world_.worldToLocal = glm::inverse(world_.localToWorld);
    inverseValid_ = true;
  }
  return world_.worldToLocal;
}

void Transform::SetPosition(Vec3 world) {
  Transform* p = GetParent();
  // SetLocalPosition is virtual, so a UI rectangle turns the result into an anchored position.
  SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quat world) {
  Transform* p = GetParent();
  // World rotation is parent times local, hence the inverse on the left.
  AssignRotation(glm::normalize(p ? glm::inverse(p->GetRotation()) * world : world));
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - GetPosition();
  // A target within about 1e-6 units gives no usable direction, so the rotation stays.
  if (glm::dot(d, d) < 1e-12f) return;
  SetRotation(LookRotation(d, up));
}

void Transform::Rotate(Vec3 eulerDegrees, Space space) {
  Quat q = EulerToQuat(eulerDegrees);
  // Multiplying on the right turns about the transform's own axes, on the left about the world's.
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * GetRotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
  // Normalizing a zero axis would produce NaNs.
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
  Changed();
  Vec3 p = GetLocalPosition();
  visit("position", p);
  SetLocalPosition(p);
  visit("rotation", localRotation_);
  visit("scale", localScale_);
  // The visitor gets rotation and scale directly, bypassing the setters, so this call invalidates
  // the caches after anything it writes.
  Changed();
}

void Transform::CopyFrom(const Transform& other) {
  Changed();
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
    // A plain source has no anchors, so its position is converted using this rectangle's own
    // anchors, pivot and parent. Size and anchors stay.
    to->SetLocalPosition(other.GetLocalPosition());
  }
  Changed();
}

// --- RectTransform --------------------------------------------------------

Rect RectTransform::ParentRect() const {
  Transform* p = GetParent();
  const RectTransform* pr = p ? p->AsRect() : nullptr;
  if (!pr) return {};
  return pr->GetRect();
}

const Rect& RectTransform::RectOf() const {
  return world_.rect;
}

// Reads the parent's cached rectangle, which is valid because Recompute settles the parent first.
// With a parent minimum of (-100, -50), both anchors at 0 and an anchored position of (10, 20),
// the result is (-90, -30). Only z comes from the stored local position.
Vec3 RectTransform::ComputeLocalPosition(const Transform* parent) const {
  const RectTransform* pr = parent ? parent->AsRect() : nullptr;
  Rect outer = pr ? pr->world_.rect : Rect{};
  Vec2 a = outer.Min() + outer.Size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
  Vec2 xy = a + anchoredPosition_;
  return {xy.x, xy.y, localPosition_.z};
}

Vec3 RectTransform::GetLocalPosition() const {
  Settle();
  return world_.localPosition;
}

// Inverse of ComputeLocalPosition: what is stored is the offset from the anchor point, so a later
// change of the parent's size can move the element.
void RectTransform::SetLocalPosition(Vec3 p) {
  Rect parent = ParentRect();
  Vec2 a = parent.Min() + parent.Size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
  Vec2 anchored = Vec2(p.x, p.y) - a;
  if (SameBits(anchored, anchoredPosition_) && SameBits(p.z, localPosition_.z)) return;
  anchoredPosition_ = anchored;
  localPosition_.z = p.z;
  Changed();
}

void RectTransform::SetLayoutDriver(std::function<void()> driver) {
  driver_ = std::move(driver);
  // Marks the subtree so that every descendant recomputes its link to the nearest driven
  // rectangle.
  Changed();
}

// From size 100, pivot 0.5 and anchored position 0, the offsets are -50 and 50. Setting the
// minimum to -30 gives size 80 and anchored position 10, which leaves the maximum at 50.
void RectTransform::SetOffsetMin(Vec2 v) {
  Vec2 max = GetOffsetMax();
  sizeDelta_ = max - v;
  anchoredPosition_ = v + sizeDelta_ * pivot_;
  Changed();
}

void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 min = GetOffsetMin();
  sizeDelta_ = v - min;
  anchoredPosition_ = min + sizeDelta_ * pivot_;
  Changed();
}

// Replaces the base version: x and y are exposed as the anchored position, since the local ones
// are derived from layout.
void RectTransform::Fields(FieldVisitor& visit) {
  Changed();
  visit("anchorMin", anchorMin_);
  visit("anchorMax", anchorMax_);
  visit("pivot", pivot_);
  visit("anchoredPosition", anchoredPosition_);
  visit("positionZ", localPosition_.z);
  visit("sizeDelta", sizeDelta_);
  visit("rotation", localRotation_);
  visit("scale", localScale_);
  Changed();
}

}  // namespace engine
