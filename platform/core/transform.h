// Transform: an entity's placement in its parent's space, and RectTransform,
// the kind of transform UI elements use, laid out on demand from the parent.
#pragma once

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
  // consumer (the physics sync) can tell at once that nothing moved.
  static uint64_t ChangeCount() { return changeCount_; }
  static void NoteChange() { ++changeCount_; }

  virtual Vec3 GetLocalPosition() const { return localPosition_; }
  virtual void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    NoteChange();
  }
  Quat GetLocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    NoteChange();
  }
  Vec3 GetLocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    NoteChange();
  }
  Vec3 GetLocalEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalEulerAngles(Vec3 degrees) {
    localRotation_ = EulerToQuat(degrees);
    NoteChange();
  }

  Vec3 GetPosition() const;
  void SetPosition(Vec3 world);
  Quat GetRotation() const;
  void SetRotation(Quat world);
  Vec3 GetEulerAngles() const { return QuatToEuler(GetRotation()); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
  // Product of the local scales up the hierarchy: exact for uniform scale.
  Vec3 GetLossyScale() const;

  Vec3 Forward() const { return GetRotation() * Vec3(0, 0, 1); }
  Vec3 Up() const { return GetRotation() * Vec3(0, 1, 0); }
  Vec3 Right() const { return GetRotation() * Vec3(1, 0, 0); }

  Mat4 LocalMatrix() const;
  Mat4 LocalToWorldMatrix() const;
  Mat4 WorldToLocalMatrix() const;
  Vec3 TransformPoint(Vec3 p) const;
  Vec3 InverseTransformPoint(Vec3 p) const;
  // Rotation and scale, no translation.
  Vec3 TransformVector(Vec3 v) const;
  Vec3 InverseTransformVector(Vec3 v) const;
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
  static inline uint64_t changeCount_ = 0;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
};

class RectTransform : public Transform {
 public:
  Vec2 GetAnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vec2 v) {
    anchorMin_ = v;
    NoteChange();
  }
  Vec2 GetAnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vec2 v) {
    anchorMax_ = v;
    NoteChange();
  }
  Vec2 GetPivot() const { return pivot_; }
  void SetPivot(Vec2 v) {
    pivot_ = v;
    NoteChange();
  }
  Vec2 GetAnchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vec2 v) {
    anchoredPosition_ = v;
    NoteChange();
  }
  Vec2 GetSizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 v) {
    sizeDelta_ = v;
    NoteChange();
  }
  Vec2 GetOffsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
  Vec2 GetOffsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vec2(1) - pivot_); }
  // Both hold the other offset and the pivot.
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);

  // The laid-out rectangle in this element's own space, from the parent's current one.
  Rect GetRect() const;
  Vec2 GetSize() const;
  // The parent's rectangle in the parent's space (zero size without a UI parent).
  Rect ParentRect() const;

  Vec3 GetLocalPosition() const override;
  void SetLocalPosition(Vec3 p) override;

  RectTransform* AsRect() override { return this; }
  void Fields(FieldVisitor& visit) override;

  // Runs before this rectangle's layout is read, so an owner that places it (a
  // root canvas on the screen) keeps it current. Empty: none.
  void SetLayoutDriver(std::function<void()> driver) { driver_ = std::move(driver); }

 private:
  friend class Transform;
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
