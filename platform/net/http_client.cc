/*
 * Runs web requests on one libcurl multi handle, driven by Poll without blocking. Send sorts each
 * address by scheme: network ones queue in waiting, file ones go to FileRequests, and refused ones
 * are kept to fail in a later frame. Poll renews the byte budget, drops requests that are already
 * done, fills free slots through Start, resumes paused transfers and then lets curl work, which
 * calls OnHeader, OnBody and OnProgress. Each Transfer collects its own body and status line;
 * Finish turns them into success or failure before Release frees the handle.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/net/file_requests.h"

namespace engine {
namespace {

// One read from the network is decoded whole even when the budget is spent (curl keeps the
// rest until the transfer resumes); deflate unpacks at most about 1,032 times, so a read of
// 4 KiB bounds what one read adds to a frame at about 4 MiB.
constexpr long kReadBytes = 4096;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

enum class Scheme { Network, File, Refused };

// The scheme decides who fetches; an address curl cannot parse is refused here, so
// nothing half-parsed reaches the network.
Scheme SchemeOf(const std::string& url, std::string& why) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) {
    why = "out of memory";
    return Scheme::Refused;
  }
  Scheme result = Scheme::Refused;
  char* scheme = nullptr;
  // Without a default scheme, an address must name its own.
  CURLUcode rc = curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (rc != CURLUE_OK) {
    why = std::string("not an address: ") + curl_url_strerror(rc);
  } else if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || scheme == nullptr) {
    why = "the address names no scheme";
  } else {
    const std::string s = Lower(scheme);
    if (s == "http" || s == "https") {
      char* host = nullptr;
      if (curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host != nullptr &&
          host[0] != '\0') {
        result = Scheme::Network;
      } else {
        why = "the address names no host";
      }
      curl_free(host);
    } else if (s == "file") {
      // Only the scheme is judged here; whether the path is acceptable is decided when
      // FileRequests answers.
      result = Scheme::File;
    } else {
      why = "the scheme \"" + s + "\" is not fetched (only http, https and file)";
    }
  }
  curl_free(scheme);
  curl_url_cleanup(parsed);
  return result;
}

}  // namespace

struct HttpClient::Impl {
  // curl holds raw pointers to this object for its callbacks, error buffer and private data, so it
  // must stay at one address until Release has freed the handle; running therefore stores it by
  // unique_ptr.
  struct Transfer {
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    std::vector<uint8_t> body;
    std::string statusLine;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;
    bool paused = false;
    size_t maxBody = 0;
    BodyBudget* budget = nullptr;
  };
  struct Waiting {
    std::shared_ptr<WebRequest> request;
    uint64_t sentFrame = 0;
  };
  struct Refusal {
    std::shared_ptr<WebRequest> request;
    std::string why;
    uint64_t sentFrame = 0;
  };

  Runtime& runtime;
  HttpOptions options;
  CURLM* multi = nullptr;
  std::deque<Waiting> waiting;
  std::vector<Refusal> refused;
  std::vector<std::unique_ptr<Transfer>> running;
  size_t fileRequests = 0;
  // Built from options, so it must be declared after it: members are initialised in declaration
  // order.
  BodyBudget budget{options.maxBytesPerFrame};

  explicit Impl(Runtime& rt) : runtime(rt) {
    InitCurlOnce();
    multi = curl_multi_init();
  }

  ~Impl() {
    // Requests still pending stay pending: their awaiting tasks end with the world.
    for (auto& t : running) Release(*t);
    if (multi != nullptr) curl_multi_cleanup(multi);
  }

  // A null easy marks a transfer as released: a second call does nothing, and Poll erases the
  // transfer by that mark. The handle leaves the multi handle before it is destroyed, the order
  // curl asks for.
  void Release(Transfer& t) {
    if (t.easy == nullptr) return;
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Checked before anything is stored, so body never grows past maxBody. With a bound of 10,000
    // bytes and 8,192 held, a piece of 4,096 would make 12,288 and ends the transfer.
    if (t->body.size() + n > t->maxBody) {
      t->tooLarge = true;
      return 0;  // curl ends the transfer with a write error
    }
    // curl keeps the piece and hands it over again once the transfer is resumed.
    if (!t->budget->Take(n)) {
      t->paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
      // Each answer of a redirect chain starts anew.
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
      t->statusLine = line;
      t->body.clear();
    }
    return n;
  }

  static int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->request->IsDone()) return 1;  // cancelled or disposed: stop the transfer
    // The total is 0 while the length is unknown, and progress then stays as it was. 500 of 2,000
    // bytes gives 0.25; 2,000 of 2,000 is held at 0.99, as Finish has yet to settle the request.
    if (total > 0) {
      t->request->SetProgress(std::clamp(
          static_cast<float>(static_cast<double>(now) / static_cast<double>(total)), 0.0f, 0.99f));
    }
    return 0;
  }

  bool Start(std::shared_ptr<WebRequest> request) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->maxBody = options.maxBodyBytes;
    t->budget = &budget;
    CURL* e = curl_easy_init();
    if (e == nullptr) {
      t->request->Fail("the HTTP client could not start a transfer");
      return false;
    }
    t->easy = e;
    // Rounds up to at least 1 ms, because curl reads 0 as its own default for connecting and as no
    // limit for the total: 0.0004 s becomes 1 ms, 2.5 s becomes 2,500 ms.
    auto ms = [](double seconds) {
      return static_cast<long>(std::max(1.0, std::ceil(seconds * 1000.0)));
    };
    curl_easy_setopt(e, CURLOPT_URL, t->request->Url().c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same schemes, so a server's answer cannot send curl to a file
    // address.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, options.maxRedirects)));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms(options.connectTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms(options.totalTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReadBytes);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Longshot/1.0");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
      t->request->Fail("the HTTP client could not start a transfer");
      Release(*t);
      return false;
    }
    running.push_back(std::move(t));
    return true;
  }

  void Finish(Transfer& t, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    WebRequest& r = *t.request;
    r.SetStatus(static_cast<int>(status));
    // OnProgress ends a cancelled transfer with an error code of its own, which must not replace
    // the outcome the request already has.
    if (r.IsDone()) return;  // cancelled meanwhile
    if (code != CURLE_OK) {
      std::string why;
      // A stop in OnBody arrives here as a plain write error, so the flag is asked first to give
      // the real reason.
      if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        why = "the answer is larger than " + std::to_string(t.maxBody) + " bytes";
      } else if (t.errorBuffer[0] != '\0') {
        why = t.errorBuffer;
      } else {
        why = curl_easy_strerror(code);
      }
      r.Fail(std::move(why));
    } else if (status >= 400) {
      // curl counts an error status as a completed transfer, so it is caught here; the text is the
      // status line as received, such as "HTTP/1.1 404 Not Found".
      r.Fail(t.statusLine.empty() ? "HTTP " + std::to_string(status) : t.statusLine);
    } else {
      r.Succeed(std::move(t.body));
    }
  }

  void Poll() {
    const uint64_t frame = runtime.GetTime().frameCount;
    budget.SetBytesPerFrame(options.maxBytesPerFrame);
    budget.NewFrame();

    // Refusals answer a frame later, like every other request.
    for (size_t i = 0; i < refused.size();) {
      if (refused[i].sentFrame < frame) {
        refused[i].request->Fail(refused[i].why);
        refused.erase(refused.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }

    // Cancelled or disposed transfers let go of their connection first.
    for (size_t i = 0; i < running.size();) {
      if (running[i]->request->IsDone()) {
        Release(*running[i]);
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    std::erase_if(waiting, [](const Waiting& w) { return w.request->IsDone(); });

    // At least one slot, or a setting of 0 would leave the queue waiting for ever.
    const size_t parallel = static_cast<size_t>(std::max(1, options.maxParallel));
    // Requests queue in the order they were sent, so when the front is from this frame, those
    // behind it are too. Start may fail a request without using a slot; the loop then tries the
    // next.
    while (!waiting.empty() && running.size() < parallel && waiting.front().sentFrame < frame) {
      auto request = std::move(waiting.front().request);
      waiting.pop_front();
      Start(std::move(request));
    }
    if (running.empty()) return;

    // Held back last frame: resuming hands over what curl kept, within this frame's budget.
    for (auto& t : running) {
      if (!t->paused || t->easy == nullptr) continue;
      // Cleared before the call because curl may hand over the kept piece from within
      // curl_easy_pause; if the budget runs out again, OnBody sets the flag anew and that must
      // survive.
      t->paused = false;
      curl_easy_pause(t->easy, CURLPAUSE_CONT);
    }

    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      if (t == nullptr) continue;
      // The result is read out of msg before Release, since removing the handle invalidates the
      // message.
      Finish(*t, msg->data.result);
      Release(*t);
    }
    std::erase_if(running, [](const std::unique_ptr<Transfer>& t) { return t->easy == nullptr; });
  }
};

HttpClient::HttpClient(Runtime& runtime) : impl_(std::make_unique<Impl>(runtime)) {}

HttpClient::~HttpClient() = default;

std::shared_ptr<WebRequest> HttpClient::Get(std::string url) {
  auto request = std::make_shared<WebRequest>(std::move(url));
  Send(request);
  return request;
}

// Uses the same test as Send, so the two agree. A file address answers true even if FileRequests
// later refuses its path.
bool HttpClient::Fetches(const std::string& url, std::string& why) {
  return SchemeOf(url, why) != Scheme::Refused;
}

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

// Transfers already running keep the limits Start gave them; the slot count and the frame budget
// follow the new values from the next Poll.
void HttpClient::SetOptions(const HttpOptions& options) {
  impl_->options = options;
}

const HttpOptions& HttpClient::Options() const {
  return impl_->options;
}

const BodyBudget& HttpClient::Budget() const {
  return impl_->budget;
}

size_t HttpClient::PendingCount() const {
  size_t files = 0;
  // Without a FileRequests service the files count as 0; with one, its whole queue counts,
  // including requests sent to it directly.
  if (auto* f = impl_->runtime.FindService<FileRequests>()) files = f->PendingCount();
  return impl_->waiting.size() + impl_->running.size() + impl_->refused.size() + files;
}

void HttpClient::PollAsync(Runtime&) {
  impl_->Poll();
}

}  // namespace engine
