/*
 * Copies one component's fields into another without going through JSON. Copy runs the original's
 * Fields() against a Recorder, which appends typed entries to a tape, then the copy's Fields()
 * against a Player, which takes them back in the same order. Strings and curves sit in side pools,
 * and the tape holds their indexes. Recorder and Player share the copier's tape and pools, so one
 * copier can handle only one copy at a time.
 */
#include "platform/scene/field_copy.h"

#include <algorithm>
#include <functional>

#include "platform/core/component.h"
#include "platform/core/event.h"

namespace engine {

class FieldCopier::Recorder final : public FieldVisitor {
 public:
  explicit Recorder(FieldCopier& c) : c_(c) {}
  size_t strings = 0, curves = 0;

  void Visit(std::string_view, bool& v) override { Add(Kind::Bool).b = v; }
  void Visit(std::string_view, int& v) override { Add(Kind::Int).i = v; }
  void Visit(std::string_view, float& v) override { Add(Kind::Float).f = v; }
  void Visit(std::string_view, double& v) override { Add(Kind::Double).d = v; }
  void Visit(std::string_view, std::string& v) override {
    // The pool is not cleared between copies; each Recorder counts from 0 and overwrites. After a
    // component with three strings, one with two reuses slots 0 and 1, and slot 2 keeps an old
    // text that no entry of the new tape points to.
    if (strings == c_.strings_.size()) c_.strings_.emplace_back();
    c_.strings_[strings] = v;
    Add(Kind::String).index = strings++;
  }
  void Visit(std::string_view, Vec2& v) override { Floats(Kind::Vec2, &v.x, 2); }
  void Visit(std::string_view, Vec3& v) override { Floats(Kind::Vec3, &v.x, 3); }
  void Visit(std::string_view, Vec4& v) override { Floats(Kind::Vec4, &v.x, 4); }
  void Visit(std::string_view, Quat& v) override {
    // Copied by member because the order of a glm quaternion in memory depends on how glm is
    // configured.
    const float f[4] = {v.x, v.y, v.z, v.w};
    Floats(Kind::Quat, f, 4);
  }
  void Visit(std::string_view, Color& v) override { Floats(Kind::Color, &v.r, 4); }
  void Visit(std::string_view, LayerMask& v) override { Add(Kind::Mask).bits = v.bits; }
  void Visit(std::string_view, Curve& v) override {
    if (curves == c_.curves_.size()) c_.curves_.emplace_back();
    c_.curves_[curves].Keys() = v.Keys();
    Add(Kind::Curve).index = curves++;
  }
  void VisitEnum(std::string_view, int& v, const EnumValueName*, size_t) override {
    Add(Kind::Enum).i = v;
  }
  void VisitRef(std::string_view, RefSlot& slot) override { Add(Kind::Ref).object = slot.Get(); }
  // Holds the original's event by address; its bindings are read only during the play, so the
  // original must still exist then.
  void VisitEvent(std::string_view, EventBase& e) override { Add(Kind::Event).event = &e; }
  bool BeginList(std::string_view, size_t& count) override {
    Add(Kind::List).index = count;
    return true;
  }
  void EndList() override { Add(Kind::EndList); }
  bool BeginRecord(std::string_view) override {
    Add(Kind::Record);
    return true;
  }
  void EndRecord() override { Add(Kind::EndRecord); }

 private:
  Entry& Add(Kind kind) {
    // The reference is good only until the next Add, which may move the tape, so callers fill the
    // entry at once.
    Entry& e = c_.tape_.emplace_back();
    e.kind = kind;
    return e;
  }
  void Floats(Kind kind, const float* f, size_t n) {
    Entry& e = Add(kind);
    for (size_t i = 0; i < n; ++i) e.v[i] = f[i];
  }
  FieldCopier& c_;
};

// Plays the tape into the copy; a field of another kind than the tape holds at
// that place, or one past its end, stops the play and is left as it is.
class FieldCopier::Player final : public FieldVisitor {
 public:
  explicit Player(FieldCopier& c) : c_(c) {}
  // Entries left over count as a mismatch too: the copy asked for fewer fields than were recorded.
  bool Matched() const { return ok_ && at_ == c_.tape_.size(); }

  void Visit(std::string_view, bool& v) override {
    if (auto* e = Take(Kind::Bool)) v = e->b;
  }
  void Visit(std::string_view, int& v) override {
    if (auto* e = Take(Kind::Int)) v = e->i;
  }
  void Visit(std::string_view, float& v) override {
    if (auto* e = Take(Kind::Float)) v = e->f;
  }
  void Visit(std::string_view, double& v) override {
    if (auto* e = Take(Kind::Double)) v = e->d;
  }
  void Visit(std::string_view, std::string& v) override {
    if (auto* e = Take(Kind::String)) v = c_.strings_[e->index];
  }
  void Visit(std::string_view, Vec2& v) override {
    if (auto* e = Take(Kind::Vec2)) v = {e->v[0], e->v[1]};
  }
  void Visit(std::string_view, Vec3& v) override {
    if (auto* e = Take(Kind::Vec3)) v = {e->v[0], e->v[1], e->v[2]};
  }
  void Visit(std::string_view, Vec4& v) override {
    if (auto* e = Take(Kind::Vec4)) v = {e->v[0], e->v[1], e->v[2], e->v[3]};
  }
  void Visit(std::string_view, Quat& v) override {
    // As content reads a rotation: normalised unless its length is 0.
    if (auto* e = Take(Kind::Quat)) {
      const Quat q(e->v[3], e->v[0], e->v[1], e->v[2]);
      v = glm::dot(q, q) > 0 ? glm::normalize(q) : q;
    }
  }
  void Visit(std::string_view, Color& v) override {
    if (auto* e = Take(Kind::Color)) v = {e->v[0], e->v[1], e->v[2], e->v[3]};
  }
  void Visit(std::string_view, LayerMask& v) override {
    if (auto* e = Take(Kind::Mask)) v.bits = e->bits;
  }
  void Visit(std::string_view, Curve& v) override {
    if (auto* e = Take(Kind::Curve)) v = Curve(c_.curves_[e->index].Keys());
  }
  void VisitEnum(std::string_view, int& v, const EnumValueName*, size_t) override {
    if (auto* e = Take(Kind::Enum)) v = e->i;
  }
  void VisitRef(std::string_view, RefSlot& slot) override {
    auto* e = Take(Kind::Ref);
    if (!e) return;
    if (!e->object) {
      slot.Clear();
      return;
    }
    // The copy is tried first; if the slot does not take it, the original is set instead.
    if (!slot.Set(CopyOf(c_.copies_, e->object))) slot.Set(e->object);
  }
  void VisitEvent(std::string_view, EventBase& event) override {
    auto* e = Take(Kind::Event);
    if (!e) return;
    event.Bindings() = e->event->Bindings();
    // The bindings came over with the original's targets. A target outside the copied tree maps to
    // itself.
    for (auto& b : event.Bindings()) b.target.Reset(CopyOf(c_.copies_, b.target.Get()));
  }
  bool BeginList(std::string_view, size_t& count) override {
    auto* e = Take(Kind::List);
    // Gives the caller the original's length, not the one the copy's list had.
    if (e) count = e->index;
    return e != nullptr;
  }
  void EndList() override { Take(Kind::EndList); }
  bool BeginRecord(std::string_view) override { return Take(Kind::Record) != nullptr; }
  void EndRecord() override { Take(Kind::EndRecord); }

 private:
  // Names are not on the tape, so only kind and place are compared. After a mismatch ok_ stays
  // false: with Int, Float, Int recorded and Int, Bool, Int asked for, the first Int is copied and
  // the last is not.
  const Entry* Take(Kind kind) {
    if (!ok_ || at_ == c_.tape_.size() || c_.tape_[at_].kind != kind) {
      ok_ = false;
      return nullptr;
    }
    return &c_.tape_[at_++];
  }
  FieldCopier& c_;
  size_t at_ = 0;
  bool ok_ = true;
};

Object* CopyOf(const CopyMap& copies, Object* o) {
  // The search needs the map sorted by std::less, which orders unrelated pointers where a plain <
  // need not. lower_bound stops at the first key not below o, so the key is compared again: with A
  // and C in the map, a B between them lands on C and comes back as itself.
  auto it =
      std::lower_bound(copies.begin(), copies.end(), o, [](const auto& entry, const Object* key) {
        return std::less<const Object*>()(entry.first, key);
      });
  return it == copies.end() || it->first != o ? o : it->second;
}

bool FieldCopier::Copy(Component& from, Component& to) {
  tape_.clear();
  Recorder record(*this);
  from.Fields(record);
  Player play(*this);
  to.Fields(play);
  return play.Matched();
}

}  // namespace engine
