/*
 * Ends a fetch once: the first success, failure, cancel or disposal wins, and later ones find
 * IsDone() true and leave the result alone.
 */
#include "platform/net/web_request.h"

namespace engine {

void WebRequest::Succeed(std::vector<uint8_t> bytes) {
  if (IsDone()) return;
  std::string error = Receive(bytes);
  if (!error.empty()) {
    Fail(std::move(error));
    return;
  }
  bytes_ = std::move(bytes);
  Complete();
}

void WebRequest::Fail(std::string error) {
  if (IsDone()) return;
  // Succeeded() reads an empty error as success, so a failure must carry some text.
  error_ = error.empty() ? "the request failed" : std::move(error);
  Complete();
}

void WebRequest::Cancel() {
  if (IsDone()) return;
  cancelled_ = true;
  Fail("cancelled");
}

void WebRequest::Dispose() {
  if (!IsDone()) Fail("the request was disposed before it completed");
  disposed_ = true;
  bytes_ = {};
  Release();
}

}  // namespace engine
