// HouseAdNative: the cross-promotion panel. It shows the promoted app that the
// house-ad rotation makes current: its video, its name and a button that opens its
// store page. It hides itself while there is nothing to promote, and (re)shows each
// time it is enabled and each time the list arrives from the server.
//
// A video that reports an error, or is not prepared within `videoPrepareTimeout`
// real seconds, is given up: the panel shows the name and button without it, and
// the cached file is deleted so that a later show fetches it again.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {
class Button;
class Entity;
class RawImage;
class Text;
class Transform;
class VideoPlayer;
}  // namespace engine

namespace kit {

class HouseAdNative : public engine::Component {
 public:
  engine::Ref<engine::Entity> ad;
  engine::Ref<engine::Entity> noAd;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Text> gameName;
  engine::Ref<engine::VideoPlayer> video;
  engine::Ref<engine::RawImage> image;
  engine::Ref<engine::Entity> loadingImage;
  engine::Ref<engine::Entity> commingSoonText;
  engine::Vec2 initVideoPos{0, 0};
  float initVideoScale = 1;
  std::string storeLink;
  bool haveToLoad = true;
  int contentsIndex = 0;
  engine::TaskHandle playVideoRoutine;
  float videoPrepareTimeout = 30;

  void Init();
  void ShowAd();
  void OnClickButton();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  engine::Routine PlayVideoRoutine();
  // Puts a detached video back into the panel at its first place and size.
  void ReattachVideo();
  void GiveUpVideo(const std::string& why);

  engine::Ref<engine::Transform> videoParent_;
  bool videoDetached_ = false;
  bool initializing_ = false;
  int endActionListener_ = 0;
  int clickListener_ = 0;
};

}  // namespace kit
