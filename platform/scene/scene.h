// Scenes: the build list, and the manager of the open scenes that loads and
// unloads them through one request-ordered queue (handles: core/scene_handle.h).
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/scene_handle.h"

namespace engine {

class Entity;
class Runtime;

enum class LoadSceneMode { Single, Additive };

class SceneOperation : public AsyncOperation {
 public:
  enum class Kind { Load, Unload };
  Kind kind = Kind::Load;
  LoadSceneMode mode = LoadSceneMode::Additive;
  Scene scene;
  uint64_t requestFrame = 0;
  bool failed = false;
};

class SceneManager {
 public:
  explicit SceneManager(Runtime& runtime);
  ~SceneManager();

  // The build list: scene names in build order, read from build.json.
  const std::vector<std::string>& BuildList() const { return buildList_; }
  void SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
  // Reads {"scenes": ["Startup", ...]}; on a bad file logs and keeps the old list.
  bool ReadBuildList(const std::filesystem::path& file);
  int BuildCount() const { return static_cast<int>(buildList_.size()); }
  int BuildIndexOf(std::string_view name) const;

  // Open scenes (loading or loaded) in order.
  int SceneCount() const { return static_cast<int>(open_.size()); }
  Scene GetSceneAt(int index) const;
  Scene GetSceneByBuildIndex(int buildIndex) const;
  Scene GetSceneByName(std::string_view name) const;
  Scene GetActiveScene() const { return Scene(active_); }
  // Only a loaded scene can become active.
  bool SetActiveScene(const Scene& scene);
  Scene PersistentScene() const { return Scene(persistent_); }

  // The scene being loaded is open at once (valid, not yet loaded). A bad index
  // or name answers null and logs.
  std::shared_ptr<SceneOperation> LoadSceneAsync(int buildIndex,
                                                 LoadSceneMode mode = LoadSceneMode::Additive);
  std::shared_ptr<SceneOperation> LoadSceneAsync(std::string_view name,
                                                 LoadSceneMode mode = LoadSceneMode::Additive);
  // A scene that is not loaded answers null and nothing happens; otherwise it
  // leaves the open list at once.
  std::shared_ptr<SceneOperation> UnloadSceneAsync(const Scene& scene);
  // A new empty loaded scene made in code.
  Scene CreateScene(std::string name);

  // Moves a top-level entity into the hidden scene that survives scene changes.
  void DontDestroyOnLoad(Entity* entity);

  // Called by the frame loop: completes queued operations in request order.
  void CompleteOperations();
  bool HasPendingOperations() const { return !queue_.empty(); }
  // Calls `visit` with every scene whose unload has begun but not completed: it has left the
  // open list, yet its entities live (and are drawn) until the unload completes.
  template <class Visit>
  void ForEachUnloading(Visit&& visit) const {
    for (const auto& op : queue_)
      if (op->kind == SceneOperation::Kind::Unload && op->scene.Data()) visit(op->scene);
  }
  // Destroys every scene at shutdown.
  void Shutdown();

  // The scene that new top-level entities join.
  SceneData* SceneForNewEntities();

 private:
  std::shared_ptr<SceneOperation> StartLoad(int buildIndex, LoadSceneMode mode);
  void FinishLoad(SceneOperation& op);
  void FinishUnload(SceneOperation& op);
  void DestroySceneContents(SceneData& scene);
  void RemoveFromOpen(const std::shared_ptr<SceneData>& scene);
  void PickFallbackActive();

  Runtime& runtime_;
  std::vector<std::string> buildList_;
  std::vector<std::shared_ptr<SceneData>> open_;
  std::shared_ptr<SceneData> active_;
  std::shared_ptr<SceneData> persistent_;
  std::deque<std::shared_ptr<SceneOperation>> queue_;
  uint64_t loadSerial_ = 0;
};

}  // namespace engine
