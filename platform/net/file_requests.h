// FileRequests: the world's requests for files under the raw-assets folder
// (RawAssets), answered through WebRequest like a download. A request completes in
// the web phase of a later frame than the one that sent it, and the tasks awaiting
// it resume right then. An address outside the folder is refused: the request fails
// with one log line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_type.h"
#include "platform/core/runtime.h"
#include "platform/net/audio_clip_request.h"
#include "platform/net/web_request.h"

namespace engine {

class FileRequests : public Subsystem {
 public:
  SubsystemOrder Order() const override { return SubsystemOrder::Web; }
  explicit FileRequests(Runtime& runtime) : runtime_(runtime) {}

  // `url`: a path relative to the raw-assets folder, or an absolute path or
  // "file://" URL inside it (RawAssets::Path() + "/" + the relative path).
  std::shared_ptr<WebRequest> Get(std::string url);
  std::shared_ptr<AudioClipRequest> GetAudioClip(std::string url, AudioType type);
  // Sends a request made elsewhere; its Url() names the file.
  void Send(std::shared_ptr<WebRequest> request);

  size_t PendingCount() const { return pending_.size(); }

  void PollAsync(Runtime&) override;

 private:
  struct Pending {
    std::shared_ptr<WebRequest> request;
    uint64_t sentFrame = 0;
  };
  void Answer(WebRequest& request);

  Runtime& runtime_;
  std::vector<Pending> pending_;
  std::vector<Pending> due_;
};

}  // namespace engine
