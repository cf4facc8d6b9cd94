/*
 * Turns content JSON into entity trees and makes deep copies of existing trees. Loading has two
 * passes: entities and components are built while references to other entities are queued by path,
 * and the queue is resolved once the top-level trees stand, so a reference may point forward.
 * Problems are gathered during both passes, and the caller's roots are replaced only when there
 * were none. Copying also has two passes: the structure is built along with a map from old to new
 * objects, then component fields are written out and read back through that map. A template use
 * joins the two, being a copy with the file's keys applied on top.
 */
#include "platform/scene/content.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "platform/core/event.h"
#include "platform/core/fields.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/content_json.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"

namespace engine {
namespace {

// A log line of a content error is cut to this many bytes.
constexpr size_t kMaxLine = 500;

// Entity paths in messages keep their start and their end.
std::string ShownPath(const std::string& path) {
  // The 5 stands for the length of "/.../", so a shortened path is never longer than the 165 bytes
  // that pass uncut. For a path of 200 bytes, head is 60 and tail is 100, and bytes 60 to 99 are
  // dropped.
  constexpr size_t kHead = 60, kTail = 100;
  if (path.size() <= kHead + kTail + 5) return path;
  size_t head = kHead, tail = path.size() - kTail;
  // True for a UTF-8 continuation byte (10xxxxxx). The loops below move the cuts outwards, head to
  // the left and tail to the right, so a character that straddles a cut is dropped whole instead
  // of being split.
  auto inside = [&path](size_t i) { return (static_cast<unsigned char>(path[i]) & 0xC0) == 0x80; };
  while (head > 0 && inside(head)) --head;
  while (tail < path.size() && inside(tail)) ++tail;
  // The joining text brings its own slashes, so one that lies right at a cut is dropped to avoid a
  // double slash.
  if (head > 0 && path[head - 1] == '/') --head;
  if (tail < path.size() && path[tail] == '/') ++tail;
  return path.substr(0, head) + "/.../" + path.substr(tail);
}

// Copying: references into the copied tree are re-pointed at the copies.
class CopyRefs final : public RefHandler {
 public:
  // Keeps references to both arguments, so the writer and the map must outlive the reader that
  // uses this handler.
  CopyRefs(const JsonWriter& w, const std::unordered_map<const Object*, Object*>& map)
      : writer_(w), map_(map) {}
  // The "$obj" number is an index into the writer's object list, so a value can be read back only
  // with the writer that produced it.
  std::string OnRef(const json& v, RefSlot& slot, const std::string&) override {
    if (v.is_null()) {
      slot.Clear();
      return {};
    }
    Object* o = Remap(writer_.objects.at(v["$obj"].get<size_t>()));
    // If the slot refuses the remapped object, it gets the one the original field pointed at.
    if (!slot.Set(o)) slot.Set(writer_.objects.at(v["$obj"].get<size_t>()));
    return {};
  }
  // Bindings are taken over whole, with method and argument, and then the targets are remapped. A
  // target outside the copied tree stays shared with the original, and a null target stays null.
  std::string OnEvent(const json& v, EventBase& event, const std::string&) override {
    const EventBase* src = writer_.events.at(v["$event"].get<size_t>());
    event.Bindings() = src->Bindings();
    for (auto& b : event.Bindings()) b.target.Reset(Remap(b.target.Get()));
    return {};
  }

 private:
  // An object missing from the map was not copied, such as an asset or an entity outside the tree,
  // and is returned unchanged.
  Object* Remap(Object* o) const {
    auto it = map_.find(o);
    return it == map_.end() ? o : it->second;
  }
  const JsonWriter& writer_;
  const std::unordered_map<const Object*, Object*>& map_;
};

}  // namespace

// Builds entity trees from content JSON. A friend of Entity.
class ContentBuilder final : public RefHandler {
 public:
  ContentBuilder(Runtime& runtime, std::string label)
      : runtime_(runtime), label_(std::move(label)) {}

  // An object with an "entities" key is read as a list, and another object as a single entity.
  // `roots` is assigned only on success, so a failed build leaves the caller's vector as it was.
  bool Build(const json& doc, std::vector<std::shared_ptr<Entity>>& roots) {
    std::vector<const json*> items;
    if (doc.is_object() && doc.contains("entities")) {
      if (!doc["entities"].is_array()) {
        Error("", "'entities' must be a list");
      } else {
        for (auto& e : doc["entities"]) items.push_back(&e);
      }
      for (auto& [k, v] : doc.items())
        if (k != "entities") Error("", "unknown key '" + ShortText(k, 60) + "'");
    } else if (doc.is_object()) {
      items.push_back(&doc);
    } else {
      Error("", "expected an entity object or {\"entities\": [...]}");
    }
    std::vector<std::shared_ptr<Entity>> built;
    for (auto* item : items) {
      // A null result needs no handling here, because BuildEntity has recorded an error by then
      // and the build is refused below.
      if (auto e = BuildEntity(*item, nullptr, "", 1)) built.push_back(e);
    }
    // FindPath searches through this pointer. It has to be set after the loop and before
    // ResolvePending, when the trees that paths may name are complete.
    roots_ = &built;
    ResolvePending();
    if (!errors_.empty()) {
      for (auto& e : errors_) Log::Error(ShortText("content: " + label_ + ": " + e, kMaxLine));
      return false;
    }
    roots = std::move(built);
    return true;
  }

  // Answers an empty string on success and otherwise the message for the field. Entity references
  // are queued, while resources are loaded at once.
  std::string OnRef(const json& v, RefSlot& slot, const std::string& field) override {
    if (v.is_null()) {
      slot.Clear();
      return {};
    }
    if (v.is_object() && v.size() == 1 && v.contains("ref") && v["ref"].is_string()) {
      // The slot is cloned because it is filled long after this call. The location text is also
      // made now, since entityPath_ and component_ will describe another component by then.
      pending_.push_back({slot.Clone(), nullptr, v["ref"].get<std::string>(), Where(field)});
      return {};
    }
    if (v.is_object() && v.size() == 1 && v.contains("resource") && v["resource"].is_string()) {
      std::string path = v["resource"].get<std::string>();
      // The filter passes over objects the slot would not accept, so the field's type helps to
      // choose what is loaded from the path.
      auto asset = runtime_.GetResources().LoadMatching(
          path, [&slot](Object* o) { return slot.Accepts(o); });
      if (!asset) return "no resource \"" + path + "\" of the field's type";
      // Holds the asset for as long as the builder lives, since the slot is handed just a raw
      // pointer.
      keep_.push_back(asset);
      slot.Set(asset.get());
      return {};
    }
    return "expected {\"ref\": \"path\"}, {\"resource\": \"path\"} or null";
  }

  std::string OnEvent(const json& v, EventBase& event, const std::string& field) override {
    if (!v.is_array()) return "expected a list of {\"target\", \"method\"} bindings";
    auto& bindings = event.Bindings();
    bindings.clear();
    // Sized once, before the loop: the slots queued below write into targets inside this vector,
    // and growing it later would move those targets away from under them.
    bindings.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      const json& b = v[i];
      auto& out = bindings[i];
      if (!b.is_object() || !b.contains("method") || !b["method"].is_string() ||
          !b.contains("target"))
        return "binding " + std::to_string(i) + " needs \"target\" and \"method\"";
      for (auto& [k, x] : b.items())
        if (k != "target" && k != "method" && k != "argument")
          return "binding " + std::to_string(i) + ": unknown key '" + k + "'";
      out.method = b["method"].get<std::string>();
      // Found now so that a wrong method name is reported with its field. ResolvePending later
      // uses the same info to pick a target the method accepts.
      out.info = runtime_.Methods().Find(out.method);
      if (!out.info) return "no bindable method \"" + out.method + "\"";
      if (b.contains("argument")) {
        const json& a = b["argument"];
        const std::string at = "binding " + std::to_string(i) + ": ";
        int64_t whole = 0;
        float real = 0;
        // The way the JSON value is written picks the boxed type: 1 becomes an int and 1.0 a
        // float. A number that fails its range check falls through to the is_number branch and is
        // reported there.
        if (a.is_boolean())
          out.argument = Value::Box(a.get<bool>());
        else if (a.is_number_integer() && ReadWhole(a, kIntMin, kIntMax, whole) == Num::Ok)
          out.argument = Value::Box(static_cast<int>(whole));
        else if (a.is_number_float() && ReadFloat(a, false, real) == Num::Ok)
          out.argument = Value::Box(real);
        else if (a.is_number())
          return at + "the argument " + NumberText(a) + " is out of range";
        else if (a.is_string())
          out.argument = Value::Box(a.get<std::string>());
        else
          return at + "the argument must be a bool, number or string";
      }
      const json& t = b["target"];
      if (!t.is_object() || !t.contains("ref") || !t["ref"].is_string())
        return "binding " + std::to_string(i) + ": target must be {\"ref\": \"path\"}";
      // Passing the method along marks this as an event target, which ResolvePending matches by
      // what the method accepts and not by a field type.
      pending_.push_back({std::make_unique<RefSlotOf<Object>>(out.target), out.info,
                          t["ref"].get<std::string>(), Where(field)});
    }
    return {};
  }

  // Run after a successful build, so entities of a refused file are not given the scene. `scene`
  // may be null.
  static void AssignScene(std::vector<std::shared_ptr<Entity>>& roots, SceneData* scene) {
    for (auto& r : roots) r->SetSceneRecursive(scene);
  }

  // Copies a tree; the copy is not live.
  static std::shared_ptr<Entity> Copy(Runtime& rt, const Entity& original) {
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<Component*, Component*>> pairs;
    // The whole structure has to exist before fields are copied, because a field may refer to a
    // component that comes later in the tree. This call fills both `map` and `pairs`.
    auto root = CopyStructure(rt, original, nullptr, map, pairs);
    for (auto& [from, to] : pairs) {
      // A fresh writer for each component, as the indices in its JSON count into that writer's own
      // lists.
      JsonWriter w;
      from->Fields(w);
      std::vector<std::string> errors;
      CopyRefs refs(w, map);
      JsonReader r(w.Result(), refs, errors, &rt.Layers(), /*fromCode=*/true);
      to->Fields(r);
      for (auto& e : errors)
        Log::Error("copy of '" + original.GetName() + "': " + rt.Types().NameOf(*from) + ": " + e);
    }
    // Field errors are logged above but do not stop the copy, so the caller gets a tree even when
    // some fields failed.
    return root;
  }

 private:
  struct Pending {
    // Owned here because the slot outlives the reader call that supplied it.
    std::unique_ptr<RefSlot> slot;
    const MethodInfo* method;  // set for event bindings
    std::string path;
    std::string where;
  };

  // Makes entities and components but leaves component fields unread; `pairs` lists the components
  // whose fields Copy still has to transfer.
  static std::shared_ptr<Entity> CopyStructure(
      Runtime& rt, const Entity& o, Entity* parent, std::unordered_map<const Object*, Object*>& map,
      std::vector<std::pair<Component*, Component*>>& pairs) {
    // The third argument picks a rect or a plain transform. It must match the original, because
    // CopyFrom below copies one transform onto the other.
    auto e = Entity::Make(rt, o.GetName(), o.GetRectTransform() != nullptr);
    e->tag_ = o.tag_;
    e->layer_ = o.layer_;
    e->activeSelf_ = o.activeSelf_;
    e->transform_->CopyFrom(*o.transform_);
    e->parent_ = parent;
    map[&o] = e.get();
    // The transform came with the new entity, so it is mapped by hand here and skipped in the
    // component loop. Without this entry, references to it would keep pointing into the original
    // tree.
    map[o.transform_] = e->transform_;
    for (auto& c : o.components_) {
      if (c.get() == o.transform_ || !c->IsAlive()) continue;
      // Looked up by the object's runtime type, so a derived component is copied as what it is and
      // not as its base.
      const ComponentType* type = rt.Types().Find(std::type_index(typeid(*c)));
      if (!type) {
        Log::Error("copy of '" + o.GetPath() + "': component " + rt.Types().NameOf(*c) +
                   " is not a registered type and is left out");
        continue;
      }
      // The entity and the enabled flag are set directly on the new component, before Copy reads
      // its fields.
      auto copy = rt.Types().Make(type->name);
      copy->entity_ = e.get();
      copy->enabled_ = c->enabled_;
      map[c.get()] = copy.get();
      pairs.emplace_back(c.get(), copy.get());
      e->components_.push_back(std::move(copy));
    }
    for (auto& child : o.children_) {
      if (!child->IsAlive()) continue;
      e->children_.push_back(CopyStructure(rt, *child, e.get(), map, pairs));
    }
    return e;
  }

  // Levels of an entity tree, 1 for an entity without children.
  static int TreeHeight(const Entity& root) {
    // Walks the tree with its own stack instead of recursion. A root with one child that has one
    // child gives 3.
    int height = 0;
    std::vector<std::pair<const Entity*, int>> todo{{&root, 1}};
    while (!todo.empty()) {
      auto [e, level] = todo.back();
      todo.pop_back();
      height = std::max(height, level);
      for (auto& child : e->children_) todo.emplace_back(child.get(), level + 1);
    }
    return height;
  }

  // Reported once for a file, however many branches go too deep.
  std::shared_ptr<Entity> TooDeep(const std::string& where) {
    // The null result lets callers write `return TooDeep(...)`. The first report alone is enough
    // to refuse the file.
    if (!tooDeepReported_)
      Error(where, "entities nested deeper than " + std::to_string(kMaxEntityDepth) + " levels");
    tooDeepReported_ = true;
    return nullptr;
  }

  // Uses the state that ReadFields sets, so it is meaningful while a component's fields are being
  // read. A result looks like: entity 'Stage/Boundary': BoxCollider: field 'size'.
  std::string Where(const std::string& field) const {
    std::string s = "entity '" + ShownPath(entityPath_) + "'";
    if (!component_.empty()) s += ": " + component_;
    if (!field.empty()) s += ": field '" + field + "'";
    return s;
  }
  // An empty path marks a problem of the document as a whole, and the message then carries no
  // entity prefix.
  void Error(const std::string& entityPath, const std::string& what) {
    if (entityPath.empty())
      errors_.push_back(what);
    else
      errors_.push_back("entity '" + ShownPath(entityPath) + "': " + what);
  }

  // `depth` counts the entity's own level, 1 for a top-level entity.
  std::shared_ptr<Entity> BuildEntity(const json& j, Entity* parent, const std::string& parentPath,
                                      int depth) {
    if (!j.is_object()) {
      Error(parentPath.empty() ? "(top)" : parentPath, "an entity must be an object");
      return nullptr;
    }
    // Checked before anything is built, which also bounds the recursion through "children": level
    // 256 is accepted and level 257 refused.
    if (depth > kMaxEntityDepth) return TooDeep(parentPath);
    std::string name;
    if (j.contains("name")) {
      if (j["name"].is_string())
        name = j["name"].get<std::string>();
      else
        Error(parentPath, "'name' must be a string");
    }
    std::shared_ptr<Entity> e;
    if (j.contains("template")) {
      if (!j["template"].is_string()) {
        Error(parentPath, "'template' must be a resource path");
        return nullptr;
      }
      std::string path = j["template"].get<std::string>();
      auto tmpl = runtime_.GetResources().LoadTemplate(path);
      // The place named in messages while there is no entity yet to ask for its name. Under
      // "Stage", an unnamed use of "Prefabs/Human" shows as "Stage/Prefabs/Human".
      std::string where = parentPath.empty() ? (name.empty() ? path : name)
                                             : parentPath + "/" + (name.empty() ? path : name);
      if (!tmpl) {
        Error(where, "no template \"" + path + "\"");
        return nullptr;
      }
      // The template's root takes the level of this entity itself, hence the minus 1. At depth 250
      // a template of height 7 reaches level 256 and fits, while height 8 would reach 257.
      if (depth - 1 + TreeHeight(*tmpl) > kMaxEntityDepth) return TooDeep(where);
      // The loaded template is copied, so the changes applied below stay out of later uses of it.
      e = Copy(runtime_, *tmpl);
      if (!name.empty()) e->SetName(name);
    } else {
      // Having a "rect" key decides the kind of transform. For a template use the template's kind
      // stands, and ReadRect refuses a rect on a plain one.
      e = Entity::Make(runtime_, name.empty() ? "Entity" : name, j.contains("rect"));
    }
    e->parent_ = parent;
    // Built from the entity's final name, so an unnamed template use is shown under the name its
    // copy carries.
    std::string path = parentPath.empty() ? e->GetName() : parentPath + "/" + e->GetName();
    static const std::set<std::string> keys = {"name",      "tag",      "layer",      "active",
                                               "transform", "rect",     "components", "children",
                                               "template",  "overrides"};
    for (auto& [k, v] : j.items())
      if (!keys.count(k)) Error(path, "unknown key '" + ShortText(k, 60) + "'");
    if (!j.contains("template") && j.contains("overrides"))
      Error(path, "'overrides' needs a 'template'");
    ApplyEntityKeys(j, *e, path);
    if (j.contains("components")) {
      if (!j["components"].is_array())
        Error(path, "'components' must be a list");
      else
        for (auto& c : j["components"]) BuildComponent(c, *e, path);
    }
    if (j.contains("children")) {
      if (!j["children"].is_array()) {
        Error(path, "'children' must be a list");
      } else {
        // A refused child is left out while its siblings are still built, so their problems are
        // reported in the same run.
        for (auto& c : j["children"])
          if (auto child = BuildEntity(c, e.get(), path, depth + 1)) e->children_.push_back(child);
      }
    }
    // Comes last, so an override with an empty path wins over the same key on the entity: "active"
    // true there and false in the override ends as false.
    if (j.contains("overrides")) ApplyOverrides(j["overrides"], *e, path);
    return e;
  }

  // Shared by entities and overrides. A key that is absent or faulty leaves the present value,
  // which for a template copy is the template's.
  void ApplyEntityKeys(const json& j, Entity& e, const std::string& path) {
    if (j.contains("tag")) {
      if (!j["tag"].is_string())
        Error(path, "'tag' must be a string");
      else if (!runtime_.Layers().HasTag(j["tag"].get<std::string>()))
        Error(path, "unknown tag \"" + j["tag"].get<std::string>() + "\"");
      else
        e.tag_ = j["tag"].get<std::string>();
    }
    if (j.contains("layer")) {
      const json& l = j["layer"];
      // A layer is given by name or as a whole number from 0 to 31. Other values, 3.0 among them,
      // leave -1 and end in the error below.
      int layer = -1;
      if (l.is_string()) layer = runtime_.Layers().NameToLayer(l.get<std::string>());
      int64_t number = -1;
      if (l.is_number_integer() && ReadWhole(l, 0, 31, number) == Num::Ok)
        layer = static_cast<int>(number);
      if (layer < 0 || layer > 31)
        Error(path, "unknown layer " + ShortJson(l));
      else
        e.layer_ = layer;
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean())
        Error(path, "'active' must be true or false");
      else
        e.activeSelf_ = j["active"].get<bool>();
    }
    if (j.contains("transform")) ReadTransform(j["transform"], e, path);
    if (j.contains("rect")) ReadRect(j["rect"], e, path);
  }

  // The values are local to the parent. A faulty key is reported and skipped, and the others still
  // take effect.
  void ReadTransform(const json& t, Entity& e, const std::string& path) {
    if (!t.is_object()) return Error(path, "'transform' must be an object");
    Transform& tr = *e.transform_;
    float f[3];
    for (auto& [k, v] : t.items()) {
      if (k == "position" || k == "euler" || k == "scale") {
        if (Num r = ReadFloats(v, f, 3); r != Num::Ok) {
          Error(path, "transform '" + k + "': " + (r == Num::Wrong ? FloatsText(3) : kOutOfRange));
          continue;
        }
        Vec3 x(f[0], f[1], f[2]);
        if (k == "position") tr.SetLocalPosition(x);
        if (k == "euler") tr.SetLocalEulerAngles(x);
        if (k == "scale") tr.SetLocalScale(x);
      } else {
        Error(path, "transform: unknown key '" + k + "'");
      }
    }
  }

  void ReadRect(const json& t, Entity& e, const std::string& path) {
    if (!t.is_object()) return Error(path, "'rect' must be an object");
    RectTransform* r = e.GetRectTransform();
    if (!r) return Error(path, "'rect' on an entity whose template has a plain transform");
    float f[3];
    for (auto& [k, v] : t.items()) {
      const Num r2 = ReadFloats(v, f, 2);
      // Three values are tried only when two did not fit, so after a good pair `f` still holds
      // that pair. A list such as [1, 2, 3] gives Wrong for r2 and Ok for r3.
      const Num r3 = r2 == Num::Ok ? Num::Wrong : ReadFloats(v, f, 3);
      const bool two = r2 == Num::Ok, three = r3 == Num::Ok;
      // Tells a bad value from a misspelt key: "pivot" with three numbers matches no branch below
      // but is known, so the message is about the number of values.
      const bool known = k == "anchorMin" || k == "anchorMax" || k == "pivot" || k == "size" ||
                         k == "position" || k == "euler" || k == "scale";
      if (k == "anchorMin" && two)
        r->SetAnchorMin({f[0], f[1]});
      else if (k == "anchorMax" && two)
        r->SetAnchorMax({f[0], f[1]});
      else if (k == "pivot" && two)
        r->SetPivot({f[0], f[1]});
      else if (k == "size" && two)
        r->SetSizeDelta({f[0], f[1]});
      else if (k == "position" && two)
        r->SetAnchoredPosition({f[0], f[1]});
      else if (k == "position" && three) {
        r->SetAnchoredPosition({f[0], f[1]});
        // Read back after the anchored position is set, so that x and y keep what it produced and
        // just z is replaced. [10, 20, 5] anchors at (10, 20) and then sets z to 5.
        Vec3 p = r->GetLocalPosition();
        r->SetLocalPosition({p.x, p.y, f[2]});
      } else if ((k == "euler" || k == "scale") && three) {
        if (k == "euler")
          r->SetLocalEulerAngles({f[0], f[1], f[2]});
        else
          r->SetLocalScale({f[0], f[1], f[2]});
      } else if (known && (r2 == Num::OutOfRange || r3 == Num::OutOfRange)) {
        Error(path, "rect '" + k + "': " + kOutOfRange);
      } else if (known) {
        Error(path, "rect '" + k + "': wrong number of values");
      } else {
        Error(path, "rect: unknown key '" + k + "'");
      }
    }
  }

  void BuildComponent(const json& c, Entity& e, const std::string& path) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      return Error(path, "a component needs a \"type\"");
    std::string type = c["type"].get<std::string>();
    auto comp = runtime_.Types().Make(type);
    if (!comp) return Error(path, "unknown component type \"" + type + "\"");
    if (c.contains("enabled")) {
      if (!c["enabled"].is_boolean())
        Error(path, type + ": 'enabled' must be true or false");
      else
        comp->enabled_ = c["enabled"].get<bool>();
    }
    // Set before the fields are read, so the component already knows its entity when Fields runs.
    comp->entity_ = &e;
    ReadFields(c, *comp, path, type, {"type", "enabled"});
    // Only the pointer moves, not the component, so slots queued for its fields stay valid. It is
    // added even if fields failed, which spares references to it a misleading second error.
    e.components_.push_back(std::move(comp));
  }

  void ReadFields(const json& obj, Component& comp, const std::string& path,
                  const std::string& type, const std::set<std::string>& allowed) {
    // OnRef and OnEvent run inside comp.Fields below and take their location text from these two
    // members.
    entityPath_ = path;
    component_ = type;
    std::vector<std::string> errors;
    JsonReader r(obj, *this, errors, &runtime_.Layers());
    comp.Fields(r);
    // Keys that Fields did not ask for are errors, so a misspelt field does not pass silently.
    // `allowed` names the keys the caller has handled itself.
    for (auto& k : r.UnusedKeys(allowed)) errors.push_back("field '" + k + "': unknown field");
    for (auto& err : errors)
      errors_.push_back("entity '" + ShownPath(path) + "': " + type + ": " + err);
    component_.clear();
  }

  void ApplyOverrides(const json& o, Entity& root, const std::string& rootPath) {
    if (!o.is_object()) return Error(rootPath, "'overrides' must map entity paths to changes");
    for (auto& [sub, change] : o.items()) {
      Entity* target = &root;
      // An empty key means the template's root; other keys are paths below it that leave out the
      // root's name, like "Hips/Head".
      if (!sub.empty()) {
        Transform* t = root.GetTransform().Find(sub);
        if (!t) {
          Error(rootPath, "overrides: no entity \"" + sub + "\" in the template");
          continue;
        }
        target = &t->GetEntity();
      }
      std::string path = sub.empty() ? rootPath : rootPath + "/" + sub;
      if (!change.is_object()) {
        Error(path, "an override must be an object");
        continue;
      }
      for (auto& [k, v] : change.items()) {
        if (k == "components") {
          if (!v.is_object()) {
            Error(path, "override 'components' must map type names to fields");
            continue;
          }
          for (auto& [type, fields] : v.items()) {
            Component* found = nullptr;
            // The first component of that type name is taken, so a second one of the same type on
            // the entity cannot be reached. The transform is left to the "transform" and "rect"
            // keys.
            for (auto& c : target->components_)
              if (c.get() != target->transform_ && runtime_.Types().NameOf(*c) == type) {
                found = c.get();
                break;
              }
            if (!found) {
              Error(path, "override: the template has no " + type + " here");
              continue;
            }
            if (!fields.is_object()) {
              Error(path, "override of " + type + " must be an object of fields");
              continue;
            }
            if (fields.contains("enabled")) {
              if (fields["enabled"].is_boolean())
                found->enabled_ = fields["enabled"].get<bool>();
              else
                Error(path, type + ": 'enabled' must be true or false");
            }
            ReadFields(fields, *found, path, type, {"enabled"});
          }
        } else if (k == "name") {
          if (v.is_string())
            target->SetName(v.get<std::string>());
          else
            Error(path, "'name' must be a string");
        } else if (k != "tag" && k != "layer" && k != "active" && k != "transform" && k != "rect") {
          Error(path, "override: unknown key '" + k + "'");
        }
      }
      // Handles the keys that the loop above let through without acting on them: tag, layer,
      // active, transform and rect.
      ApplyEntityKeys(change, *target, path);
    }
  }

  // For "Stage/Boundary" the top-level entity "Stage" is matched here and "Boundary" is searched
  // below it. If several top-level entities share the name, the search goes on to the next when
  // the rest of the path is not found.
  Entity* FindPath(const std::string& path) const {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto& r : *roots_) {
      if (r->GetName() != first) continue;
      if (slash == std::string::npos) return r.get();
      if (Transform* t = r->GetTransform().Find(path.substr(slash + 1))) return &t->GetEntity();
    }
    return nullptr;
  }

  void ResolvePending() {
    for (auto& p : pending_) {
      Entity* e = FindPath(p.path);
      if (!e) {
        errors_.push_back(p.where + ": dangling reference \"" + p.path + "\"");
        continue;
      }
      if (p.method) {
        // The entity itself is tried before its components, and then the first component the
        // method accepts is taken.
        Object* target = p.method->accepts(e) ? static_cast<Object*>(e) : nullptr;
        for (size_t i = 0; !target && i < e->components_.size(); ++i)
          if (p.method->accepts(e->components_[i].get())) target = e->components_[i].get();
        if (!target) {
          errors_.push_back(p.where + ": \"" + p.path + "\" has nothing that " + p.method->name +
                            " can be called on");
          continue;
        }
        p.slot->Set(target);
        continue;
      }
      // The slot's type decides: the entity is offered first, then its components in order until
      // one is accepted. A collider field that names an entity thus gets that entity's first
      // collider.
      if (p.slot->Set(e)) continue;
      bool done = false;
      for (size_t i = 0; !done && i < e->components_.size(); ++i)
        done = p.slot->Set(e->components_[i].get());
      if (!done)
        errors_.push_back(p.where + ": \"" + p.path + "\" has nothing of the field's type");
    }
    pending_.clear();
  }

  Runtime& runtime_;
  std::string label_;
  std::vector<std::string> errors_;
  std::vector<Pending> pending_;
  // Assets given to slots during this build.
  std::vector<std::shared_ptr<Object>> keep_;
  std::vector<std::shared_ptr<Entity>>* roots_ = nullptr;
  // The entity and component whose fields are being read, for Where.
  std::string entityPath_;
  std::string component_;
  bool tooDeepReported_ = false;
};

namespace {

// The scene is assigned after the build has succeeded. `roots` is replaced, not added to.
bool BuildContent(Runtime& runtime, const json& doc, const std::string& label, SceneData* scene,
                  std::vector<std::shared_ptr<Entity>>& roots) {
  ContentBuilder builder(runtime, label);
  std::vector<std::shared_ptr<Entity>> built;
  if (!builder.Build(doc, built)) return false;
  ContentBuilder::AssignScene(built, scene);
  roots = std::move(built);
  return true;
}

// A fault a field reader did not foresee still only refuses the file.
template <class Fn>
bool Guarded(const std::string& label, Fn&& fn) {
  // Covers exceptions such as those the JSON library throws on a type mismatch. They are logged
  // under the label and become a plain false.
  try {
    return fn();
  } catch (const std::exception& e) {
    Log::Error("content: " + label + ": " + ShortText(e.what()));
  } catch (...) {
    Log::Error("content: " + label + ": failed to load");
  }
  return false;
}

// The last scene file parsed, known by its whole text: a stage loaded again (a
// restart) is built from the document already parsed, which is most of what its
// load would otherwise allocate. One document is kept, for the process.
struct ParsedScene {
  // Guards both members below. An empty `text` means that `doc` is not to be reused.
  std::mutex lock;
  std::string text;
  json doc;
};

ParsedScene& LastScene() {
  static ParsedScene* last = new ParsedScene;  // outlives every runtime, at exit too
  return *last;
}

}  // namespace

bool LoadContentText(Runtime& runtime, std::string_view text, const std::string& label,
                     SceneData* scene, std::vector<std::shared_ptr<Entity>>& roots) {
  return Guarded(label, [&] {
    json doc;
    std::string error;
    if (!ParseJsonText(text, doc, error)) {
      Log::Error("content: " + label + ": " + error);
      return false;
    }
    return BuildContent(runtime, doc, label, scene, roots);
  });
}

bool LoadContentFile(Runtime& runtime, const std::filesystem::path& file, SceneData* scene,
                     std::vector<std::shared_ptr<Entity>>& roots) {
  std::string text, error;
  if (!ReadFileText(file, kMaxJsonFileBytes, text, error)) {
    Log::Error("content: " + error);
    return false;
  }
  // Loads without a scene bypass the kept document and its lock, so they neither replace it nor
  // wait for a scene that is being built.
  if (scene == nullptr) return LoadContentText(runtime, text, file.string(), scene, roots);
  const std::string label = file.string();
  ParsedScene& last = LastScene();
  // Held until the function returns, because the build reads last.doc throughout and another load
  // could replace it.
  std::lock_guard<std::mutex> hold(last.lock);
  // An empty file would equal the cleared state and wrongly count as a match, so it is sent to the
  // parser.
  if (text.empty() || text != last.text) {
    // Cleared before last.doc is overwritten. If parsing fails, the text stays empty and the next
    // load parses again instead of using a half-made document.
    last.text.clear();
    if (!Guarded(label, [&] {
          if (ParseJsonText(text, last.doc, error)) return true;
          Log::Error("content: " + label + ": " + error);
          return false;
        }))
      return false;
    // Recorded after the parse has succeeded, and kept even if the build below fails, since the
    // document itself is good.
    last.text = std::move(text);
  }
  return Guarded(label, [&] { return BuildContent(runtime, last.doc, label, scene, roots); });
}

// Answers null when copying throws, so callers must check the result.
std::shared_ptr<Entity> CopyEntityTree(Runtime& runtime, const Entity& original) {
  try {
    return ContentBuilder::Copy(runtime, original);
  } catch (const std::exception& e) {
    Log::Error("copy of '" + original.GetName() + "': " + ShortText(e.what()));
  }
  return nullptr;
}

}  // namespace engine
