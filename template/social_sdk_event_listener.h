// SocialSdkEventListener: starts the social-network SDK before its first frame
// and logs what it reports. The access token itself never reaches the log.
#pragma once

#include "platform/core/component.h"

namespace tmpl {

class SocialSdkEventListener : public engine::Component {
 public:
  void OnStart() override;

  void OnInitComplete();
  void OnHideApp(bool isGameShown);
};

}  // namespace tmpl
