// Scenes: handles to open (or once open) scenes, the build list, and the
// manager that loads and unloads them through one request-ordered queue.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/routine.h"

namespace engine {

class Entity;
class Runtime;

enum class SceneState { Loading, Loaded, Unloading, Unloaded, Failed };
enum class LoadSceneMode { Single, Additive };

struct SceneData {
  std::string name;
  std::string file;  // content file it was built from; empty for scenes made in code
  int buildIndex = -1;
  SceneState state = SceneState::Loading;
  bool persistent = false;
  uint64_t loadSerial = 0;  // order in which scenes finished loading
  std::vector<std::shared_ptr<Entity>> roots;
};

// A value handle. A handle to a scene that has gone keeps its build index and name.
class Scene {
 public:
  Scene() = default;
  explicit Scene(std::shared_ptr<SceneData> data) : data_(std::move(data)) {}

  // Open: loading or loaded.
  bool IsValid() const {
    return data_ && (data_->state == SceneState::Loading || data_->state == SceneState::Loaded);
  }
  bool IsLoaded() const { return data_ && data_->state == SceneState::Loaded; }
  int GetBuildIndex() const { return data_ ? data_->buildIndex : -1; }
  std::string GetName() const { return data_ ? data_->name : std::string(); }
  size_t GetRootCount() const { return IsLoaded() ? data_->roots.size() : 0; }
  std::vector<Entity*> GetRootEntities() const;

  bool operator==(const Scene& o) const { return data_ == o.data_; }
  explicit operator bool() const { return static_cast<bool>(data_); }
  const std::shared_ptr<SceneData>& Data() const { return data_; }

 private:
  std::shared_ptr<SceneData> data_;
};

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
