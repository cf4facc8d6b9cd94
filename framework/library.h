// LibraryBase (also reachable as Library): the static toolbox of the game
// code — entity creation and activation, layers, coordinate conversions, capped
// frame times, random numbers, limits, number and path text, and the scene
// functions that load, unload, find and activate scenes with a completion
// callback. Every function treats an empty argument as nothing to do.
#pragma once

#include <string>
#include <string_view>

#include "framework/scene_level.h"
#include "platform/core/callback.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"
#include "platform/core/value.h"
#include "platform/scene/scene.h"

namespace engine {
class Camera;
}

namespace sniper {

class CameraBehaviour;
class CanvasBehaviour;

class LibraryBase {
 public:
  // --- Entities -----------------------------------------------------------
  // With a parent the copy keeps the template's local placement relative to it;
  // without, it goes to the top level of the active scene with the template's placement.
  static engine::Transform* Create(engine::Transform* parent, const engine::Entity* templ);
  static engine::Transform* Create(const engine::Entity* templ);
  // The entity template at a resource path; an empty path or a missing template gives none.
  static engine::Transform* Create(engine::Transform* parent, std::string_view path);
  static engine::Transform* Create(std::string_view path);
  static void Destroy(engine::Object* object);
  // Detaches every child at once (destruction itself waits for the end of the frame).
  static void ChildsDestroy(engine::Transform* transform);
  // Cancels a pending EnableBehaviour, then switches the entity's own flag on.
  static void Active(engine::Entity* entity);
  static void Inactive(engine::Entity* entity);
  static void SetLayer(engine::Transform* transform, int nLayer, bool inflow = true);
  // The layer-mask bit of a layer number.
  static int Shift(int index);

  // --- Coordinate conversions (any missing input answers the zero vector) ---
  // Those through a CameraBehaviour or CanvasBehaviour, and the one through the
  // interface canvas, are defined by the spine (spine/library_coordinates.cc),
  // the layer that knows the camera rig's types; code below it cannot call them.
  static engine::Vec2 WorldToScreenPoint(const engine::Camera* camera, engine::Vec3 point);
  static engine::Vec2 WorldToScreenPoint(CameraBehaviour* camera, engine::Vec3 point);
  // z is the distance in front of the camera.
  static engine::Vec3 ScreenToWorldPoint(const engine::Camera* camera, engine::Vec3 point);
  static engine::Vec3 ScreenToWorldPoint(CameraBehaviour* camera, engine::Vec3 point);
  static engine::Vec3 CanvasToScreenPoint(CanvasBehaviour* canvas, engine::Vec3 point);
  static engine::Vec3 CanvasToWorldPoint(CanvasBehaviour* canvas, CameraBehaviour* camera,
                                         engine::Vec3 point);
  // The point on the plane of the canvas's rectangle under a screen point, seen
  // from the canvas's camera; zero when the ray misses the plane.
  static engine::Vec3 ScreenToCanvasPoint(CanvasBehaviour* canvas, engine::Vec2 point);
  static engine::Vec3 ScreenToCanvasPoint(engine::Vec2 point);
  static engine::Vec3 WorldToCanvasPoint(CameraBehaviour* camera, CanvasBehaviour* canvas,
                                         engine::Vec3 point);

  // --- Frame times, capped at one 30-per-second frame (60 with `harp`) ------
  static float GetDeltaTime(float value, bool harp = false);
  static float GetDeltaTime(bool harp = false);
  static float GetUnscaleDeltaTime(bool harp = false);
  static float GetFixedDeltaTime(bool harp = false);
  static float GetUnscaleFixedDeltaTime(bool harp = false);
  // The frame's length in target frames, computed once per game-time value.
  static float DeltaTime(bool UnscaleTime = false);

  // --- Random numbers (the shared generator; ranges include both ends) ------
  static int Random(int min, int max);
  static float Random(float min, float max);
  static int RandomInt(engine::Vec2 range);
  static float Random(engine::Vec2 range);
  // True with a chance of `value` percent.
  static bool Random(int value);
  static float BothRandom(float min, float max);

  // --- Numbers and text ---------------------------------------------------
  static float Limit(float fMin, float fMax, float value);
  // 0 when value2 is 0.
  static float Divide(float value1, float value2);
  static bool Is(std::string_view value);
  static bool IsNumber(std::string_view value);
  static bool IsSingle(std::string_view value);
  static std::string LetterWord(int value, int length);
  static std::string LetterWord(float value, int length);
  static std::string LetterWord(std::string_view value, int length);
  static std::string NumberFormat(int value);
  // Empty gives empty; otherwise the value's text with its integer digits grouped.
  static std::string NumberFormat(const engine::Value& value);
  static int BoolenToInt(bool value) { return value ? 1 : 0; }
  static bool IntToBoolean(int value) { return value != 0; }

  // --- Paths (an empty input answers empty) -------------------------------
  static std::string Ext(std::string_view filepath);
  static std::string GetFileNameExt(std::string_view filepath);
  static std::string GetFileName(std::string_view filepath);
  static std::string GetPath(std::string_view filepath);
  static std::string RemoveExt(std::string_view filepath);
  static bool IsFile(std::string_view filepath);

  // --- Scenes -------------------------------------------------------------
  // The first open scene (loaded or loading) with that build index or name;
  // otherwise the invalid scene.
  static engine::Scene GetScene(int buildIndex);
  static engine::Scene GetScene(SceneLevel level);
  static engine::Scene GetScene(std::string_view sceneName);
  static bool IsScene(SceneLevel level);
  static bool IsScene(std::string_view sceneName);
  // An open scene calls `func` at once (answering false without one); otherwise
  // the scene loads additively and `func` runs once it has loaded. `wParam`
  // defaults to the scene. False when the scene does not exist in the build.
  static bool LoadScene(SceneLevel level, engine::Callback func = {}, engine::Value wParam = {},
                        engine::Value lParam = {});
  static bool LoadScene(int buildIndex, engine::Callback func = {}, engine::Value wParam = {},
                        engine::Value lParam = {});
  static bool LoadScene(std::string_view sceneName, engine::Callback func = {},
                        engine::Value wParam = {}, engine::Value lParam = {});
  // A scene that is not loaded is left alone and never calls back.
  static void UnloadScene(SceneLevel level, engine::Callback func = {}, engine::Value wParam = {},
                          engine::Value lParam = {});
  static void UnloadScene(const engine::Scene& scene, engine::Callback func = {},
                          engine::Value wParam = {}, engine::Value lParam = {});
  static void ActiveScene(const engine::Scene& scene);
  // `wParam`: a scene, a SceneLevel or a scene name; otherwise `lParam` as a name.
  static void funcActiveScene(const engine::Value& wParam, const engine::Value& lParam);
};

class Library : public LibraryBase {};

}  // namespace sniper
