// Registration of the render module: its component types and its resource kinds.
#pragma once

namespace engine {

class Runtime;
class TypeRegistry;

// Camera, MeshFilter, MeshRenderer, SkinnedMeshRenderer, ParticleSystem,
// ParticleSystemRenderer, Animator, NightVisionEffect.
void RegisterRenderComponents(TypeRegistry& types);

// Resource loaders, tried in this order: textures (".png", ".jpg", ".jpeg"), sprites (the
// same image files), sprite atlases (".atlas.json"), materials (".material.json") and
// meshes (".mesh.json"); also makes the world's shader registry and animation step.
// A second call does nothing.
void RegisterRenderResources(Runtime& runtime);

}  // namespace engine
