// Material: a shader plus the values of its named properties (floats, colours, vectors,
// textures). Loaded as resources from Materials/NAME.material.json:
//   { "shader": "Toon/Lit", "color": [r, g, b, a],
//     "floats": { "_Outline": 0.01 }, "colors": { "_OutlineColor": [0, 0, 0, 1] },
//     "vectors": { "_Tiling": [1, 1, 0, 0] }, "textures": { "_MainTex": "Textures/Skin" },
//     "renderQueue": 3000, "keywords": ["_EMISSION"] }
// Every key but "shader" is optional; "color" is "_Color".
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"

namespace engine {

class Runtime;

class Material : public Object {
 public:
  // A material may have no shader (the backend then draws nothing with it).
  explicit Material(std::shared_ptr<Shader> shader, std::string name = "New Material");
  static std::shared_ptr<Material> Create(std::shared_ptr<Shader> shader,
                                          std::string name = "New Material");
  // A new material with the same shader, name, values, render queue and keywords.
  static std::shared_ptr<Material> CopyOf(const Material& other);

  Shader* GetShader() const { return shader_.get(); }
  const std::shared_ptr<Shader>& GetSharedShader() const { return shader_; }
  // Values of properties the new shader also has are kept; the others are dropped.
  // A null shader changes nothing, logs one line and answers false.
  bool SetShader(std::shared_ptr<Shader> shader);

  // Reads answer the stored value, else the shader's default, else zero (clear for colours).
  Color GetColor() const { return GetColor("_Color"); }
  void SetColor(Color c) { SetColor("_Color", c); }
  Color GetColor(std::string_view name) const;
  void SetColor(std::string_view name, Color c) {
    colors_[std::string(name)] = c;
    Changed();
  }
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float v) {
    floats_[std::string(name)] = v;
    Changed();
  }
  Vec4 GetVector(std::string_view name) const;
  void SetVector(std::string_view name, Vec4 v) {
    vectors_[std::string(name)] = v;
    Changed();
  }
  // Null when the property holds no texture (the shader's fallback colour is drawn).
  Texture* GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
  Texture* GetMainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }

  // Declared by the shader or holding a value.
  bool HasProperty(std::string_view name) const;

  // Every property value of `other` (its stored values and its shader's defaults), its
  // render queue and keywords replace this material's; the shader stays.
  void CopyPropertiesFromMaterial(const Material& other);

  // The shader's queue unless one was set (-1 goes back to the shader's).
  int GetRenderQueue() const;
  void SetRenderQueue(int queue) {
    renderQueue_ = queue;
    Changed();
  }

  void EnableKeyword(std::string_view k) {
    keywords_.insert(std::string(k));
    Changed();
  }
  void DisableKeyword(std::string_view k) {
    keywords_.erase(std::string(k));
    Changed();
  }
  bool IsKeywordEnabled(std::string_view k) const { return keywords_.count(std::string(k)) > 0; }

  // A number no other state of any material has had: a renderer that caches what it
  // drew with a material redraws when the number differs.
  uint64_t GetVersion() const { return version_; }

  // Stored values, for the backend.
  const std::map<std::string, float, std::less<>>& Floats() const { return floats_; }
  const std::map<std::string, Color, std::less<>>& Colors() const { return colors_; }
  const std::map<std::string, Vec4, std::less<>>& Vectors() const { return vectors_; }
  const std::map<std::string, std::shared_ptr<Texture>, std::less<>>& Textures() const {
    return textures_;
  }

 private:
  std::shared_ptr<Shader> shader_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, Vec4, std::less<>> vectors_;
  std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
  std::set<std::string, std::less<>> keywords_;
  int renderQueue_ = -1;
  uint64_t version_ = ++versions_;
  static inline uint64_t versions_ = 0;

  void Changed() { version_ = ++versions_; }
};

// The resource loader of ".material.json" files; a bad file is logged and not loaded.
std::shared_ptr<Object> LoadMaterialFile(Runtime& runtime, const std::filesystem::path& file,
                                         std::string_view path);

}  // namespace engine
