// DataManager: the kit's data helper. It fetches text, images and videos from the web
// with retries and keeps a copy of each in a local file, so that a later run reads
// the file instead of the network; it reads the text assets shipped under "Data/"
// and offers small parsing and colour helpers. Every operation is static; the
// registered component hosts the fetch tasks that the static starters begin.
//
// Failed fetches are retried without limit (the parse fetch: at most 11 requests),
// each failure logged, the pause between attempts doubling from 1 s to 60 s. A body
// of 0 bytes counts as a failure. Cache files are replaced whole (a temporary file
// renamed over the old one), so a cache file is never partial; an empty cache file
// counts as missing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/local_time.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {
class RawImage;
class Texture2D;
class VideoPlayer;
}  // namespace engine

namespace kit {

class DataManager : public engine::Component {
 public:
  // The caller-owned text a fetch appends to; its length tells that text arrived.
  using TextBuffer = std::shared_ptr<std::string>;

  static DataManager* Instance() { return instance.Get(); }

  // Fetches `webUrl` until a request succeeds with a body, then appends it to `result`.
  static engine::Routine LoadWebTextRoutine(TextBuffer result, std::string webUrl);
  // At most 11 requests, without pauses; `parseFunction` gets the text of the first
  // that succeeds, and is not called when all fail.
  static engine::Routine LoadWebTextAndParseRoutine(
      std::string webUrl, std::function<void(const std::string&)> parseFunction);
  // `result` := the text of `localPath` when that file exists and is not empty;
  // otherwise the fetched text, which is then stored at `localPath`.
  static engine::Routine LoadCachedWebTextRoutine(TextBuffer result, std::string localPath,
                                                  std::string webUrl);
  static void LoadCachedWebText(TextBuffer result, std::string localPath, std::string webUrl);
  // A PNG or JPEG from the cache file, or else from the web (stored in the cache
  // file once it decodes), shown on `rawImage` when given; then `finishLoadEvent`.
  static engine::Routine LoadCachedWebImageRoutine(std::string localPath, std::string webUrl,
                                                   engine::Ref<engine::RawImage> rawImage,
                                                   std::function<void()> finishLoadEvent);
  static void LoadCachedWebImage(std::string localPath, std::string webUrl,
                                 engine::Ref<engine::RawImage> rawImage,
                                 std::function<void()> finishLoadEvent);
  // Makes sure the video is in the cache file, points `video` at it, then calls
  // `finishLoadEvent`. When the file cannot be written the player is left alone.
  static engine::Routine LoadCachedWebVideoRoutine(std::string localPath, std::string webUrl,
                                                   engine::Ref<engine::VideoPlayer> video,
                                                   std::function<void()> finishLoadEvent);
  static void LoadCachedWebVideo(std::string localPath, std::string webUrl,
                                 engine::Ref<engine::VideoPlayer> video,
                                 std::function<void()> finishLoadEvent);
  // The image routine keeps the textures it loaded alive, at most this many (each up to
  // 512 x 512, 1 MB): loading one more releases the least recently loaded or asked for,
  // and a raw image still showing that one shows nothing until it is loaded again.
  static constexpr size_t kMaxLoadedTextures = 16;
  // The texture the image routine last loaded for `localPath`; null once released.
  static std::shared_ptr<engine::Texture2D> LoadedTexture(const std::string& localPath);

  // The text asset "Data/" + fileName; "" (after an error line) when it is missing or empty.
  static std::string GetStringFromLocalText(const std::string& fileName);
  // Comma-separated decimal integers in order; pieces that are not one are skipped.
  static std::vector<int> StringToIntList(std::string_view value);
  // The value of T whose name, in lower case, is `value` trimmed and in lower case;
  // T's smallest value when none is. Raises std::invalid_argument when T is not an
  // enumeration. T's names come from engine::EnumNames<T>.
  template <class T>
  static T GetEnumFromString(std::string_view value);
  // The text after the last '/' (all of it without a '/').
  static std::string GetFileNameFromUrl(std::string_view url);
  // Creates the folder part of `localPath` (before its last '/') when it is missing.
  static void FindAndCreateFolder(std::string_view localPath);
  // The date a version file's first field gives: "yy.MM.dd" or "yy.MM.dd.HH", local
  // time; none for any other form.
  static std::optional<engine::TimePoint> GetDateTime(std::string_view text);
  // True for data that opens with the PNG signature or a JPEG start marker; otherwise
  // "Texture cannot be loaded" goes to the log.
  static bool CheckPngFile(std::span<const uint8_t> data);
  // A cache file that exists and holds something; an empty one counts as missing.
  static bool IsUsableCacheFile(const std::string& path);
  // ASCII letters compared without their case.
  static bool EqualsIgnoringCase(std::string_view a, std::string_view b);
  // The colour with its HSV value halved (or times 1 - ratio); alpha 1.
  static engine::Color ConvertColorValueInHalf(engine::Color color);
  static engine::Color ReduceColorValueByRatio(engine::Color color, float ratio);

  // The pause before the retry that follows `failures` failed attempts (1 s, doubling, at most 60
  // s).
  static float RetryPause(int failures);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static std::string_view Trim(std::string_view text);

  static inline engine::Ref<DataManager> instance;
  bool registered_ = false;
};

template <class T>
T DataManager::GetEnumFromString(std::string_view value) {
  if constexpr (!std::is_enum_v<T>) {
    throw std::invalid_argument("T must be an enumerated type");
  } else {
    const std::string_view wanted = Trim(value);
    const engine::EnumValueName* smallest = nullptr;
    const engine::EnumValueName* match = nullptr;
    for (const engine::EnumValueName& entry : engine::EnumNames<T>::values) {
      if (smallest == nullptr || entry.value < smallest->value) smallest = &entry;
      if (EqualsIgnoringCase(entry.name, wanted) &&
          (match == nullptr || entry.value < match->value))
        match = &entry;
    }
    if (match != nullptr) return static_cast<T>(match->value);
    return smallest != nullptr ? static_cast<T>(smallest->value) : T{};
  }
}

}  // namespace kit
