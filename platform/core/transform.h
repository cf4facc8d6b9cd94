// Transform: an entity's placement in its parent's space, and RectTransform,
// the kind of transform UI elements use, laid out on demand from the parent.
#pragma once

#include <cstring>
#include <functional>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

enum class Space { Self, World };

class RectTransform;

class Transform : public Component {
 public:
  // Hierarchy (children live on the entity; these are views of it).
  Transform* GetParent() const;
  // Attaches under `parent` (null: top level of the entity's scene). With
  // `keepWorld` the world placement stays; otherwise the local values stay.
  void SetParent(Transform* parent, bool keepWorld = true);
  void DetachFromParent() { SetParent(nullptr, true); }
  size_t GetChildCount() const;
  Transform* GetChild(size_t index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const Transform* ancestor) const;
  Transform* GetRoot();
  // The descendant at a "/"-separated path of child names, or null.
  Transform* Find(std::string_view path) const;

  // Counts every change of any placement or hierarchy in the process, so a
  // consumer can tell at once that nothing moved anywhere.
  static uint64_t ChangeCount() { return changeCount_; }
  static void NoteChange() { ++changeCount_; }
  // A number that changes whenever this transform's world placement (or, for a
  // UI rectangle, its layout) may have changed: its own values, an ancestor's,
  // or its place in the hierarchy. Equal numbers mean the same placement.
  uint64_t WorldStamp() const {
    Settle();
    return stamp_;
  }

  virtual Vec3 GetLocalPosition() const { return localPosition_; }
  virtual void SetLocalPosition(Vec3 p) {
    if (SameBits(localPosition_, p)) return;
    localPosition_ = p;
    Changed();
  }
  Quat GetLocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) { AssignRotation(glm::normalize(q)); }
  Vec3 GetLocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    if (SameBits(localScale_, s)) return;
    localScale_ = s;
    Changed();
  }
  Vec3 GetLocalEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalEulerAngles(Vec3 degrees) { AssignRotation(EulerToQuat(degrees)); }

  Vec3 GetPosition() const {
    Settle();
    return world_.position;
  }
  void SetPosition(Vec3 world);
  Quat GetRotation() const {
    Settle();
    return world_.rotation;
  }
  void SetRotation(Quat world);
  Vec3 GetEulerAngles() const { return QuatToEuler(GetRotation()); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
  // Product of the local scales up the hierarchy: exact for uniform scale.
  Vec3 GetLossyScale() const {
    Settle();
    return world_.lossyScale;
  }

  Vec3 Forward() const { return GetRotation() * Vec3(0, 0, 1); }
  Vec3 Up() const { return GetRotation() * Vec3(0, 1, 0); }
  Vec3 Right() const { return GetRotation() * Vec3(1, 0, 0); }

  Mat4 LocalMatrix() const {
    Settle();
    return world_.local;
  }
  Mat4 LocalToWorldMatrix() const {
    Settle();
    return world_.localToWorld;
  }
  Mat4 WorldToLocalMatrix() const { return WorldToLocal(); }
  Vec3 TransformPoint(Vec3 p) const {
    Settle();
    return Vec3(world_.localToWorld * Vec4(p, 1));
  }
  Vec3 InverseTransformPoint(Vec3 p) const { return Vec3(WorldToLocal() * Vec4(p, 1)); }
  // Rotation and scale, no translation.
  Vec3 TransformVector(Vec3 v) const {
    Settle();
    return Vec3(world_.localToWorld * Vec4(v, 0));
  }
  Vec3 InverseTransformVector(Vec3 v) const { return Vec3(WorldToLocal() * Vec4(v, 0)); }
  // Rotation only.
  Vec3 TransformDirection(Vec3 d) const { return GetRotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(GetRotation()) * d; }

  void LookAt(Vec3 target, Vec3 up = {0, 1, 0});
  void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
  // Self space: the offset is turned by the world rotation, not scaled.
  void Translate(Vec3 offset, Space space = Space::Self);

  // Copies the placement values (and, between UI rectangles, the layout values).
  void CopyFrom(const Transform& other);

  virtual RectTransform* AsRect() { return nullptr; }
  const RectTransform* AsRect() const { return const_cast<Transform*>(this)->AsRect(); }

  void Fields(FieldVisitor& visit) override;

 protected:
  template <class V>
  static bool SameBits(const V& a, const V& b) {
    return std::memcmp(&a, &b, sizeof(V)) == 0;
  }
  // Marks this transform and everything below it as moved. A transform that is
  // already marked has its whole subtree marked (a clean one always has clean
  // ancestors), so the walk stops there.
  void Changed();
  void AssignRotation(Quat q) {
    if (SameBits(localRotation_, q)) return;
    localRotation_ = q;
    Changed();
  }
  // Brings the cached world values up to date: the layout drivers above run
  // first (as a read always did), then a marked transform recomputes from its
  // parent's cache with the same arithmetic as a walk up the chain. A destroyed
  // transform has no placement: reading one raises MissingObjectError.
  void Settle() const {
    if (dirty_ || driven_ != nullptr || !IsAlive()) SettleSlow();
  }

  static inline uint64_t changeCount_ = 0;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};

 private:
  friend class Entity;
  friend class RectTransform;
  const Transform* ParentOrNull() const;
  void MarkMoved();
  void SettleSlow() const;
  void Recompute() const;
  const Mat4& WorldToLocal() const;
  virtual Vec3 ComputeLocalPosition(const Transform* parent) const {
    (void)parent;
    return localPosition_;
  }

  struct World {
    Mat4 local{1};
    Mat4 localToWorld{1};
    Mat4 worldToLocal{1};
    Vec3 localPosition{0};
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 lossyScale{1};
    Rect rect{};  // UI rectangles only
  };
  mutable World world_;
  // The nearest rectangle at or above this one whose owner drives its layout.
  mutable const RectTransform* driven_ = nullptr;
  mutable uint64_t stamp_ = 0;
  mutable bool dirty_ = true;
  mutable bool inverseValid_ = false;
  static inline uint64_t stamps_ = 0;
};

class RectTransform : public Transform {
 public:
  Vec2 GetAnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vec2 v) {
    if (SameBits(anchorMin_, v)) return;
    anchorMin_ = v;
    Changed();
  }
  Vec2 GetAnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vec2 v) {
    if (SameBits(anchorMax_, v)) return;
    anchorMax_ = v;
    Changed();
  }
  Vec2 GetPivot() const { return pivot_; }
  void SetPivot(Vec2 v) {
    if (SameBits(pivot_, v)) return;
    pivot_ = v;
    Changed();
  }
  Vec2 GetAnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vec2 v) {
    if (SameBits(anchoredPosition_, v)) return;
    anchoredPosition_ = v;
    Changed();
  }
  Vec2 GetSizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 v) {
    if (SameBits(sizeDelta_, v)) return;
    sizeDelta_ = v;
    Changed();
  }
  Vec2 GetOffsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
  Vec2 GetOffsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vec2(1) - pivot_); }
  // Both hold the other offset and the pivot.
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);

  // The laid-out rectangle in this element's own space, from the parent's current one.
  Rect GetRect() const {
    Settle();
    return RectOf();
  }
  Vec2 GetSize() const { return GetRect().Size(); }
  // The parent's rectangle in the parent's space (zero size without a UI parent).
  Rect ParentRect() const;

  Vec3 GetLocalPosition() const override;
  void SetLocalPosition(Vec3 p) override;
  // The cached rectangle (valid once settled).
  const Rect& RectOf() const;

  RectTransform* AsRect() override { return this; }
  void Fields(FieldVisitor& visit) override;

  // Runs before this rectangle's layout is read, so an owner that places it (a
  // root canvas on the screen) keeps it current. Empty: none.
  void SetLayoutDriver(std::function<void()> driver);

 private:
  friend class Transform;
  Vec3 ComputeLocalPosition(const Transform* parent) const override;
  void Drive() const {
    if (!driver_ || driving_) return;
    driving_ = true;
    driver_();
    driving_ = false;
  }
  std::function<void()> driver_;
  mutable bool driving_ = false;
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_{0, 0};
  Vec2 sizeDelta_{100, 100};
};

}  // namespace engine
