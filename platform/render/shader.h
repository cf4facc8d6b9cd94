// Shaders by name: what each built-in shader program of the backend is called, which
// properties its materials carry (with kinds and defaults) and how it draws.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

class Runtime;

enum class ShaderPropertyKind { Float, Range, Color, Vector, Texture };

struct ShaderProperty {
  std::string name;
  ShaderPropertyKind kind = ShaderPropertyKind::Float;
  float defaultFloat = 0;
  Color defaultColor = Color::White();
  Vec4 defaultVector{0, 0, 0, 0};
  // A texture property without a texture samples this: "white", "black" or "grey".
  std::string defaultTexture = "white";
  float rangeMin = 0, rangeMax = 1;

  static ShaderProperty MakeFloat(std::string name, float value);
  static ShaderProperty MakeRange(std::string name, float value, float min, float max);
  static ShaderProperty MakeColor(std::string name, Color value);
  static ShaderProperty MakeVector(std::string name, Vec4 value);
  static ShaderProperty MakeTexture(std::string name, std::string fallback = "white");
};

// The program the backend runs for a shader.
enum class ShaderTechnique {
  Standard,     // lit by the scene light
  Unlit,        // colour times texture, no light
  Toon,         // banded light
  DeadGrey,     // desaturated and darkened figure
  Silhouette,   // one flat colour
  UI,           // canvas graphics
  Particle,     // camera-facing quads, blended
  NightVision,  // full-screen image effect
};

struct ShaderOptions {
  int renderQueue = 2000;    // 2000 opaque, 2450 cut-out, 3000 transparent, 4000 overlay
  bool vertexColor = false;  // multiply by the mesh's vertex colours
  bool doubleSided = false;  // no back-face culling
  bool transparent = false;  // alpha blending, no depth write
  // Draws the back faces pushed out along the normals by "_Outline" in "_OutlineColor".
  bool outline = false;
};

class Shader : public Object {
 public:
  Shader(std::string name, ShaderTechnique technique, ShaderOptions options,
         std::vector<ShaderProperty> properties);

  // The registered shader of that name; null and one log line when there is none.
  static std::shared_ptr<Shader> Find(Runtime& runtime, std::string_view name);

  ShaderTechnique GetTechnique() const { return technique_; }
  const ShaderOptions& GetOptions() const { return options_; }
  int GetRenderQueue() const { return options_.renderQueue; }
  // Lit techniques: Standard, Toon and DeadGrey.
  bool IsUnlit() const;
  const std::vector<ShaderProperty>& GetProperties() const { return properties_; }
  const ShaderProperty* FindProperty(std::string_view name) const;
  bool HasProperty(std::string_view name) const { return FindProperty(name) != nullptr; }

 private:
  ShaderTechnique technique_;
  ShaderOptions options_;
  std::vector<ShaderProperty> properties_;
};

// The shaders of this world by name, holding the engine's built-in set from the start.
class ShaderRegistry {
 public:
  explicit ShaderRegistry(Runtime& runtime);

  // Null when absent; quiet (Shader::Find is the lookup that reports).
  std::shared_ptr<Shader> Find(std::string_view name) const;
  // Replaces a shader of the same name.
  void Add(std::shared_ptr<Shader> shader);
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders_;
};

}  // namespace engine
