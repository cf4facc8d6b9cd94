// The engine's world parts: the resources, the scenes and, unless the options
// give a store, stored settings in memory.
#include "platform/core/world_parts.h"

#include <filesystem>
#include <memory>

#include "platform/core/runtime.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "platform/storage/settings_store.h"

namespace engine {
namespace {

class EngineWorldParts final : public WorldParts {
 public:
  explicit EngineWorldParts(Runtime& runtime)
      : resources_(std::make_unique<Resources>(runtime)), scenes_(runtime) {}

  SceneManager& Scenes() override { return scenes_; }
  Resources& GetResources() override { return *resources_; }
  std::unique_ptr<SettingsStore> DefaultSettings() override {
    return std::make_unique<MemorySettingsStore>();
  }

  SceneData* SceneForNewEntities() override { return scenes_.SceneForNewEntities(); }

  // Turns a raw scene pointer back into a handle by identity. The persistent scene is tested first
  // because it is not among the open ones. Null, or a scene whose unload has begun, gives an empty
  // handle.
  Scene FindScene(const SceneData* data) override {
    if (scenes_.PersistentScene().Data().get() == data) return scenes_.PersistentScene();
    for (int i = 0; i < scenes_.SceneCount(); ++i) {
      Scene s = scenes_.GetSceneAt(i);
      if (s.Data().get() == data) return s;
    }
    return Scene();
  }

  void CompleteSceneOperations() override { scenes_.CompleteOperations(); }
  void DestroyScenes() override { scenes_.Shutdown(); }
  // GetResources dereferences this pointer, so it must not be called afterwards.
  void ReleaseResources() override { resources_.reset(); }

 private:
  // Declared before scenes_, so if still held at destruction it outlives the scene manager.
  std::unique_ptr<Resources> resources_;
  SceneManager scenes_;
};

}  // namespace

std::unique_ptr<WorldParts> MakeEngineWorldParts(Runtime& runtime, const RuntimeOptions& options) {
  auto parts = std::make_unique<EngineWorldParts>(runtime);
  const std::filesystem::path build = runtime.ContentDir() / "build.json";
  std::error_code ec;
  // The error_code form reports a file system error as "not there" instead of throwing. A missing
  // build.json leaves the build list empty without a log line, and a bad one is logged but does
  // not stop the parts from being made.
  if (options.readBuildList && std::filesystem::exists(build, ec))
    parts->Scenes().ReadBuildList(build);
  return parts;
}

}  // namespace engine
