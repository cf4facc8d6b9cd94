/*
 * Describes the engine's shaders as data: a name, a technique, draw options and a list of
 * properties with defaults. The registry fills itself with the built-in set when it is constructed
 * and hands out shared pointers by name. Lookups through Shader go to the registry of the given
 * world and log a miss, while the registry itself stays silent. The property factories each set
 * the kind together with the default that belongs to it, and the other defaults keep their initial
 * values.
 */
#include "platform/render/shader.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace engine {

ShaderProperty ShaderProperty::MakeFloat(std::string name, float value) {
  ShaderProperty p;
  p.name = std::move(name);
  p.kind = ShaderPropertyKind::Float;
  p.defaultFloat = value;
  return p;
}

// Builds on MakeFloat, so the default of a range is found in defaultFloat, just as for a plain
// float; only the kind and the limits differ.
ShaderProperty ShaderProperty::MakeRange(std::string name, float value, float min, float max) {
  ShaderProperty p = MakeFloat(std::move(name), value);
  p.kind = ShaderPropertyKind::Range;
  p.rangeMin = min;
  p.rangeMax = max;
  return p;
}

ShaderProperty ShaderProperty::MakeColor(std::string name, Color value) {
  ShaderProperty p;
  p.name = std::move(name);
  p.kind = ShaderPropertyKind::Color;
  p.defaultColor = value;
  return p;
}

ShaderProperty ShaderProperty::MakeVector(std::string name, Vec4 value) {
  ShaderProperty p;
  p.name = std::move(name);
  p.kind = ShaderPropertyKind::Vector;
  p.defaultVector = value;
  return p;
}

ShaderProperty ShaderProperty::MakeTexture(std::string name, std::string fallback) {
  ShaderProperty p;
  p.name = std::move(name);
  p.kind = ShaderPropertyKind::Texture;
  p.defaultTexture = std::move(fallback);
  return p;
}

Shader::Shader(std::string name, ShaderTechnique technique, ShaderOptions options,
               std::vector<ShaderProperty> properties)
    : Object(std::move(name)),
      technique_(technique),
      options_(options),
      properties_(std::move(properties)) {}

std::shared_ptr<Shader> Shader::Find(Runtime& runtime, std::string_view name) {
  auto s = runtime.Service<ShaderRegistry>().Find(name);
  if (!s) Log::Warning("shader: no shader named \"" + std::string(name) + "\"");
  return s;
}

// Tests against the lit techniques, so a technique added to the enum counts as unlit until it is
// named here too. Silhouette, UI, Particle and NightVision are unlit by this rule.
bool Shader::IsUnlit() const {
  return technique_ != ShaderTechnique::Standard && technique_ != ShaderTechnique::Toon &&
         technique_ != ShaderTechnique::DeadGrey;
}

// Returns the first match. The pointer leads into this shader's own list, so it must not be used
// after the shader is gone.
const ShaderProperty* Shader::FindProperty(std::string_view name) const {
  for (auto& p : properties_)
    if (p.name == name) return &p;
  return nullptr;
}

ShaderRegistry::ShaderRegistry(Runtime&) {
  using P = ShaderProperty;
  using T = ShaderTechnique;
  const Color white = Color::White();
  // Options are taken by value, so each shader keeps its own set and the variants below can be
  // built by copying a base and changing a few flags.
  auto add = [this](std::string name, T technique, ShaderOptions options,
                    std::vector<ShaderProperty> props) {
    Add(std::make_shared<Shader>(std::move(name), technique, options, std::move(props)));
  };
  ShaderOptions opaque;
  // Blended shaders leave the opaque queue at 2000 for 3000, so the queue number and the
  // transparent flag are set together.
  ShaderOptions blended;
  blended.renderQueue = 3000;
  blended.transparent = true;

  // Every shader has the main colour "_Color", so any material can be recoloured.
  add("Standard", T::Standard, opaque,
      {P::MakeColor("_Color", white), P::MakeTexture("_MainTex"),
       P::MakeRange("_Glossiness", 0.5f, 0, 1), P::MakeRange("_Metallic", 0, 0, 1),
       P::MakeColor("_EmissionColor", Color::Black())});
  add("Unlit/Color", T::Unlit, opaque, {P::MakeColor("_Color", white)});
  add("Unlit/Texture", T::Unlit, opaque,
      {P::MakeColor("_Color", white), P::MakeTexture("_MainTex")});
  // Starts from the opaque options, so it keeps queue 2000 and writes no blending, although it is
  // double-sided and uses vertex colours.
  ShaderOptions vertexColor = opaque;
  vertexColor.vertexColor = true;
  vertexColor.doubleSided = true;
  add("Unlit/VertexColor", T::Unlit, vertexColor, {P::MakeColor("_Color", white)});
  add("Toon/Lit", T::Toon, opaque,
      {P::MakeColor("_Color", white), P::MakeTexture("_MainTex"), P::MakeTexture("_Ramp", "grey")});
  // The outline flag relies on "_Outline" and "_OutlineColor", which is why this shader carries
  // both properties.
  ShaderOptions outline = opaque;
  outline.outline = true;
  add("Toon/Blended Outline", T::Toon, outline,
      {P::MakeColor("_Color", white), P::MakeTexture("_MainTex"),
       P::MakeColor("_OutlineColor", Color::Black()), P::MakeRange("_Outline", 0.005f, 0, 0.05f)});
  add("Custom/DeadHuman", T::DeadGrey, opaque,
      {P::MakeColor("_Color", {0.5f, 0.5f, 0.5f, 1}), P::MakeTexture("_MainTex"),
       P::MakeRange("_Desaturation", 1, 0, 1)});
  ShaderOptions preview = opaque;
  preview.doubleSided = true;
  add("Custom/Preview", T::Silhouette, preview, {P::MakeColor("_Color", white)});
  // Shared by the canvas and particle shaders below: blended, visible from both sides and tinted
  // by vertex colour.
  ShaderOptions ui = blended;
  ui.doubleSided = true;
  ui.vertexColor = true;
  add("UI/Default", T::UI, ui, {P::MakeColor("_Color", white), P::MakeTexture("_MainTex")});
  add("Particles/Standard Unlit", T::Particle, ui,
      {P::MakeColor("_Color", white), P::MakeTexture("_MainTex")});
  // Queue 4000 places the full-screen effect after the opaque and transparent queues.
  ShaderOptions effect = opaque;
  effect.renderQueue = 4000;
  add("Hidden/NightVision", T::NightVision, effect,
      {P::MakeColor("_Color", {0.1f, 0.95f, 0.2f, 1}), P::MakeTexture("_MainTex"),
       P::MakeFloat("_Brightness", 1.5f), P::MakeRange("_NoiseAmount", 0.15f, 0, 1)});
}

// The map compares with std::less<>, so the lookup takes the string_view as it is, without
// building a std::string.
std::shared_ptr<Shader> ShaderRegistry::Find(std::string_view name) const {
  auto it = shaders_.find(name);
  return it == shaders_.end() ? nullptr : it->second;
}

void ShaderRegistry::Add(std::shared_ptr<Shader> shader) {
  // Ignoring null keeps the map free of empty entries, so a null from Find means that the name is
  // absent.
  if (!shader) return;
  // The key is the name at this moment; renaming the shader afterwards does not move its entry.
  std::string name = shader->GetName();
  shaders_[std::move(name)] = std::move(shader);
}

// The names come out sorted, since the map is ordered by key.
std::vector<std::string> ShaderRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [name, s] : shaders_) out.push_back(name);
  return out;
}

}  // namespace engine
