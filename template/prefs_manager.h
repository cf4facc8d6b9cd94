// PrefsManager: the template game's player progress in the stored settings. Every
// property reads its key with its default on each access, without caching.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace tmpl {

class PrefsManager : public engine::Component {
 public:
  static PrefsManager* Instance() { return instance_.Get(); }

  static int SkinIndex();
  static void SkinIndex(int value);
  static int ItemIndex();
  static void ItemIndex(int value);
  static int TrailIndex();
  static void TrailIndex(int value);
  static int ProgressSkinIndex();
  static void ProgressSkinIndex(int value);
  static int ProgressSkinValue();
  static void ProgressSkinValue(int value);
  static int LevelNum();
  static void LevelNum(int value);
  static int Gold();
  static void Gold(int value);

  static void SetNewProgressSkinIndex() {}

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<PrefsManager> instance_;
};

}  // namespace tmpl
