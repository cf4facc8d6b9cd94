// The parts of a world that live in the areas above the core: its scenes and
// resources (platform/scene) and its default stored settings (platform/storage).
// The Runtime owns them and drives them at fixed moments of its life and of the
// frame through this interface, knowing none of their types.
#pragma once

#include <memory>

#include "platform/core/scene_handle.h"

namespace engine {

class Resources;
class Runtime;
class SceneManager;
class SettingsStore;
struct RuntimeOptions;

class WorldParts {
 public:
  virtual ~WorldParts() = default;

  virtual SceneManager& Scenes() = 0;
  virtual Resources& GetResources() = 0;
  // The store a world uses when its options give none.
  virtual std::unique_ptr<SettingsStore> DefaultSettings() = 0;

  // The scene that new top-level entities join.
  virtual SceneData* SceneForNewEntities() = 0;
  // The handle of an open scene or of the persistent one; empty for any other.
  virtual Scene FindScene(const SceneData* data) = 0;
  // The frame's scene phase: finished loads and unloads, in request order.
  virtual void CompleteSceneOperations() = 0;
  // At the world's end, before its pending destruction runs: every scene's entities go.
  virtual void DestroyScenes() = 0;
  // After the tasks have gone: the loaded assets go.
  virtual void ReleaseResources() = 0;
};

using WorldPartsMaker = std::unique_ptr<WorldParts> (*)(Runtime&, const RuntimeOptions&);

// The engine's own parts; defined in platform/scene/world_parts.cc, and named
// only by the default of RuntimeOptions, so the core itself never calls it.
std::unique_ptr<WorldParts> MakeEngineWorldParts(Runtime& runtime, const RuntimeOptions& options);

}  // namespace engine
