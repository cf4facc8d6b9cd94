/*
 * Reads a tab-separated list of promoted apps, sorts it into boost and normal entries and picks
 * the one to show. OnCreate serves the cached copy through Finish; OnStart then starts a routine
 * that compares the server's version date with the stored one, downloads the list if needed and
 * runs Finish again, this time invoking the end action. LoadNativeData works on the parsed lists
 * and moves through them with an index, a show count and a clicked flag kept in the settings
 * store. Row 0 of the list supplies the video folder that VideoUrl needs for plain file names.
 */
#include "kit/services/house_ad_manager.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "kit/services/data_manager.h"
#include "kit/services/device_manager.h"
#include "kit/services/list_text.h"
#include "kit/services/publish_manager.h"
#include "platform/core/entity.h"
#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/device_info.h"
#include "platform/net/http_client.h"
#include "platform/ui/font.h"
#include "platform/video/video_player.h"

namespace kit {

namespace {

// Keys in the settings store: renaming one abandons the values already saved under it.
constexpr const char* kNativeIndex = "NativeIndex";
constexpr const char* kNativeShowNum = "NativeShowNum";
constexpr const char* kNativeClicked = "NativeClicked";
constexpr const char* kPopupState = "HouseAdPopupState";
constexpr const char* kPackagePrefix = "com.tolvane.";
constexpr const char* kVideoFolder = "videos";
// Only the first MiB of a list is read: a real one is a few KiB.
constexpr size_t kMaxListBytes = size_t{1} << 20;

// Null without a runtime; GetInt then answers its default and SetInt drops the value.
engine::SettingsStore* Settings() {
  engine::Runtime* rt = engine::Runtime::CurrentOrNull();
  return rt != nullptr ? &rt->Settings() : nullptr;
}

int GetInt(const char* key, int def) {
  engine::SettingsStore* s = Settings();
  return s != nullptr ? s->GetInt(key, def) : def;
}

void SetInt(const std::string& key, int value) {
  if (engine::SettingsStore* s = Settings()) s->SetInt(key, value);
}

// The year range also turns away the year 0 that StoredDate gets when nothing is stored and no
// PublishManager exists.
bool IsCalendarDate(int year, int month, int day, int hour) {
  return year >= 1900 && year <= 2200 && engine::IsCalendarDate({year, month, day, hour, 0, 0});
}

// The date of four stored parts ("<prefix>Year" ...), the release date's parts by default.
engine::TimePoint StoredDate(const std::string& prefix) {
  // Each part falls back on its own, so a key that is absent takes the release date's part while
  // the others keep their stored values.
  const PublishManager* publish = PublishManager::Instance();
  const int year = GetInt((prefix + "Year").c_str(), publish ? publish->releaseYear : 0);
  const int month = GetInt((prefix + "Month").c_str(), publish ? publish->releaseMonth : 0);
  const int day = GetInt((prefix + "Day").c_str(), publish ? publish->releaseDay : 0);
  const int hour = GetInt((prefix + "Hour").c_str(), publish ? publish->releaseHour : 0);
  // The earliest time point stands for "no date": it compares as older than a real server date, so
  // the list is fetched.
  if (!IsCalendarDate(year, month, day, hour)) return engine::TimePoint::min();
  return engine::FromLocal({year, month, day, hour, 0, 0});
}

// Writes local calendar parts down to the hour, under the same four keys and in the same time zone
// sense that StoredDate reads them.
void StoreDate(const std::string& prefix, engine::TimePoint date) {
  const engine::LocalDateTime local = engine::ToLocal(date);
  SetInt(prefix + "Year", local.year);
  SetInt(prefix + "Month", local.month);
  SetInt(prefix + "Day", local.day);
  SetInt(prefix + "Hour", local.hour);
}

// A row may have fewer columns than asked for; the missing ones read as empty. The view points
// into `columns`, so it must be used or copied before that vector goes away.
std::string_view Column(const std::vector<std::string>& columns, size_t i) {
  return i < columns.size() ? std::string_view(columns[i]) : std::string_view();
}

// A data file is text that names the video folder in row 0's second column; a page that
// does not (an error or log-in page served in its place) or binary bytes (a clip written
// over it) are no list.
bool LooksLikeList(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;
  // Without a line break find gives npos, and the minimum limits the first row to kMaxListBytes.
  std::string_view row0 = text.substr(0, std::min(text.find('\n'), kMaxListBytes));
  if (!row0.empty() && row0.back() == '\r') row0.remove_suffix(1);
  return !Column(SplitText(row0, '\t'), 1).empty();
}

// The cached list, or "" when there is none that still looks like one.
std::string ReadCachedList(const std::string& path) {
  if (!DataManager::IsUsableCacheFile(path)) return "";
  std::string text = engine::files::ReadAllText(path);
  if (LooksLikeList(text)) return text;
  engine::Log::Warning("HouseAdManager: the cached " + path +
                       " is not a list of promoted apps; it is fetched again");
  return "";
}

// The next row of `text` from `at` (CR LF read as LF), moving `at` past it.
std::string_view NextRow(std::string_view text, size_t& at) {
  // The last row may lack a line break; it then ends at the end of the text.
  const size_t end = std::min(text.find('\n', at), text.size());
  std::string_view row = text.substr(at, end - at);
  // Moving one past the end marks the text as used up. For "a\nb" (size 3) `at` goes 0, 2, 4, and
  // 4 > 3 tells LoadNativeDatas to stop.
  at = end + 1;
  if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
  return row;
}

// The unsigned parameter matters: isalnum is undefined for negative values, which bytes above 127
// would be as a signed char.
bool IsUnreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// A file name (with '/' between folders) as the path of an address: every byte but
// letters, digits, "-._~" and '/' percent-encoded, so blanks, "$()", '`', '#', '?', '%' and
// control bytes name the file they say.
std::string EncodePath(std::string_view name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    if (IsUnreserved(c) || c == '/') {
      out += static_cast<char>(c);
    } else {
      // The high four bits give the first digit and the low four the second: a blank, 0x20,
      // becomes "%20" and '%', 0x25, becomes "%25".
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

void HouseAdManager::Fields(engine::FieldVisitor& visit) {
  visit("nativeVersionTextFile", nativeVersionTextFile);
  visit("nativeDataTextFile", nativeDataTextFile);
  visit("defaultShowNum", defaultShowNum);
  visit("clickedShowNum", clickedShowNum);
}

void HouseAdManager::OnCreate() {
  // A second manager keeps registered_ false, so its OnStart starts no load and its OnDestroy
  // leaves the instance alone.
  if (HouseAdManager* live = Instance(); live != nullptr && live != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance_ = this;
  registered_ = true;
  // The lists and flags are static and can still hold what an earlier manager loaded, so they are
  // emptied before the early return below.
  nativeBoostDatas.clear();
  nativeNormalDatas.clear();
  haveToShowNativeBoost = false;
  haveToShowNativeNormal = false;
  loadedNativeData = false;
  nativeVideoFolderUrl.clear();
  // The cached list serves at once (offline, or while the server does not answer),
  // already for the panels made after this manager; the load from the server
  // replaces it.
  if (PublishManager::Domain().empty() || nativeDataTextFile.empty()) return;
  const std::string cachePath = CachePath(nativeDataTextFile);
  if (std::string cached = ReadCachedList(cachePath); !cached.empty()) {
    engine::Log::Info("HouseAdManager: the promoted apps are read from the cache " + cachePath);
    // Passing false fills the lists without invoking LoadNativeDataEndAction, which is kept for
    // the load from the server.
    Finish(cached, false);
  }
}

void HouseAdManager::OnDestroy() {
  if (registered_ && instance_.Raw() == this) instance_.Reset();
}

void HouseAdManager::OnStart() {
  if (!registered_) return;
  if (PublishManager::Domain().empty() || nativeVersionTextFile.empty() ||
      nativeDataTextFile.empty()) {
    engine::Log::Info("HouseAdManager: no data server is set; no promoted apps are shown");
    return;
  }
  StartTask(LoadNativeDataRoutine());
}

engine::Routine HouseAdManager::LoadNativeDataRoutine() {
  while (!DeviceManager::InternetEnabled()) co_await engine::WaitRealSeconds{1};
  // The fetch routine writes into this shared string, which is read only after the co_await.
  auto version = std::make_shared<std::string>();
  engine::Routine fetchVersion =
      DataManager::LoadWebTextRoutine(version, ServerUrl(nativeVersionTextFile));
  co_await fetchVersion;
  const std::optional<engine::TimePoint> date = DataManager::GetDateTime(*version);
  if (date) nativeUpdateDate = *date;
  const std::string cachePath = CachePath(nativeDataTextFile);
  std::string cachedList = ReadCachedList(cachePath);
  const bool cached = !cachedList.empty();
  std::string text;
  // Without a usable cached list the download runs whatever the dates say. With one, a stored date
  // of 10 May 08:00 against a server date of 08:00 keeps the cache, and a server date of 09:00
  // fetches.
  if (cached && (!date || LastUpdateHouseAdNative() >= *date)) {
    // Current, or the server's version cannot be read: the cached list serves.
    text = std::move(cachedList);
  } else {
    auto data = std::make_shared<std::string>();
    engine::Routine fetchData =
        DataManager::LoadWebTextRoutine(data, ServerUrl(nativeDataTextFile));
    co_await fetchData;
    if (LooksLikeList(*data)) {
      // The folder has to exist before the file is written. If the write fails, the date stays old
      // and the next run fetches again.
      DataManager::FindAndCreateFolder(cachePath);
      // The date is stored only with the file it belongs to.
      if (engine::files::WriteAllText(cachePath, *data) && date) UpdateLastHouseAdNativeDate(*date);
      text = std::move(*data);
    } else {
      engine::Log::Warning("HouseAdManager: " + ServerUrl(nativeDataTextFile) +
                           " is not a list of promoted apps; it is not kept");
      // An outdated cached list is preferred to a rejected answer. Finish runs in either case, so
      // those waiting for the end action are still told.
      text = cached ? std::move(cachedList) : std::move(*data);
    }
  }
  Finish(text, true);
}

void HouseAdManager::Finish(const std::string& text, bool online) {
  // The lists are filled before the flag is set and the action invoked, so listeners find the new
  // entries in place.
  LoadNativeDatas(text);
  loadedNativeData = true;
  engine::Log::Info("HouseAdManager: " + std::to_string(nativeBoostDatas.size()) + " boost and " +
                    std::to_string(nativeNormalDatas.size()) + " normal promoted apps" +
                    (online ? "" : " (cached)"));
  if (online) LoadNativeDataEndAction.Invoke();
}

std::string HouseAdManager::ServerUrl(const std::string& fileName) {
  return PublishManager::Domain() + "/" + PublishManager::ControllerFolder() + "/" + fileName;
}

std::string HouseAdManager::CachePath(std::string_view fileName) {
  return engine::Folders::TemporaryCachePath() + "/" + std::string(fileName);
}

bool HouseAdManager::IsWebUrl(std::string_view url) {
  auto startsWith = [&](std::string_view scheme) {
    return url.size() > scheme.size() &&
           DataManager::EqualsIgnoringCase(url.substr(0, scheme.size()), scheme);
  };
  return startsWith("http://") || startsWith("https://");
}

std::string HouseAdManager::VideoUrl(const HouseAdNativeData& data) {
  const std::string& name = data.videoFileName;
  std::string url;
  // A name with "http" anywhere in it is taken as a full address and must then begin with a web
  // scheme; it is not tried as a file in the video folder. Other names are appended to that
  // folder.
  if (name.find("http") != std::string::npos) {
    if (IsWebUrl(name)) url = engine::Device::EscapeForOpener(name);
  } else if (!name.empty() && IsWebUrl(nativeVideoFolderUrl)) {
    url = nativeVideoFolderUrl + "/" + EncodePath(name);
  }
  std::string why;
  // An address the HTTP client will not fetch is turned into "", so callers have one test for "no
  // video". The reason is not passed on.
  return url.empty() || engine::HttpClient::Fetches(url, why) ? url : "";
}

std::string HouseAdManager::VideoCacheName(const HouseAdNativeData& data) {
  if (VideoUrl(data).empty()) return "";
  std::string_view name = data.videoFileName;
  // Only the part after the last separator is kept, so "clips/a.mp4" is cached as "a.mp4". Names
  // that differ only in their folder therefore share one cache file. An empty part, "." and ".."
  // name no file and are refused.
  const size_t separator = name.find_last_of("/\\");
  if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
  if (name.empty() || name == "." || name == "..") return "";
  return std::string(name);
}

std::string HouseAdManager::VideoCachePath(const HouseAdNativeData& data) {
  const std::string name = VideoCacheName(data);
  return name.empty() ? "" : CachePath(std::string(kVideoFolder) + "/" + name);
}

std::string HouseAdManager::CleanName(std::string_view text) {
  std::u32string name;
  // A UTF-8 character takes at most four bytes, so the cut bounds the decoding work while leaving
  // room for kMaxGameNameChars characters.
  for (char32_t c : engine::DecodeUtf8(text.substr(0, kMaxGameNameChars * 4))) {
    if (c < 0x20 || (c >= 0x7f && c < 0xa0)) continue;  // NUL and other control characters
    // Reached only when one more printable character follows a full name; the ellipsis replaces
    // the last one kept, so the length stays at the limit.
    if (name.size() == kMaxGameNameChars) {
      name.back() = U'\u2026';
      break;
    }
    name.push_back(c);
  }
  return engine::EncodeUtf8(name);
}

HouseAdNativeData HouseAdManager::MakeData(const std::vector<std::string>& columns) {
  HouseAdNativeData data;
  data.androidPackageName = std::string(Column(columns, 1));
  // A short name without a dot gets the common prefix: "puzzle" becomes kPackagePrefix + "puzzle".
  // This comes first because the store link and the installed test below use the completed name.
  if (data.androidPackageName.find('.') == std::string::npos)
    data.androidPackageName = kPackagePrefix + data.androidPackageName;
  // A link that is no web address, an empty one included, is replaced by the store prefix and the
  // escaped package name.
  const std::string_view link = Column(columns, 2);
  data.androidStoreLink = IsWebUrl(link) ? std::string(link)
                                         : PublishManager::AndroidStorePrefix() +
                                               engine::Device::EscapeURL(data.androidPackageName);
  data.iosPackageName = std::string(Column(columns, 3));
  data.iosStoreLink = std::string(Column(columns, 4));
  data.videoFileName = std::string(Column(columns, 5));
  data.gameName = CleanName(Column(columns, 6));
  data.contents = std::string(Column(columns, 7));
  // Asked once, while the list is parsed: an app installed later counts as installed only after
  // the next parse.
  data.installed = DeviceManager::IsPackageInstalled(data.androidPackageName);
  return data;
}

// Expects the folder row, a heading, the boost entries, a row with an empty column 1 and then the
// normal entries. With rows folder, heading, A, B, separator, C, the boost list gets A and B and
// the normal list C. The separator row is consumed, so nothing else is skipped before C.
void HouseAdManager::LoadNativeDatas(std::string_view text) {
  nativeBoostDatas.clear();
  nativeNormalDatas.clear();
  haveToShowNativeBoost = false;
  haveToShowNativeNormal = false;
  // Rows are taken one at a time, at most kMaxListRows of them: a list of a hundred
  // thousand rows costs no more than one of a thousand.
  text = text.substr(0, kMaxListBytes);
  size_t at = 0;
  lastRowsRead = 0;
  auto nextRow = [&]() -> std::optional<std::string_view> {
    // `at` equal to the size still yields one empty row, the one after a final line break; only a
    // position beyond it ends the text.
    if (at > text.size() || lastRowsRead == kMaxListRows) return std::nullopt;
    ++lastRowsRead;
    return NextRow(text, at);
  };
  // Copied into a string at once, because the column vector lives only to the end of this
  // statement.
  nativeVideoFolderUrl = std::string(Column(SplitText(nextRow().value_or(""), '\t'), 1));
  nextRow();  // the boost heading
  // Reads entries up to a row whose column 1 is empty (or the end); answers whether it ended
  // at such a row.
  auto readSection = [&](std::vector<HouseAdNativeData>& into) {
    while (std::optional<std::string_view> row = nextRow()) {
      const std::vector<std::string> columns = SplitText(*row, '\t');
      if (Column(columns, 1).empty()) return true;
      into.push_back(MakeData(columns));
    }
    return false;
  };
  // The normal section is read only if the boost section ended at a separator; otherwise the text
  // or the row limit is already used up.
  if (readSection(nativeBoostDatas)) readSection(nativeNormalDatas);
  if (lastRowsRead == kMaxListRows && at <= text.size())
    engine::Log::Warning("HouseAdManager: the list has more than " + std::to_string(kMaxListRows) +
                         " rows; the rest are ignored");
  // False for an empty list, so a section without entries is not reported as having something to
  // show.
  auto someNotInstalled = [](const std::vector<HouseAdNativeData>& list) {
    return std::any_of(list.begin(), list.end(), [](const auto& d) { return !d.installed; });
  };
  haveToShowNativeBoost = someNotInstalled(nativeBoostDatas);
  haveToShowNativeNormal = someNotInstalled(nativeNormalDatas);
}

// Returns the index of the entry to show and fills the output strings only when it is loaded anew;
// an early return leaves them as they were. With `haveToLoad` true the current entry is loaded
// even if its turn is not over. Index 0 also comes back when there is no manager or no entry.
int HouseAdManager::LoadNativeData(engine::VideoPlayer* video, engine::RawImage* /*image*/,
                                   std::string& storeLink, std::string& gameName,
                                   std::string& contents, bool& haveToLoad) {
  HouseAdManager* self = Instance();
  if (self == nullptr) return 0;
  // The boost list is used while at least one of its apps is not installed; after that the normal
  // list takes over.
  const std::vector<HouseAdNativeData>& list =
      haveToShowNativeBoost ? nativeBoostDatas : nativeNormalDatas;
  if (list.empty()) return 0;
  const int size = static_cast<int>(list.size());
  int index = NativeIndex();
  // A stored index from a longer list of an earlier run.
  if (index < 0 || index >= size) index = 0;
  const int limit = NativeClicked() ? self->clickedShowNum : self->defaultShowNum;
  // An entry keeps its turn while its count is below the limit and its app is not installed. The
  // count is read and reset here but not raised, so that is up to the caller.
  if (NativeShowNum() < limit && !list[index].installed) {
    if (!haveToLoad) return index;
  } else {
    SetNativeShowNum(0);
    SetNativeClicked(false);
    const int stored = index;
    index = (index + 1) % size;
    // Skips installed apps, wrapping at the end: with three entries, index 2 and entry 0
    // installed, it goes to 0 and then 1. The bound on `i` ends the search when all are installed,
    // and the next line then returns to the entry it started from.
    for (int i = 0; i < size && list[index].installed; ++i) index = (index + 1) % size;
    if (list[index].installed) index = stored;
    SetNativeIndex(index);
    haveToLoad = true;
  }
  const HouseAdNativeData& entry = list[index];
  const std::string url = VideoUrl(entry);
  const std::string cachePath = VideoCachePath(entry);
  if (url.empty() || cachePath.empty()) {
    // Only the video is left out; the link, name and contents below are still handed over.
    engine::Log::Warning("HouseAdManager: \"" + entry.gameName + "\" has no video that can be " +
                         "fetched (\"" + entry.videoFileName + "\")");
  } else if (video != nullptr) {
    self->StartTask(DataManager::LoadCachedWebVideoRoutine(
        cachePath, url, engine::Ref<engine::VideoPlayer>(video), nullptr));
  }
  storeLink = entry.androidStoreLink;
  gameName = entry.gameName;
  contents = entry.contents;
  // Cleared so that a caller passing the same variable again gets the early return until the
  // entry's turn ends.
  haveToLoad = false;
  return index;
}

// Chooses the list by the same flag as LoadNativeData, so an index from there fits while the lists
// are unchanged. The pointer goes into that list and must not be kept across a reload, which
// clears it.
const HouseAdNativeData* HouseAdManager::ActiveEntry(int index) {
  const std::vector<HouseAdNativeData>& list =
      haveToShowNativeBoost ? nativeBoostDatas : nativeNormalDatas;
  return index >= 0 && index < static_cast<int>(list.size()) ? &list[index] : nullptr;
}

// A version that cannot be read counts as new enough; a readable one must be 21 or higher.
bool HouseAdManager::CheckAndroidVersion() {
  int version = 0;
  if (!DeviceManager::GetAndroidVersionNum(version)) return true;
  return version > 20;
}

int HouseAdManager::NativeIndex() {
  return GetInt(kNativeIndex, 0);
}

void HouseAdManager::SetNativeIndex(int value) {
  SetInt(kNativeIndex, value);
}

int HouseAdManager::NativeShowNum() {
  return GetInt(kNativeShowNum, 0);
}

void HouseAdManager::SetNativeShowNum(int value) {
  SetInt(kNativeShowNum, value);
}

bool HouseAdManager::NativeClicked() {
  return GetInt(kNativeClicked, 0) != 0;
}

void HouseAdManager::SetNativeClicked(bool value) {
  SetInt(kNativeClicked, value ? 1 : 0);
}

// Until a date has been stored this is the release date, or the earliest time point if its parts
// form no valid date.
engine::TimePoint HouseAdManager::LastUpdateHouseAdNative() {
  return StoredDate("HouseAdNative");
}

void HouseAdManager::UpdateLastHouseAdNativeDate(engine::TimePoint date) {
  StoreDate("HouseAdNative", date);
}

// On by default, and only the exact value 1 counts as on, unlike NativeClicked, where any value
// but 0 does.
bool HouseAdManager::HouseAdPopupState() {
  return GetInt(kPopupState, 1) == 1;
}

void HouseAdManager::SetHouseAdPopupState(bool value) {
  SetInt(kPopupState, value ? 1 : 0);
}

engine::TimePoint HouseAdManager::LastUpdateHouseAdPopup() {
  return StoredDate("HouseAdPopup");
}

void HouseAdManager::UpdateLastHouseAdPopupDate(engine::TimePoint date) {
  StoreDate("HouseAdPopup", date);
}

}  // namespace kit
