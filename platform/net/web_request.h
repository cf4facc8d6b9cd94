// WebRequest: the result of one asynchronous fetch, whoever does the fetching (the
// HTTP client, the raw-assets file requests): the address, then, once done, the
// downloaded bytes and text or an error text. Progress() rises while bytes arrive.
// Stepped tasks await it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/routine.h"

namespace engine {

class WebRequest : public AsyncOperation {
 public:
  explicit WebRequest(std::string url) : url_(std::move(url)) {}

  const std::string& Url() const { return url_; }
  // Empty while pending and after a success.
  const std::string& Error() const { return error_; }
  bool Succeeded() const { return IsDone() && error_.empty(); }
  std::span<const uint8_t> Bytes() const { return bytes_; }
  // The bytes read as UTF-8 text.
  std::string_view Text() const {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }

  // The HTTP status of the answer (the last one after redirects); 0 when no HTTP
  // answer came (a file request, a connection failure, a cancel).
  int Status() const { return status_; }
  void SetStatus(int status) { status_ = status; }

  // Ends a pending request at once with the error "cancelled"; its fetcher lets go
  // of the transfer in its next poll. A completed request is left as it is.
  void Cancel();
  bool IsCancelled() const { return cancelled_; }

  // Lets go of the downloaded data; a request still pending ends with an error.
  void Dispose();
  bool IsDisposed() const { return disposed_; }

  // For whoever does the fetching; each completes the request once (later calls
  // are ignored). A subclass may turn the bytes down (Receive), which fails it.
  void Succeed(std::vector<uint8_t> bytes);
  void Fail(std::string error);

 protected:
  // Turns the downloaded bytes into what the request is for (a decoded clip ...);
  // answers an error text, or empty when the bytes serve.
  virtual std::string Receive(std::span<const uint8_t> /*bytes*/) { return {}; }
  virtual void Release() {}

 private:
  std::string url_;
  std::string error_;
  std::vector<uint8_t> bytes_;
  int status_ = 0;
  bool disposed_ = false;
  bool cancelled_ = false;
};

}  // namespace engine
