/*
 * Opens and closes scenes in two steps. A load or unload request changes the scene's state and the
 * open list at once, then waits in queue_. CompleteOperations does the rest in a later frame:
 * FinishLoad reads the file and brings its entities to life, and FinishUnload destroys the
 * entities of a scene that has already left the list. The persistent scene stands outside the open
 * list, so lookups and scene changes pass it by. New entities go to the active scene, which is
 * replaced by the most recently loaded one when it closes.
 */
#include "platform/scene/scene.h"

#include <nlohmann/json.hpp>

#include "platform/core/entity.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/scene/content.h"

namespace engine {

SceneManager::SceneManager(Runtime& runtime) : runtime_(runtime) {
  persistent_ = std::make_shared<SceneData>();
  persistent_->name = "DontDestroyOnLoad";
  persistent_->state = SceneState::Loaded;
  persistent_->persistent = true;
  // Until a scene is loaded, entities made in code live in an untitled scene.
  active_ = std::make_shared<SceneData>();
  active_->state = SceneState::Loaded;
  active_->loadSerial = ++loadSerial_;
  open_.push_back(active_);
}

SceneManager::~SceneManager() = default;

namespace {

// A scene name names a file directly in the scenes folder: no folders, no way out.
bool SafeSceneName(std::string_view name) {
  // The length 3 keeps the NUL in the set of refused characters; a view made from the bare literal
  // would end before it. "a/b" and ".." are refused, "a..b" passes.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

bool SceneManager::ReadBuildList(const std::filesystem::path& file) {
  const std::string where = "build list: " + file.string();
  try {
    nlohmann::json j;
    std::string error;
    if (!ReadJsonFile(file, j, error)) {
      Log::Error("build list: " + error);
      return false;
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
      Log::Error(where + " must be {\"scenes\": [\"Startup\", ...]}");
      return false;
    }
    std::vector<std::string> names;
    for (auto& s : j["scenes"]) {
      if (!s.is_string()) {
        Log::Error(where + ": every scene must be a name");
        return false;
      }
      if (!SafeSceneName(s.get_ref<const std::string&>())) {
        Log::Error(where + ": the scene name " + ShortJson(s) +
                   " is not a file of the scenes folder; it is left out");
        // Skipping a name moves the later ones up: ["A", "../B", "C"] gives "C" build index 1, not
        // 2.
        continue;
      }
      names.push_back(s.get<std::string>());
    }
    // The list is replaced only after the whole file has been read, so no earlier return leaves it
    // half filled.
    buildList_ = std::move(names);
    return true;
  } catch (const std::exception& e) {
    Log::Error(where + ": " + ShortText(e.what()));
  }
  return false;
}

int SceneManager::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

Scene SceneManager::GetSceneAt(int index) const {
  if (index < 0 || index >= SceneCount()) return Scene();
  return Scene(open_[index]);
}

// One build scene can be open more than once, since each load request makes its own SceneData; the
// one opened first is returned.
Scene SceneManager::GetSceneByBuildIndex(int buildIndex) const {
  for (auto& s : open_)
    if (s->buildIndex == buildIndex) return Scene(s);
  return Scene();
}

Scene SceneManager::GetSceneByName(std::string_view name) const {
  for (auto& s : open_)
    if (s->name == name) return Scene(s);
  return Scene();
}

bool SceneManager::SetActiveScene(const Scene& scene) {
  if (!scene.IsLoaded() || scene.Data()->persistent) return false;
  active_ = scene.Data();
  return true;
}

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
  if (buildIndex < 0 || buildIndex >= BuildCount()) {
    Log::Error("scenes: no scene with build index " + std::to_string(buildIndex) +
               " (the build has " + std::to_string(BuildCount()) + ")");
    return nullptr;
  }
  return StartLoad(buildIndex, mode);
}

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Error("scenes: no scene named \"" + std::string(name) + "\" in the build");
    return nullptr;
  }
  return StartLoad(index, mode);
}

// Callers must pass an index inside the build list. The name is checked again here because
// SetBuildList takes names unchecked.
std::shared_ptr<SceneOperation> SceneManager::StartLoad(int buildIndex, LoadSceneMode mode) {
  if (!SafeSceneName(buildList_[buildIndex])) {
    Log::Error("scenes: the scene name " + ShortJson(buildList_[buildIndex]) +
               " is not a file of the scenes folder");
    return nullptr;
  }
  auto data = std::make_shared<SceneData>();
  data->name = buildList_[buildIndex];
  data->buildIndex = buildIndex;
  data->file = (runtime_.ContentDir() / "scenes" / (data->name + ".scene.json")).string();
  data->state = SceneState::Loading;
  open_.push_back(data);
  auto op = std::make_shared<SceneOperation>();
  op->kind = SceneOperation::Kind::Load;
  op->mode = mode;
  op->scene = Scene(data);
  // CompleteOperations compares this with a strict "less than", so a load requested in frame 10
  // completes in frame 11 at the earliest.
  op->requestFrame = runtime_.GetTime().frameCount;
  queue_.push_back(op);
  return op;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(const Scene& scene) {
  if (!scene.IsLoaded() || scene.Data()->persistent) return nullptr;
  auto data = scene.Data();
  data->state = SceneState::Unloading;
  RemoveFromOpen(data);
  // The scene is already marked Unloading and off the open list, so it cannot be picked again.
  // With no other loaded scene, active_ becomes null until SceneForNewEntities fills it.
  if (active_ == data) PickFallbackActive();
  auto op = std::make_shared<SceneOperation>();
  op->kind = SceneOperation::Kind::Unload;
  op->scene = scene;
  op->requestFrame = runtime_.GetTime().frameCount;
  queue_.push_back(op);
  return op;
}

Scene SceneManager::CreateScene(std::string name) {
  auto data = std::make_shared<SceneData>();
  data->name = std::move(name);
  data->state = SceneState::Loaded;
  // The new scene does not become active, but its serial is now the highest, which makes it the
  // first choice of PickFallbackActive.
  data->loadSerial = ++loadSerial_;
  open_.push_back(data);
  return Scene(data);
}

void SceneManager::DontDestroyOnLoad(Entity* entity) {
  if (!Alive(entity)) return;
  if (entity->parent_ != nullptr) {
    Log::Warning("scenes: only a top-level entity can survive scene changes; '" +
                 entity->GetPath() + "' has a parent");
    return;
  }
  if (entity->scene_ == persistent_.get()) return;
  // Detached while the entity still names its old scene; `self` holds it until the persistent
  // roots take it over.
  auto self = entity->DetachSelf();
  entity->SetSceneRecursive(persistent_.get());
  persistent_->roots.push_back(std::move(self));
}

void SceneManager::CompleteOperations() {
  const uint64_t frame = runtime_.GetTime().frameCount;
  // The queue is in request order, so the first request too young to run ends the loop. Requests
  // made while others finish carry the current frame number and wait too, which keeps the loop
  // from running on.
  while (!queue_.empty() && queue_.front()->requestFrame < frame) {
    auto op = queue_.front();
    // Popped before it is finished, so that code run by the operation can add to the queue; the
    // local pointer keeps the operation alive.
    queue_.pop_front();
    if (op->kind == SceneOperation::Kind::Load)
      FinishLoad(*op);
    else
      FinishUnload(*op);
    // A failed load completes as well, so tasks waiting for it resume and can look at `failed`.
    op->Complete();
    runtime_.ResumeTasksAwaiting(op.get());
  }
}

void SceneManager::FinishLoad(SceneOperation& op) {
  auto data = op.scene.Data();
  std::vector<std::shared_ptr<Entity>> roots;
  // The new file is read before any other scene is closed, so a Single load that fails leaves the
  // open scenes as they were.
  if (!LoadContentFile(runtime_, data->file, data.get(), roots)) {
    data->state = SceneState::Failed;
    RemoveFromOpen(data);
    op.failed = true;
    Log::Error("scenes: scene \"" + data->name + "\" was not loaded");
    return;
  }
  if (op.mode == LoadSceneMode::Single) {
    // A copy, because RemoveFromOpen changes open_ during the loop.
    auto others = open_;
    for (auto& s : others) {
      // Scenes still loading are passed over; their own queued operations will finish them.
      if (s == data || s->state != SceneState::Loaded) continue;
      s->state = SceneState::Unloaded;
      RemoveFromOpen(s);
      DestroySceneContents(*s);
    }
  }
  data->roots = std::move(roots);
  data->state = SceneState::Loaded;
  data->loadSerial = ++loadSerial_;
  if (op.mode == LoadSceneMode::Single || !active_ || active_->state != SceneState::Loaded)
    active_ = data;
  // Going live or being activated can change the scene's root list, so both loops walk a copy.
  // Every root is made live before the first is activated.
  auto roots2 = data->roots;
  for (auto& r : roots2) r->SetLiveRecursive(true);
  for (auto& r : roots2)
    if (r->IsAlive() && r->activeSelf_ && !r->activeInHierarchy_ && r->scene_ == data.get())
      runtime_.ActivateTree(*r);
}

void SceneManager::FinishUnload(SceneOperation& op) {
  auto data = op.scene.Data();
  data->state = SceneState::Unloaded;
  DestroySceneContents(*data);
}

// Walks a copy that also keeps the roots alive; a root may already be gone because destroying an
// earlier one took it along.
void SceneManager::DestroySceneContents(SceneData& scene) {
  auto roots = scene.roots;
  for (auto& r : roots)
    if (r->IsAlive()) runtime_.DestroyNow(*r);
  scene.roots.clear();
}

void SceneManager::RemoveFromOpen(const std::shared_ptr<SceneData>& scene) {
  std::erase(open_, scene);
}

// Picks the loaded scene with the highest serial: of loaded scenes with serials 1 and 3, the
// second. Scenes still loading are not candidates, and with no loaded scene active_ becomes null.
void SceneManager::PickFallbackActive() {
  std::shared_ptr<SceneData> best;
  for (auto& s : open_)
    if (s->state == SceneState::Loaded && (!best || s->loadSerial > best->loadSerial)) best = s;
  active_ = best;
}

SceneData* SceneManager::SceneForNewEntities() {
  if (!active_ || active_->state != SceneState::Loaded) PickFallbackActive();
  // Makes an untitled scene when nothing is loaded, so the caller gets a scene in every case.
  if (!active_) active_ = CreateScene("").Data();
  return active_.get();
}

void SceneManager::Shutdown() {
  // Scenes whose unload is still queued are no longer open but still hold entities.
  for (auto& op : queue_)
    if (op->kind == SceneOperation::Kind::Unload) DestroySceneContents(*op->scene.Data());
  // Queued loads have no entities yet, and their scenes are still in open_, so the loop below
  // closes them.
  queue_.clear();
  auto open = open_;
  for (auto& s : open) {
    s->state = SceneState::Unloaded;
    DestroySceneContents(*s);
  }
  open_.clear();
  DestroySceneContents(*persistent_);
  active_.reset();
}

}  // namespace engine
