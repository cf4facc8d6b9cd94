/*
 * Keeps progress as integers in the runtime's settings, one key per property. The static accessors
 * go through Read and Write and need no component instance; the component part only tracks the
 * first instance created.
 */
#include "template/prefs_manager.h"

#include <string_view>

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/storage/settings_store.h"

namespace tmpl {

namespace {

int Read(std::string_view key, int def) {
  engine::Runtime* runtime = engine::Runtime::CurrentOrNull();
  // Without a current runtime a read gives the default, and Write drops its value.
  return runtime != nullptr ? runtime->Settings().GetInt(key, def) : def;
}

void Write(std::string_view key, int value) {
  if (engine::Runtime* runtime = engine::Runtime::CurrentOrNull())
    runtime->Settings().SetInt(key, value);
}

}  // namespace

int PrefsManager::SkinIndex() {
  // The key differs from the method's name; changing it would orphan values already stored.
  return Read("SkinNum", 0);
}
void PrefsManager::SkinIndex(int value) {
  Write("SkinNum", value);
}
int PrefsManager::ItemIndex() {
  return Read("ItemIndex", 0);
}
void PrefsManager::ItemIndex(int value) {
  Write("ItemIndex", value);
}
int PrefsManager::TrailIndex() {
  return Read("TrailIndex", 0);
}
void PrefsManager::TrailIndex(int value) {
  Write("TrailIndex", value);
}
int PrefsManager::ProgressSkinIndex() {
  return Read("ProgressSkinIndex", 1);
}
void PrefsManager::ProgressSkinIndex(int value) {
  Write("ProgressSkinIndex", value);
}
int PrefsManager::ProgressSkinValue() {
  return Read("ProgressSkinValue", 0);
}
void PrefsManager::ProgressSkinValue(int value) {
  Write("ProgressSkinValue", value);
}
int PrefsManager::LevelNum() {
  // An empty store means level 1, which World::StageIndexFor maps to template 0.
  return Read("LevelNum", 1);
}
void PrefsManager::LevelNum(int value) {
  Write("LevelNum", value);
}
int PrefsManager::Gold() {
  return Read("Gold", 0);
}
void PrefsManager::Gold(int value) {
  Write("Gold", value);
}

void PrefsManager::OnCreate() {
  // A duplicate switches its own entity off and leaves the first instance in place.
  if (instance_) {
    GetEntity().SetActive(false);
    return;
  }
  instance_.Reset(this);
}

void PrefsManager::OnDestroy() {
  // A duplicate's destruction must not clear the reference to the first.
  if (instance_.Get() == this) instance_.Reset();
}

}  // namespace tmpl
