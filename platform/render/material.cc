/*
 * Keeps a material's property values in one map per kind and answers a read from the map first,
 * then from the shader's declared default, then from a fixed fallback. Edits to an existing
 * material finish with Changed(), so that its version number moves on. LoadMaterialFile checks the
 * JSON and finds the shader before it creates anything; ReadMaterial then fills the new material
 * through the same public setters that other code uses. The first fault ends the load, and the
 * half-filled material is dropped.
 */
#include "platform/render/material.h"

#include <nlohmann/json.hpp>

#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/resources.h"

namespace engine {
namespace {

bool IsFloatKind(ShaderPropertyKind k) {
  return k == ShaderPropertyKind::Float || k == ShaderPropertyKind::Range;
}

// erase() hands back the iterator after the removed entry, so the loop steps forward itself only
// when an entry stays.
template <class Map, class Pred>
void KeepIf(Map& map, Pred keep) {
  for (auto it = map.begin(); it != map.end();) {
    if (keep(it->first))
      ++it;
    else
      it = map.erase(it);
  }
}

}  // namespace

Material::Material(std::shared_ptr<Shader> shader, std::string name)
    : Object(std::move(name)), shader_(std::move(shader)) {}

std::shared_ptr<Material> Material::Create(std::shared_ptr<Shader> shader, std::string name) {
  return std::make_shared<Material>(std::move(shader), std::move(name));
}

// The maps are copied but the textures in them stay shared with `other`. The copy keeps the
// version it got at construction, so it never passes for the original in a cache keyed by version.
std::shared_ptr<Material> Material::CopyOf(const Material& other) {
  auto m = std::make_shared<Material>(other.shader_, other.GetName());
  m->floats_ = other.floats_;
  m->colors_ = other.colors_;
  m->vectors_ = other.vectors_;
  m->textures_ = other.textures_;
  m->keywords_ = other.keywords_;
  m->renderQueue_ = other.renderQueue_;
  return m;
}

// A value survives only if the new shader declares the name with the same kind: a stored float
// "_Glow" goes when the new shader has "_Glow" as a colour. Float and Range count as one kind,
// since both live in floats_.
bool Material::SetShader(std::shared_ptr<Shader> shader) {
  if (!shader) {
    Log::Warning("material '" + GetName() + "': no shader given; it keeps its shader");
    return false;
  }
  auto declares = [&shader](std::string_view name, auto kindOk) {
    const ShaderProperty* p = shader->FindProperty(name);
    return p != nullptr && kindOk(p->kind);
  };
  KeepIf(floats_, [&](const std::string& n) { return declares(n, IsFloatKind); });
  KeepIf(colors_, [&](const std::string& n) {
    return declares(n, [](ShaderPropertyKind k) { return k == ShaderPropertyKind::Color; });
  });
  KeepIf(vectors_, [&](const std::string& n) {
    return declares(n, [](ShaderPropertyKind k) { return k == ShaderPropertyKind::Vector; });
  });
  KeepIf(textures_, [&](const std::string& n) {
    return declares(n, [](ShaderPropertyKind k) { return k == ShaderPropertyKind::Texture; });
  });
  // The filters above read `shader` through a reference, so it may be moved from only after the
  // last of them.
  shader_ = std::move(shader);
  Changed();
  return true;
}

// A shader property of the same name but another kind gives no default here; the answer is then
// clear.
Color Material::GetColor(std::string_view name) const {
  if (auto it = colors_.find(name); it != colors_.end()) return it->second;
  if (shader_)
    if (auto* p = shader_->FindProperty(name); p && p->kind == ShaderPropertyKind::Color)
      return p->defaultColor;
  return Color::Clear();
}

float Material::GetFloat(std::string_view name) const {
  if (auto it = floats_.find(name); it != floats_.end()) return it->second;
  if (shader_)
    if (auto* p = shader_->FindProperty(name); p && IsFloatKind(p->kind)) return p->defaultFloat;
  return 0;
}

Vec4 Material::GetVector(std::string_view name) const {
  if (auto it = vectors_.find(name); it != vectors_.end()) return it->second;
  if (shader_)
    if (auto* p = shader_->FindProperty(name); p && p->kind == ShaderPropertyKind::Vector)
      return p->defaultVector;
  return {0, 0, 0, 0};
}

// Textures have no shader default to fall back on. The pointer is borrowed: the map entry is what
// owns a share of the texture.
Texture* Material::GetTexture(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.get();
}

// Null removes the entry instead of storing a null, so HasProperty then depends on the shader
// alone.
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  if (texture)
    textures_[std::string(name)] = std::move(texture);
  else
    textures_.erase(std::string(name));
  Changed();
}

bool Material::HasProperty(std::string_view name) const {
  if (shader_ && shader_->HasProperty(name)) return true;
  return floats_.count(name) || colors_.count(name) || vectors_.count(name) ||
         textures_.count(name);
}

// Copying a material onto itself must stop here: the steps below would turn its shader's defaults
// into stored values, which would then outlive a change of default.
void Material::CopyPropertiesFromMaterial(const Material& other) {
  if (&other == this) return;
  floats_ = other.floats_;
  colors_ = other.colors_;
  vectors_ = other.vectors_;
  textures_ = other.textures_;
  if (other.shader_) {
    for (auto& p : other.shader_->GetProperties()) {
      // try_emplace leaves an existing entry alone, so a stored 0.5 wins over a default of 1.
      // Defaults are written out as values because this material's own shader may declare
      // different ones.
      if (IsFloatKind(p.kind)) floats_.try_emplace(p.name, p.defaultFloat);
      if (p.kind == ShaderPropertyKind::Color) colors_.try_emplace(p.name, p.defaultColor);
      if (p.kind == ShaderPropertyKind::Vector) vectors_.try_emplace(p.name, p.defaultVector);
    }
  }
  keywords_ = other.keywords_;
  renderQueue_ = other.renderQueue_;
  Changed();
}

// 0 is a queue like any other; only negative values mean that none was set.
int Material::GetRenderQueue() const {
  if (renderQueue_ >= 0) return renderQueue_;
  return shader_ ? shader_->GetRenderQueue() : 2000;
}

namespace {

// `out` needs room for `max` floats. Slots past the array's length keep what the caller put there,
// which is how [1, 0, 0] becomes a colour with alpha 1. After a false answer `out` may be partly
// overwritten.
bool ReadNumbers(const nlohmann::json& v, float* out, size_t min, size_t max) {
  if (!v.is_array() || v.size() < min || v.size() > max) return false;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!JsonFloat(v[i], out[i])) return false;
  }
  return true;
}

// Fills `m` from the file's object; answers the first fault, or empty.
std::string ReadMaterial(Runtime& rt, const nlohmann::json& j, Material& m) {
  auto readColor = [](const nlohmann::json& v, Color& c) {
    float f[4] = {0, 0, 0, 1};
    if (!ReadNumbers(v, f, 3, 4)) return false;
    c = {f[0], f[1], f[2], f[3]};
    return true;
  };
  // nlohmann::json walks an object in key order, so "color" is applied before "colors", and a
  // "_Color" inside "colors" wins.
  for (auto& [key, v] : j.items()) {
    if (key == "shader") continue;
    if (key == "color") {
      Color c;
      if (!readColor(v, c)) return "\"color\" must be [r, g, b] or [r, g, b, a]";
      m.SetColor(c);
    } else if (key == "floats" && v.is_object()) {
      for (auto& [name, f] : v.items()) {
        float value = 0;
        if (!JsonFloat(f, value)) return "float \"" + name + "\" must be a finite number";
        m.SetFloat(name, value);
      }
    } else if (key == "colors" && v.is_object()) {
      for (auto& [name, cv] : v.items()) {
        Color c;
        if (!readColor(cv, c)) return "colour \"" + name + "\" must be [r, g, b] or [r, g, b, a]";
        m.SetColor(name, c);
      }
    } else if (key == "vectors" && v.is_object()) {
      for (auto& [name, vv] : v.items()) {
        // Numbers left out stay 0: [2, 3] is stored as (2, 3, 0, 0).
        float f[4] = {0, 0, 0, 0};
        if (!ReadNumbers(vv, f, 2, 4)) return "vector \"" + name + "\" must have 2 to 4 numbers";
        m.SetVector(name, {f[0], f[1], f[2], f[3]});
      }
    } else if (key == "textures" && v.is_object()) {
      for (auto& [name, tv] : v.items()) {
        if (tv.is_null()) continue;
        if (!tv.is_string()) return "texture \"" + name + "\" must be a resource path";
        auto t = rt.GetResources().Load<Texture>(tv.get<std::string>());
        if (!t) return "texture \"" + name + "\": no texture \"" + tv.get<std::string>() + "\"";
        m.SetTexture(name, std::move(t));
      }
    } else if (uint64_t queue = 0; key == "renderQueue" && JsonIndex(v, 5000, queue)) {
      m.SetRenderQueue(static_cast<int>(queue));
    } else if (key == "keywords" && v.is_array()) {
      for (auto& k : v) {
        if (!k.is_string()) return "\"keywords\" must be a list of strings";
        m.EnableKeyword(k.get<std::string>());
      }
    } else {
      // A known key with the wrong type of value also ends up here, because the type tests are
      // part of the conditions above.
      return "unknown or malformed key '" + key + "'";
    }
  }
  return {};
}

}  // namespace

std::shared_ptr<Object> LoadMaterialFile(Runtime& runtime, const std::filesystem::path& file,
                                         std::string_view path) {
  const std::string label = "material " + file.string();
  nlohmann::json j;
  if (std::string error; !ReadJsonFile(file, j, error)) {
    Log::Error("material " + error);
    return nullptr;
  }
  if (!j.is_object()) {
    Log::Error(label + ": not a JSON object");
    return nullptr;
  }
  // contains() comes first because operator[] on a non-const object would insert a null under a
  // missing key.
  if (!j.contains("shader") || !j["shader"].is_string()) {
    Log::Error(label + ": needs \"shader\": a shader name");
    return nullptr;
  }
  std::string shaderName = j["shader"].get<std::string>();
  auto shader = runtime.Service<ShaderRegistry>().Find(shaderName);
  if (!shader) {
    Log::Error(label + ": no shader named \"" + shaderName + "\"");
    return nullptr;
  }
  // The name is the part after the last slash: "Materials/Skin" gives "Skin". A path without a
  // slash is used whole.
  std::string name(path);
  if (size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
  auto m = Material::Create(std::move(shader), std::move(name));
  if (std::string fault = ReadMaterial(runtime, j, *m); !fault.empty()) {
    Log::Error(label + ": " + fault);
    return nullptr;
  }
  return m;
}

}  // namespace engine
