/*
 * Brings text, images and videos from the web through local cache files, and holds small parsing
 * and colour helpers. A cached routine tests its file first; on a miss FetchUntil repeats the
 * request until an answer is accepted and hands it back through a shared slot, where null means it
 * gave up. The folder is then created and the file written. The static starters run these routines
 * as tasks on the registered component and do nothing without one. Loaded textures stay in one
 * bounded list, because raw images do not own them.
 */
#include "kit/services/data_manager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <list>
#include <unordered_map>
#include <utility>

#include "kit/services/device_manager.h"
#include "kit/services/list_text.h"
#include "platform/core/entity.h"
#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/device_info.h"
#include "platform/net/http_client.h"
#include "platform/render/texture.h"
#include "platform/scene/resources.h"
#include "platform/ui/raw_image.h"
#include "platform/video/video_player.h"

namespace kit {

namespace {

constexpr float kFirstRetryPause = 1;
constexpr float kLongestRetryPause = 60;
constexpr int kParseAttempts = 11;

// Textures the image routine made, by cache path (a raw image only refers to its texture),
// most recently loaded or asked for first; past the bound the last is released.
class LoadedTextureList {
 public:
  void Put(const std::string& path, std::shared_ptr<engine::Texture2D> texture) {
    // Drops an older entry for the same path first. A leftover node would later reach the end of
    // the list, and its removal would erase the map entry of the newer texture.
    Forget(path);
    order_.emplace_front(path, std::move(texture));
    byPath_[path] = order_.begin();
    while (order_.size() > DataManager::kMaxLoadedTextures) {
      // The map entry goes first, because its key is read from the list node that pop_back
      // destroys.
      byPath_.erase(order_.back().first);
      order_.pop_back();
    }
  }
  std::shared_ptr<engine::Texture2D> Get(const std::string& path) {
    auto it = byPath_.find(path);
    if (it == byPath_.end()) return nullptr;
    // splice relinks the node without copying or moving it, so the iterators stored in byPath_
    // stay valid.
    order_.splice(order_.begin(), order_, it->second);
    return it->second->second;
  }

 private:
  using Entry = std::pair<std::string, std::shared_ptr<engine::Texture2D>>;
  void Forget(const std::string& path) {
    auto it = byPath_.find(path);
    if (it == byPath_.end()) return;
    order_.erase(it->second);
    byPath_.erase(it);
  }
  // The list holds the textures and their order; the map only points at its nodes. Both must
  // change together, or a lookup would follow an iterator to an erased node.
  std::list<Entry> order_;
  std::unordered_map<std::string, std::list<Entry>::iterator> byPath_;
};

LoadedTextureList& LoadedTextures() {
  static LoadedTextureList textures;
  return textures;
}

std::shared_ptr<engine::WebRequest> Send(const std::string& url) {
  engine::Runtime* rt = engine::Runtime::CurrentOrNull();
  // Null means there is no runtime to send through. The fetch loops end on it instead of counting
  // it as a failed attempt.
  if (rt == nullptr) return nullptr;
  return rt->Service<engine::HttpClient>().Get(url);
}

// The error text of a finished request that did not bring what a fetch needs; empty
// when it did.
std::string FailureOf(const engine::WebRequest* request) {
  if (request == nullptr) return "no web client";
  if (!request->Error().empty()) return request->Error();
  if (!request->IsDone()) return "the request did not finish";
  // The cached text routine takes a non-empty buffer as the sign of arrival, so an empty body must
  // not pass as a success.
  if (request->Bytes().empty()) return "the server answered with an empty body";
  return {};
}

void LogFailure(const std::string& failure, const std::string& url, int attempt) {
  engine::Log::Warning("DataManager: " + failure + " (" + url + ", attempt " +
                       std::to_string(attempt) + ")");
}

// (Routines are awaited as named locals: a temporary with a destructor inside a
// co_await expression is not safe with every compiler.)
// Fetches `url` until an answer passes `accept` (non-empty bytes first of all), waiting
// longer after each failure. The accepted request is answered; none without a client.
engine::Routine FetchUntil(std::string url, std::function<bool(const engine::WebRequest&)> accept,
                           std::shared_ptr<std::shared_ptr<engine::WebRequest>> out) {
  std::string refused;
  // An address the client refuses ends the routine before the first request, since repeating it
  // would meet the same refusal. `out` stays null, which tells the caller that nothing came.
  if (!engine::HttpClient::Fetches(url, refused)) {
    engine::Log::Warning("DataManager: " + engine::Device::EscapeForOpener(url) +
                         " cannot be fetched (" + refused + "); given up");
    co_return;
  }
  int failures = 0;
  for (;;) {
    std::shared_ptr<engine::WebRequest> request = Send(url);
    if (request == nullptr) co_return;
    co_await request;
    co_await engine::NextFrame{};
    std::string failure = FailureOf(request.get());
    if (failure.empty() && (!accept || accept(*request))) {
      *out = request;
      co_return;
    }
    ++failures;
    // An answer that arrived but was turned down by `accept` leaves `failure` empty: it still
    // counts towards the next pause, but gets no line here.
    if (!failure.empty()) LogFailure(failure, url, failures);
    // The request object lives until the end of this pass, so it is disposed before a pause that
    // can last 60 s.
    request->Dispose();
    co_await engine::WaitSeconds{DataManager::RetryPause(failures)};
  }
}

// Hue as a fraction of a full turn, from 0 to 1; a grey has no spread between its channels and
// gets 0.
float Hue(float r, float g, float b, float max, float delta) {
  if (delta <= 0) return 0;
  float h;
  if (max == r)
    h = std::fmod((g - b) / delta, 6.0f);
  else if (max == g)
    h = (b - r) / delta + 2;
  else
    h = (r - g) / delta + 4;
  h /= 6;
  // Only the red case can turn out negative, when blue exceeds green. For (1, 0, 0.5) the offset
  // is -0.5, a sixth of it is about -0.083, and adding a turn gives about 0.917.
  return h < 0 ? h + 1 : h;
}

// Goes through hue, saturation and value so that only the brightness changes and the channels keep
// their proportions. (0.8, 0.4, 0.2) with factor 0.5 has saturation 0.75 and new value 0.4, and
// comes back as (0.4, 0.2, 0.1). The clamp keeps a factor above 1 from pushing a channel past 1
// and turns a negative factor into black.
engine::Color WithValueScaled(engine::Color c, float factor) {
  const float max = std::max({c.r, c.g, c.b});
  const float min = std::min({c.r, c.g, c.b});
  const float delta = max - min;
  const float h = Hue(c.r, c.g, c.b, max, delta);
  const float s = max > 0 ? delta / max : 0;
  const float v = std::clamp(max * factor, 0.0f, 1.0f);
  // Back from hue, saturation and value.
  const float sector = h * 6;
  // The remainder folds sector 6 back to 0: a tiny negative hue can round to exactly 1 when the
  // turn is added, and that is red again.
  const int i = static_cast<int>(std::floor(sector)) % 6;
  const float f = sector - std::floor(sector);
  // Within a sector one channel stays at `v` and one at the minimum `p`, while the third either
  // falls (`q`) or rises (`t`) with `f`. The cases below only assign these roles to red, green and
  // blue.
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      return {v, t, p, 1};
    case 1:
      return {q, v, p, 1};
    case 2:
      return {p, v, t, 1};
    case 3:
      return {p, q, v, 1};
    case 4:
      return {t, p, v, 1};
    default:
      return {v, p, q, 1};
  }
}

// Accepts exactly two digits, so "07" gives 7 while "7" and "007" fail. `out` is written only on
// success.
bool TwoDigits(std::string_view piece, int& out) {
  if (piece.size() != 2 || !std::isdigit(static_cast<unsigned char>(piece[0])) ||
      !std::isdigit(static_cast<unsigned char>(piece[1])))
    return false;
  out = (piece[0] - '0') * 10 + (piece[1] - '0');
  return true;
}

}  // namespace

void DataManager::OnCreate() {
  // The first live component keeps the registration; a later one switches its entity off and never
  // sets registered_.
  if (DataManager* live = Instance(); live != nullptr && live != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance = this;
  registered_ = true;
}

void DataManager::OnDestroy() {
  // A component that stood down must not clear the registration of the live one when it is
  // destroyed.
  if (registered_ && instance.Raw() == this) instance.Reset();
}

float DataManager::RetryPause(int failures) {
  float pause = kFirstRetryPause;
  // Doubles once per failure after the first: 1 failure gives 1 s, 4 give 8 s, 6 give 32 s, and 7
  // reach 64 s, which is cut to 60. The loop stops as soon as the limit is passed, so a large
  // count neither overflows nor costs more steps.
  for (int i = 1; i < failures && pause < kLongestRetryPause; ++i) pause *= 2;
  return std::min(pause, kLongestRetryPause);
}

engine::Routine DataManager::LoadWebTextRoutine(TextBuffer result, std::string webUrl) {
  while (!DeviceManager::InternetEnabled()) co_await engine::WaitRealSeconds{1};
  // FetchUntil is a routine and cannot return the request, so it stores it in this shared slot.
  auto answer = std::make_shared<std::shared_ptr<engine::WebRequest>>();
  engine::Routine fetch = FetchUntil(webUrl, nullptr, answer);
  co_await fetch;
  if (*answer != nullptr && result != nullptr) result->append((*answer)->Text());
}

engine::Routine DataManager::LoadWebTextAndParseRoutine(
    std::string webUrl, std::function<void(const std::string&)> parseFunction) {
  while (!DeviceManager::InternetEnabled()) co_await engine::WaitRealSeconds{1};
  // The connection is awaited once, before the loop. A connection lost later uses up attempts,
  // with nothing but the request itself and one frame between them.
  for (int attempt = 1; attempt <= kParseAttempts; ++attempt) {
    std::shared_ptr<engine::WebRequest> request = Send(webUrl);
    // Without a client the routine ends silently: no parse call and no line about giving up.
    if (request == nullptr) co_return;
    co_await request;
    co_await engine::NextFrame{};
    std::string failure = FailureOf(request.get());
    if (failure.empty()) {
      if (parseFunction) parseFunction(std::string(request->Text()));
      co_return;
    }
    LogFailure(failure, webUrl, attempt);
    request->Dispose();
  }
  engine::Log::Warning("DataManager: gave up on " + webUrl + " after " +
                       std::to_string(kParseAttempts) + " attempts");
}

engine::Routine DataManager::LoadCachedWebTextRoutine(TextBuffer result, std::string localPath,
                                                      std::string webUrl) {
  if (result == nullptr) co_return;
  // Emptied first, so text left from an earlier use is not mixed with the new one.
  result->clear();
  if (IsUsableCacheFile(localPath)) {
    result->append(engine::files::ReadAllText(localPath));
    // A file that passed the size test may still yield no text when read; the routine then goes on
    // to the web.
    if (!result->empty()) co_return;
  }
  // The fetch fills a buffer of its own, so whatever the caller does with `result` meanwhile
  // cannot be mistaken for arrived text.
  auto fetched = std::make_shared<std::string>();
  // With an active component the fetch runs as a separate task there and this routine polls the
  // buffer each frame. Otherwise the fetch is awaited inside this routine, which works without a
  // registered component.
  if (DataManager* self = Instance(); self != nullptr && self->GetEntity().IsActiveInHierarchy()) {
    self->StartTask(LoadWebTextRoutine(fetched, webUrl));
    while (fetched->empty()) co_await engine::NextFrame{};
  } else {
    engine::Routine fetch = LoadWebTextRoutine(fetched, webUrl);
    co_await fetch;
    // Leaves before the write, so a fetch that gave up creates no empty cache file.
    if (fetched->empty()) co_return;
  }
  result->append(*fetched);
  FindAndCreateFolder(localPath);
  engine::files::WriteAllText(localPath, *result);
}

void DataManager::LoadCachedWebText(TextBuffer result, std::string localPath, std::string webUrl) {
  if (DataManager* self = Instance())
    self->StartTask(
        LoadCachedWebTextRoutine(std::move(result), std::move(localPath), std::move(webUrl)));
}

engine::Routine DataManager::LoadCachedWebImageRoutine(std::string localPath, std::string webUrl,
                                                       engine::Ref<engine::RawImage> rawImage,
                                                       std::function<void()> finishLoadEvent) {
  std::shared_ptr<engine::Texture2D> texture = engine::Texture2D::Create(512, 512);
  bool loaded = false;
  if (IsUsableCacheFile(localPath)) {
    std::vector<uint8_t> bytes = engine::files::ReadAllBytes(localPath);
    // The signature test comes first, so data of another kind is never passed to the decoder.
    loaded = CheckPngFile(bytes) && texture->LoadImage(bytes);
    if (!loaded)
      engine::Log::Warning("DataManager: the cached image " + localPath +
                           " cannot be used; it is fetched again");
  }
  if (!loaded) {
    // Only bytes that decode are accepted, so only a usable image reaches the cache.
    auto answer = std::make_shared<std::shared_ptr<engine::WebRequest>>();
    // Decoding is part of the acceptance test, so a damaged body is fetched again like a failed
    // request. The test also fills `texture`, which is therefore ready when the fetch returns.
    std::function<bool(const engine::WebRequest&)> decodes =
        [texture](const engine::WebRequest& request) {
          return CheckPngFile(request.Bytes()) &&
                 texture->LoadImage(request.Bytes().data(), request.Bytes().size());
        };
    engine::Routine fetch = FetchUntil(webUrl, decodes, answer);
    co_await fetch;
    // When the fetch gave up, the raw image is left as it was and finishLoadEvent is not called.
    if (*answer == nullptr) co_return;
    FindAndCreateFolder(localPath);
    if (!engine::files::WriteAllBytes(localPath, (*answer)->Bytes()))
      engine::Log::Warning("DataManager: the image from " + webUrl +
                           " is shown but not kept; a later run fetches it again");
  }
  // The list must take its reference before the routine ends: the raw image gets a plain pointer,
  // and the local shared pointer goes away with the routine.
  LoadedTextures().Put(localPath, texture);
  // Resolved only now, because the raw image may have been destroyed while the fetch was running.
  if (engine::RawImage* image = rawImage.Get()) image->SetTexture(texture.get());
  if (finishLoadEvent) finishLoadEvent();
}

void DataManager::LoadCachedWebImage(std::string localPath, std::string webUrl,
                                     engine::Ref<engine::RawImage> rawImage,
                                     std::function<void()> finishLoadEvent) {
  if (DataManager* self = Instance())
    self->StartTask(LoadCachedWebImageRoutine(std::move(localPath), std::move(webUrl),
                                              std::move(rawImage), std::move(finishLoadEvent)));
}

std::shared_ptr<engine::Texture2D> DataManager::LoadedTexture(const std::string& localPath) {
  // A lookup moves the entry to the front, so asking for a texture also postpones its release.
  return LoadedTextures().Get(localPath);
}

engine::Routine DataManager::LoadCachedWebVideoRoutine(std::string localPath, std::string webUrl,
                                                       engine::Ref<engine::VideoPlayer> video,
                                                       std::function<void()> finishLoadEvent) {
  bool inCache = IsUsableCacheFile(localPath);
  if (!inCache) {
    auto answer = std::make_shared<std::shared_ptr<engine::WebRequest>>();
    // No acceptance test is given, so any non-empty body is taken as the video.
    engine::Routine fetch = FetchUntil(webUrl, nullptr, answer);
    co_await fetch;
    if (*answer == nullptr) co_return;
    FindAndCreateFolder(localPath);
    // The player reads from the file, so unlike an image, a video that could not be written cannot
    // be shown.
    inCache = engine::files::WriteAllBytes(localPath, (*answer)->Bytes());
    if (!inCache)
      engine::Log::Warning("DataManager: the video from " + webUrl + " could not be kept at " +
                           localPath + "; the player is left as it was");
  }
  if (inCache) {
    if (engine::VideoPlayer* player = video.Get()) {
      player->SetSource(localPath);
      // Gives the player at most one frame; finishLoadEvent may run before the video is prepared.
      if (!player->IsPrepared()) co_await engine::NextFrame{};
    }
  }
  // Also runs when the file could not be written, but not when the fetch gave up.
  if (finishLoadEvent) finishLoadEvent();
}

void DataManager::LoadCachedWebVideo(std::string localPath, std::string webUrl,
                                     engine::Ref<engine::VideoPlayer> video,
                                     std::function<void()> finishLoadEvent) {
  if (DataManager* self = Instance())
    self->StartTask(LoadCachedWebVideoRoutine(std::move(localPath), std::move(webUrl),
                                              std::move(video), std::move(finishLoadEvent)));
}

std::string DataManager::GetStringFromLocalText(const std::string& fileName) {
  engine::Runtime* rt = engine::Runtime::CurrentOrNull();
  std::shared_ptr<engine::TextAsset> asset =
      rt != nullptr ? rt->GetResources().Load<engine::TextAsset>("Data/" + fileName) : nullptr;
  // A missing runtime ends up here as well and is reported like a missing file. The Korean log
  // texts say "no file" here and "no content" below.
  if (asset == nullptr) {
    engine::Log::Error(fileName + " : 파일 없음.");
    return "";
  }
  std::string text = asset->GetText();
  if (text.empty()) engine::Log::Error(fileName + " : 내용 없음.");
  return text;
}

std::vector<int> DataManager::StringToIntList(std::string_view value) {
  // The full qualification selects the free function; the bare name would find this member and
  // call it without end.
  return ::kit::StringToIntList(value);
}

std::string DataManager::GetFileNameFromUrl(std::string_view url) {
  const size_t slash = url.rfind('/');
  // "a/b/c.png" gives "c.png", and a text ending in '/' gives an empty name.
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

void DataManager::FindAndCreateFolder(std::string_view localPath) {
  const size_t slash = localPath.rfind('/');
  // A bare file name, or one directly under the root, has no folder to create.
  if (slash == std::string_view::npos || slash == 0) return;
  const std::filesystem::path folder(std::string(localPath.substr(0, slash)));
  // A failure is only logged; the write that follows in the callers then meets the missing folder
  // itself.
  if (!engine::files::DirectoryExists(folder) && !engine::files::CreateDirectories(folder))
    engine::Log::Warning("DataManager: cannot create the folder " + folder.string());
}

std::optional<engine::TimePoint> DataManager::GetDateTime(std::string_view text) {
  // Only the first line up to its first tab counts, so a version file can be passed whole. The
  // carriage return of a Windows line ending is cut off as well, since it would spoil the last
  // pair of digits.
  std::string_view line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  line = line.substr(0, line.find('\t'));
  const std::vector<std::string> pieces = SplitText(line, '.');
  int yy = 0, month = 0, day = 0, hour = 0;
  const bool parsed = (pieces.size() == 3 || pieces.size() == 4) && TwoDigits(pieces[0], yy) &&
                      TwoDigits(pieces[1], month) && TwoDigits(pieces[2], day) &&
                      (pieces.size() == 3 || TwoDigits(pieces[3], hour));
  // Two-digit years as the invariant calendar reads them: 00-49 are 2000-2049.
  const int year = yy < 50 ? 2000 + yy : 1900 + yy;
  if (!parsed || !engine::IsCalendarDate({year, month, day, hour, 0, 0})) {
    // At most 40 characters are quoted, so a long text that is no version file cannot flood the
    // log.
    engine::Log::Warning("DataManager: \"" + std::string(line.substr(0, 40)) +
                         "\" is not a date of the form yy.MM.dd or yy.MM.dd.HH");
    return std::nullopt;
  }
  return engine::FromLocal({year, month, day, hour, 0, 0});
}

bool DataManager::IsUsableCacheFile(const std::string& path) {
  std::error_code ec;
  // The error_code forms report failures without throwing. file_size answers an error with the
  // largest possible number, which would pass as a size above 0, so `ec` is tested last.
  return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0 &&
         !ec;
}

bool DataManager::CheckPngFile(std::span<const uint8_t> data) {
  static constexpr uint8_t png[] = {137, 80, 78, 71, 13, 10, 26, 10};
  static constexpr uint8_t jpeg[] = {255, 216, 255};
  auto startsWith = [&](std::span<const uint8_t> signature) {
    // The length is compared first because std::equal reads as many bytes as the signature has;
    // shorter or empty data would be read past its end.
    return data.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), data.begin());
  };
  if (startsWith(png) || startsWith(jpeg)) return true;
  engine::Log::Warning("Texture cannot be loaded");
  return false;
}

engine::Color DataManager::ConvertColorValueInHalf(engine::Color color) {
  return WithValueScaled(color, 0.5f);
}

engine::Color DataManager::ReduceColorValueByRatio(engine::Color color, float ratio) {
  // A ratio of 0.3 keeps 0.7 of the brightness, 1 or more gives black, and a negative ratio
  // brightens up to the limit of 1.
  return WithValueScaled(color, 1 - ratio);
}

bool DataManager::EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // The equal lengths are a precondition of std::equal here, which walks `b` for the length of
  // `a`.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: passing a negative char to tolower is undefined.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Returns a view into the caller's text, which must outlive it; a text of blanks gives an empty
// view.
std::string_view DataManager::Trim(std::string_view text) {
  auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace kit
