// HttpClient: the world's HTTP(S) client, on libcurl's multi interface, polled once a
// frame in the web phase; nothing blocks the frame. A request completes in the web
// phase of a frame after the one that sent it, and the tasks awaiting it resume then.
//
// Only "http" and "https" addresses go to the network; "file" addresses are handed
// to the raw-assets file requests (the app's own packaged files). Any other scheme,
// an address that does not parse, a status of 400 or more, a timeout, a body over
// the size bound or too many redirects fail the request with an error text (for a
// status: "HTTP 404 Not Found" style). No shell is involved and no path is taken
// from the address but the raw-assets file's.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/runtime.h"
#include "platform/net/body_budget.h"
#include "platform/net/web_request.h"

namespace engine {

struct HttpOptions {
  // A server that does not accept the connection in time, or a transfer that does
  // not end in time, becomes an error.
  double connectTimeoutSeconds = 10;
  double totalTimeoutSeconds = 60;
  int maxRedirects = 5;
  // The bound of a body as it is decoded (after gzip and the like): one that grows past it
  // ends the request at once, as does one whose announced length passes it.
  size_t maxBodyBytes = size_t{64} << 20;
  // Bytes of bodies (decoded) taken in one frame, over all requests; the rest wait for the
  // next frame (BodyBudget). 1 MiB a frame is 60 MiB a second at 60 frames a second.
  size_t maxBytesPerFrame = size_t{1} << 20;
  // At most this many transfers run at once; later ones wait their turn.
  int maxParallel = 8;
};

class HttpClient : public Subsystem {
 public:
  explicit HttpClient(Runtime& runtime);
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  SubsystemOrder Order() const override { return SubsystemOrder::Web; }

  std::shared_ptr<WebRequest> Get(std::string url);
  // Whether a request for `url` would be sent at all (an http or https address with a
  // host, or a file address); false with the reason otherwise. A refused address never
  // succeeds, so it is not worth retrying.
  static bool Fetches(const std::string& url, std::string& why);
  // Sends a request made elsewhere (a subclass of WebRequest); its Url() is fetched.
  void Send(std::shared_ptr<WebRequest> request);

  void SetOptions(const HttpOptions& options);
  const HttpOptions& Options() const;
  // Requests sent and not yet completed (network and file ones).
  size_t PendingCount() const;
  // What this frame's web phase took of bodies, and the most it took in any frame.
  const BodyBudget& Budget() const;

  void PollAsync(Runtime&) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
