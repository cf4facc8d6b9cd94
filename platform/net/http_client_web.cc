// The browser's side of HttpClient: the same interface on emscripten_fetch, which hands
// the transfer to the page's own networking (its cross-origin rules included). The
// fetch's callbacks only record what happened; the web phase of a frame completes the
// requests, as the desktop's client does.
#if defined(__EMSCRIPTEN__)

#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/net/file_requests.h"
#include "platform/net/http_client.h"

namespace engine {
namespace {

// Picks the path Send takes: the waiting queue, the runtime's FileRequests, or a refusal that Poll
// reports in a later frame.
enum class Scheme { Network, File, Refused };

Scheme SchemeOf(const std::string& url, std::string& why) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) {
    why = "the address names no scheme";
    return Scheme::Refused;
  }
  std::string scheme = url.substr(0, colon);
  // The cast to unsigned char is needed because std::tolower is undefined for a negative char,
  // which a byte above 127 can be.
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme == "file") return Scheme::File;
  if (scheme != "http" && scheme != "https") {
    why = "the scheme \"" + scheme + "\" is not fetched (only http, https and file)";
    return Scheme::Refused;
  }
  // Also turns down an address that ends too early, such as "http:/", so hostStart below cannot
  // lie past the end of the string.
  if (url.compare(colon, 3, "://") != 0) {
    why = "not an address: " + url;
    return Scheme::Refused;
  }
  const size_t hostStart = colon + 3;
  const size_t hostEnd = url.find_first_of("/?#", hostStart);
  std::string_view authority(url.data() + hostStart,
                             (hostEnd == std::string::npos ? url.size() : hostEnd) - hostStart);
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  if (authority.empty() || authority.front() == ':') {
    why = "the address names no host";
    return Scheme::Refused;
  }
  for (char c : authority)
    if (std::isspace(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) < 0x20) {
      why = "not an address: " + url;
      return Scheme::Refused;
    }
  return Scheme::Network;
}

}  // namespace

// A network request moves from `waiting` to `running` and leaves when its Transfer's fetch is
// closed; a refused one only passes through `refused`. Poll is what moves them on.
struct HttpClient::Impl {
  // The callbacks reach a Transfer through the raw pointer in the fetch's userData. It is
  // therefore held by unique_ptr: its address stays the same while `running` grows or is
  // compacted.
  struct Transfer {
    std::shared_ptr<WebRequest> request;
    // Null once Release has closed it, which is also the mark by which Poll drops the Transfer.
    emscripten_fetch_t* fetch = nullptr;
    // Copied from the options in Start, so a later SetOptions leaves transfers under way with
    // their old limit.
    size_t maxBody = 0;
    bool finished = false;
    bool tooLarge = false;
    int status = 0;
    std::string statusText;
    std::string why;
    std::vector<uint8_t> body;
    float progress = 0;
  };
  struct Waiting {
    std::shared_ptr<WebRequest> request;
    // The frame of the Send call. Poll takes up only requests from an earlier frame, so none
    // starts in the frame that sent it.
    uint64_t sentFrame = 0;
  };
  struct Refusal {
    std::shared_ptr<WebRequest> request;
    std::string why;
    uint64_t sentFrame = 0;
  };

  Runtime& runtime;
  HttpOptions options;
  std::deque<Waiting> waiting;
  std::vector<Refusal> refused;
  std::vector<std::unique_ptr<Transfer>> running;

  explicit Impl(Runtime& rt) : runtime(rt) {}
  ~Impl() {
    for (auto& t : running) Release(*t);
  }

  // userData is cleared first because closing an unfinished fetch can itself call onerror; the
  // callback then finds null and returns. A second call does nothing.
  static void Release(Transfer& t) {
    if (t.fetch == nullptr) return;
    t.fetch->userData = nullptr;
    emscripten_fetch_close(t.fetch);
    t.fetch = nullptr;
  }

  static void OnSuccess(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (t == nullptr) return;
    t->finished = true;
    t->status = fetch->status;
    t->statusText = fetch->statusText;
    if (fetch->numBytes > t->maxBody) {
      t->tooLarge = true;
      return;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(fetch->data);
    // The bytes are copied because the fetch's own buffer goes away when Release closes it.
    t->body.assign(data, data + fetch->numBytes);
  }

  static void OnError(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (t == nullptr) return;
    t->finished = true;
    t->status = fetch->status;
    t->statusText = fetch->statusText;
    // A refused connection, a cross-origin refusal and a timeout all reach here with
    // no HTTP status; the browser does not tell them apart.
    if (t->status == 0) t->why = "no answer from " + t->request->Url();
  }

  static void OnProgress(emscripten_fetch_t* fetch) {
    auto* t = static_cast<Transfer*>(fetch->userData);
    if (t == nullptr) return;
    const uint64_t received = fetch->dataOffset + fetch->numBytes;
    // The total is 0 when the size is not announced, so the bytes received are checked as well.
    // With a limit of 1000, an announced 5000 sets the flag at the first progress event, and the
    // next Poll closes the fetch.
    if (fetch->totalBytes > t->maxBody || received > t->maxBody) t->tooLarge = true;
    if (fetch->totalBytes > 0)
      t->progress = std::clamp(static_cast<float>(received) / fetch->totalBytes, 0.0f, 0.99f);
  }

  void Start(std::shared_ptr<WebRequest> request) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->maxBody = options.maxBodyBytes;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // At least one millisecond, since a timeout of 0 means no timeout to the browser. 2.5 seconds
    // become 2500, and 0 seconds become 1.
    attr.timeoutMSecs =
        static_cast<unsigned long>(std::max(1.0, options.totalTimeoutSeconds * 1000.0));
    attr.onsuccess = &Impl::OnSuccess;
    attr.onerror = &Impl::OnError;
    attr.onprogress = &Impl::OnProgress;
    attr.userData = t.get();
    t->fetch = emscripten_fetch(&attr, t->request->Url().c_str());
    if (t->fetch == nullptr) {
      t->request->Fail("the browser refused to fetch " + t->request->Url());
      return;
    }
    running.push_back(std::move(t));
  }

  // The status is set before the request completes, so whoever sees it done can read it. The size
  // check comes first because an answer that is too large may well carry status 200; one stopped
  // while still loading has status 0.
  void Finish(Transfer& t) {
    WebRequest& r = *t.request;
    r.SetStatus(t.status);
    if (t.tooLarge) {
      r.Fail("the answer is larger than " + std::to_string(t.maxBody) + " bytes");
    } else if (!t.why.empty()) {
      r.Fail(t.why);
    } else if (t.status >= 400 || t.status == 0) {
      std::string line = "HTTP " + std::to_string(t.status);
      if (!t.statusText.empty()) line += " " + t.statusText;
      r.Fail(line);
    } else {
      r.Succeed(std::move(t.body));
    }
  }

  // Finished transfers are swept out before new ones start, so a slot freed in this call is filled
  // again in the same call.
  void Poll() {
    const uint64_t frame = runtime.GetTime().frameCount;
    for (size_t i = 0; i < refused.size();) {
      if (refused[i].sentFrame < frame) {
        refused[i].request->Fail(refused[i].why);
        refused.erase(refused.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    for (auto& t : running) {
      if (t->request->IsDone()) {
        Release(*t);  // cancelled or disposed
      } else if (t->finished || t->tooLarge) {
        Release(*t);
        // Runs after Release without loss, as the callbacks have already copied status, texts and
        // body into the Transfer.
        Finish(*t);
      } else if (t->progress > 0) {
        t->request->SetProgress(t->progress);
      }
    }
    std::erase_if(running, [](const std::unique_ptr<Transfer>& t) { return t->fetch == nullptr; });
    std::erase_if(waiting, [](const Waiting& w) { return w.request->IsDone(); });
    // A maxParallel of 0 or less counts as 1; otherwise the queue would never drain.
    const size_t parallel = static_cast<size_t>(std::max(1, options.maxParallel));
    // Looking at the front is enough: Send appends in frame order, so no later entry is older.
    while (!waiting.empty() && running.size() < parallel && waiting.front().sentFrame < frame) {
      auto request = std::move(waiting.front().request);
      waiting.pop_front();
      Start(std::move(request));
    }
  }
};

HttpClient::HttpClient(Runtime& runtime) : impl_(std::make_unique<Impl>(runtime)) {}

HttpClient::~HttpClient() = default;

std::shared_ptr<WebRequest> HttpClient::Get(std::string url) {
  auto request = std::make_shared<WebRequest>(std::move(url));
  Send(request);
  return request;
}

bool HttpClient::Fetches(const std::string& url, std::string& why) {
  return SchemeOf(url, why) != Scheme::Refused;
}

// A null or already completed request is ignored. A refused one is only queued, so the caller of
// Get holds the request before it fails.
void HttpClient::Send(std::shared_ptr<WebRequest> request) {
  if (!request || request->IsDone()) return;
  const uint64_t frame = impl_->runtime.GetTime().frameCount;
  std::string why;
  switch (SchemeOf(request->Url(), why)) {
    case Scheme::Network:
      impl_->waiting.push_back({std::move(request), frame});
      break;
    case Scheme::File:
      impl_->runtime.Service<FileRequests>().Send(std::move(request));
      break;
    case Scheme::Refused:
      Log::Warning("web request refused: " + request->Url() + ": " + why);
      impl_->refused.push_back({std::move(request), std::move(why), frame});
      break;
  }
}

void HttpClient::SetOptions(const HttpOptions& options) {
  impl_->options = options;
}

const HttpOptions& HttpClient::Options() const {
  return impl_->options;
}

// Refusals not yet reported count as pending too, because their requests are not done until Poll
// fails them.
size_t HttpClient::PendingCount() const {
  size_t files = 0;
  if (auto* f = impl_->runtime.FindService<FileRequests>()) files = f->PendingCount();
  return impl_->waiting.size() + impl_->running.size() + impl_->refused.size() + files;
}

void HttpClient::PollAsync(Runtime&) {
  impl_->Poll();
}

}  // namespace engine

#endif
