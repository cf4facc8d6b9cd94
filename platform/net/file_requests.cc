/*
 * Answers file requests by queueing them and reading the disk later, on the thread that calls
 * PollAsync. Send stamps a request with the current frame and puts it in pending_; PollAsync moves
 * those from earlier frames to due_, and Answer looks up the path, reads the file whole and ends
 * the request as succeeded or failed. Tasks awaiting a request are resumed right after its answer,
 * so they find it settled.
 */
#include "platform/net/file_requests.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/core/log.h"
#include "platform/scene/raw_assets.h"

namespace engine {
namespace {

// The whole file, or empty with the reason in `why`.
bool ReadFile(const std::filesystem::path& file, std::vector<uint8_t>& bytes, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    why = std::filesystem::exists(file, ec) ? "not a file" : "no such file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = std::strerror(errno);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 when the stream cannot report a position; cast to size_t, that would ask for a
  // huge buffer.
  if (size < 0) {
    why = "cannot tell its size";
    return false;
  }
  bytes.resize(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    why = "read failed";
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<WebRequest> FileRequests::Get(std::string url) {
  auto request = std::make_shared<WebRequest>(std::move(url));
  Send(request);
  return request;
}

std::shared_ptr<AudioClipRequest> FileRequests::GetAudioClip(std::string url, AudioType type) {
  auto request = std::make_shared<AudioClipRequest>(std::move(url), type);
  Send(request);
  return request;
}

void FileRequests::Send(std::shared_ptr<WebRequest> request) {
  if (!request || request->IsDone()) return;
  pending_.push_back({std::move(request), runtime_.GetTime().frameCount});
}

void FileRequests::PollAsync(Runtime& runtime) {
  const uint64_t frame = runtime.GetTime().frameCount;
  // Taken out first: a task resumed below may send the next request.
  due_.clear();
  std::erase_if(pending_, [&](Pending& p) {
    if (p.request->IsDone()) return true;  // disposed while pending
    // A request sent in frame 7 stays queued through frame 7's poll and is answered in frame 8 at
    // the earliest.
    if (p.sentFrame >= frame) return false;
    due_.push_back(std::move(p));
    return true;
  });
  for (size_t i = 0; i < due_.size(); ++i) {
    // The local pointer keeps the request alive while its tasks resume, whatever they let go of.
    auto request = std::move(due_[i].request);
    Answer(*request);
    runtime.ResumeTasksAwaiting(request.get());
  }
  due_.clear();
}

void FileRequests::Answer(WebRequest& request) {
  std::string why;
  const std::filesystem::path file = RawAssets::Find(runtime_, request.Url(), why);
  if (file.empty()) {
    Log::Error("web: the file request '" + request.Url() + "' is refused: " + why);
    request.Fail("refused: " + why);
    return;
  }
  std::vector<uint8_t> bytes;
  if (!ReadFile(file, bytes, why)) {
    request.Fail(file.generic_string() + ": " + why);
    return;
  }
  request.Succeed(std::move(bytes));
}

}  // namespace engine
