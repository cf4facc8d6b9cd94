// The scene functions of LibraryBase: find, load, unload and activate scenes
// additively, calling back through the application root once an operation has
// completed.
#include <exception>
#include <string>

#include "framework/application_behaviour.h"
#include "framework/library.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace sniper {

namespace {

engine::SceneManager& Scenes() {
  return engine::Runtime::Current().Scenes();
}

// A std::exception from the callback is logged and goes no further, so LoadSceneWith still answers
// true for a scene that was already open. Anything thrown that does not derive from std::exception
// passes on to the caller of LoadScene.
void CallNow(const engine::Callback& func, const engine::Value& w, const engine::Value& l) {
  try {
    func(w, l);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("LoadScene: the callback failed: ") + e.what());
  }
}

// Both LoadScene forms: `find` looks the scene up among the open ones, `start`
// begins its additive load (null when the build has no such scene).
template <class Find, class Start>
bool LoadSceneWith(Find find, Start start, engine::Callback func, engine::Value wParam,
                   engine::Value lParam) {
  engine::Scene scene = find();
  if (scene.IsLoaded()) {
    // With the scene already open, the result tells whether a callback was called: without one the
    // answer is false, although the scene is loaded.
    if (!func) return false;
    if (wParam.IsEmpty()) wParam = engine::Value::Box(scene);
    // Runs before LoadScene returns, so the caller must have its own state ready by then; after a
    // fresh load the callback goes through WaitThenCall instead.
    CallNow(func, wParam, lParam);
    return true;
  }
  std::shared_ptr<engine::SceneOperation> op = start();
  if (!op) return false;
  if (func) {
    // The handle of the scene now loading: it turns loaded in place.
    if (wParam.IsEmpty()) wParam = engine::Value::Box(find());
    // The load has already begun here, so a missing application root costs the callback but not
    // the load. The answer is still true, which means started, not finished.
    if (ApplicationBehaviourBase::IsStartup()) {
      ApplicationBehaviourBase::This->WaitThenCall(op, std::move(func), std::move(wParam),
                                                   std::move(lParam));
    } else {
      engine::Log::Error(
          "LoadScene: no application root to call back through; the callback is dropped");
    }
  }
  return true;
}

}  // namespace

engine::Scene LibraryBase::GetScene(int buildIndex) {
  return Scenes().GetSceneByBuildIndex(buildIndex);
}

engine::Scene LibraryBase::GetScene(SceneLevel level) {
  // The enumerators are build indices, so the cast is the whole lookup: Tutorial becomes 3.
  return GetScene(static_cast<int>(level));
}

engine::Scene LibraryBase::GetScene(std::string_view sceneName) {
  // The untitled scene of entities made in code has an empty name too.
  if (sceneName.empty()) return {};
  return Scenes().GetSceneByName(sceneName);
}

bool LibraryBase::IsScene(SceneLevel level) {
  return GetScene(level).IsLoaded();
}

bool LibraryBase::IsScene(std::string_view sceneName) {
  return !sceneName.empty() && GetScene(sceneName).IsLoaded();
}

bool LibraryBase::LoadScene(SceneLevel level, engine::Callback func, engine::Value wParam,
                            engine::Value lParam) {
  return LoadScene(static_cast<int>(level), std::move(func), std::move(wParam), std::move(lParam));
}

bool LibraryBase::LoadScene(int buildIndex, engine::Callback func, engine::Value wParam,
                            engine::Value lParam) {
  return LoadSceneWith(
      [buildIndex] { return GetScene(buildIndex); },
      [buildIndex] { return Scenes().LoadSceneAsync(buildIndex, engine::LoadSceneMode::Additive); },
      std::move(func), std::move(wParam), std::move(lParam));
}

bool LibraryBase::LoadScene(std::string_view sceneName, engine::Callback func, engine::Value wParam,
                            engine::Value lParam) {
  if (sceneName.empty()) return false;
  // Both lambdas hold this local by reference, which works because LoadSceneWith calls them before
  // it returns and keeps neither.
  std::string name(sceneName);
  return LoadSceneWith(
      [&name] { return GetScene(name); },
      [&name] { return Scenes().LoadSceneAsync(name, engine::LoadSceneMode::Additive); },
      std::move(func), std::move(wParam), std::move(lParam));
}

void LibraryBase::UnloadScene(SceneLevel level, engine::Callback func, engine::Value wParam,
                              engine::Value lParam) {
  engine::Scene scene = GetScene(level);
  if (scene.IsLoaded()) UnloadScene(scene, std::move(func), std::move(wParam), std::move(lParam));
}

void LibraryBase::UnloadScene(const engine::Scene& scene, engine::Callback func,
                              engine::Value wParam, engine::Value lParam) {
  // A scene that is not loaded ends the call without running func, whereas LoadScene calls back at
  // once when its scene is already open.
  if (!scene.IsLoaded()) return;
  std::shared_ptr<engine::SceneOperation> op = Scenes().UnloadSceneAsync(scene);
  // The unload has been requested by now; with no application root, func is dropped without a log
  // line. An empty wParam is passed on as it is, not filled with the scene as in LoadSceneWith.
  if (op && ApplicationBehaviourBase::IsStartup())
    ApplicationBehaviourBase::This->WaitThenCall(op, std::move(func), std::move(wParam),
                                                 std::move(lParam));
}

void LibraryBase::ActiveScene(const engine::Scene& scene) {
  if (scene.IsLoaded()) Scenes().SetActiveScene(scene);
}

// Fits the arguments LoadScene gives its callback: with wParam left empty there, it receives the
// boxed scene and activates it. The first match decides, even if that scene turns out not to be
// loaded; lParam counts only when wParam holds no scene, no level and no non-empty name.
void LibraryBase::funcActiveScene(const engine::Value& wParam, const engine::Value& lParam) {
  if (const engine::Scene* scene = wParam.As<engine::Scene>()) return ActiveScene(*scene);
  if (const SceneLevel* level = wParam.As<SceneLevel>()) return ActiveScene(GetScene(*level));
  if (const std::string* name = wParam.As<std::string>(); name != nullptr && !name->empty())
    return ActiveScene(GetScene(*name));
  if (const std::string* name = lParam.As<std::string>(); name != nullptr && !name->empty())
    ActiveScene(GetScene(*name));
}

}  // namespace sniper
