/*
 * Makes the render module known to the engine in two steps. One function ties component types to
 * the names they are registered under. The other prepares a world: it creates the services that
 * rendering relies on, then hands the world's resources the file loaders and the built-in meshes.
 * A marker service kept in the runtime records that this was done, so the second step takes effect
 * once per world.
 */
#include "platform/render/register.h"

#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/render/animation_system.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/night_vision.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_atlas.h"
#include "platform/render/texture.h"
#include "platform/scene/resources.h"

namespace engine {
namespace {

// Marks a world whose loaders are in place.
struct RenderResourcesMark {
  explicit RenderResourcesMark(Runtime&) {}
};

}  // namespace

void RegisterRenderComponents(TypeRegistry& types) {
  types.Register<Camera>("Camera");
  types.Register<MeshFilter>("MeshFilter");
  types.Register<MeshRenderer>("MeshRenderer");
  types.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  types.Register<ParticleSystem>("ParticleSystem");
  types.Register<ParticleSystemRenderer>("ParticleSystemRenderer");
  types.Register<Animator>("Animator");
  types.Register<NightVisionEffect>("NightVisionEffect");
  types.Register<Light>("Light");
}

void RegisterRenderResources(Runtime& runtime) {
  // The mark goes in before the rest, so a later call stops here and adds no loader twice.
  if (runtime.FindService<RenderResourcesMark>()) return;
  runtime.Service<RenderResourcesMark>();
  // The registry's constructor adds the built-in shaders, so they can be found by name from here
  // on.
  runtime.Service<ShaderRegistry>();
  // Made now rather than by the first animator, so it never joins the frame mid-pass.
  runtime.Service<AnimationSystem>();
  Resources& r = runtime.GetResources();
  // The sprite loader below takes the same extensions and itself loads the path as a Texture2D.
  // With textures tried first, that inner load meets the texture loader before it can come back to
  // the sprite one.
  r.RegisterLoader("texture", {".png", ".jpg", ".jpeg"}, &LoadTextureFile);
  r.RegisterLoader("sprite", {".png", ".jpg", ".jpeg"}, &LoadSpriteFile);
  r.RegisterLoader("sprite atlas", {".atlas.json"}, &LoadSpriteAtlasFile);
  r.RegisterLoader("material", {".material.json"}, &LoadMaterialFile);
  r.RegisterLoader("mesh", {".mesh.json"}, &LoadMeshFile);
  // Content names the built-in meshes as resources, e.g. {"resource": "Meshes/Cube"}.
  for (const char* name : {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"})
    r.RegisterBuiltin(std::string("Meshes/") + name, Mesh::Builtin(name));
}

}  // namespace engine
