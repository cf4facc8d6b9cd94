// A scene as the object model sees it: the roots an entity's tree hangs from,
// and the value handle to it. Loading, the build list and the open-scene list
// are the scene area's (platform/scene/scene.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Entity;

enum class SceneState { Loading, Loaded, Unloading, Unloaded, Failed };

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
  std::vector<Entity*> GetRootEntities() const {
    std::vector<Entity*> out;
    if (!IsLoaded()) return out;
    for (auto& r : data_->roots) out.push_back(r.get());
    return out;
  }

  bool operator==(const Scene& o) const { return data_ == o.data_; }
  explicit operator bool() const { return static_cast<bool>(data_); }
  const std::shared_ptr<SceneData>& Data() const { return data_; }

 private:
  std::shared_ptr<SceneData> data_;
};

}  // namespace engine
