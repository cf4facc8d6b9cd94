/*
 * Loads a tab-separated list of promoted apps and chooses which one a panel shows next. OnCreate
 * serves the cached copy at once; OnStart then begins a routine that compares the server's version
 * date with the stored one and fetches the list only when needed. Both paths end in Finish, which
 * parses the text into a boost list and a normal list. LoadNativeData picks an entry from the
 * active list, using an index, a show count and a clicked flag kept in the settings store, and
 * starts loading its video.
 */
#include "kit/services/house_ad_manager.h"

#include <algorithm>
#include <cctype>

#include "kit/services/data_manager.h"
#include "kit/services/device_manager.h"
#include "kit/services/list_text.h"
#include "kit/services/publish_manager.h"
#include "platform/core/entity.h"
#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/device_info.h"
#include "platform/video/video_player.h"

namespace {

constexpr const char* kNativeIndex = "NativeIndex";
constexpr const char* kNativeShowNum = "NativeShowNum";
constexpr const char* kNativeClicked = "NativeClicked";
constexpr const char* kPopupState = "HouseAdPopupState";
constexpr const char* kPackagePrefix = "com.tolvane.";

engine::SettingsStore* Settings() {
  engine::Runtime* rt = engine::Runtime::CurrentOrNull();
  return rt != nullptr ? &rt->Settings() : nullptr;
}

int GetInt(const char* key, int def) {
  engine::SettingsStore* s = Settings();
  // Without a runtime reads give the default and writes are dropped, so the accessors below can be
  // called at any time.
  return s != nullptr ? s->GetInt(key, def) : def;
}

void SetInt(const std::string& key, int value) {
  if (engine::SettingsStore* s = Settings()) s->SetInt(key, value);
}

bool IsCalendarDate(int year, int month, int day, int hour) {
  // The year range is tested first, so the platform's calendar check sees plausible years only.
  return year >= 1900 && year <= 2200 && engine::IsCalendarDate({year, month, day, hour, 0, 0});
}

// The date of four stored parts ("<prefix>Year" ...), the release date's parts by default.
engine::TimePoint StoredDate(const std::string& prefix) {
  // Each part falls back on its own to the matching part of the release date. Without a
  // PublishManager the fallback is 0, and year 0 fails the calendar check.
  const PublishManager* publish = PublishManager::Instance();
  const int year = GetInt((prefix + "Year").c_str(), publish ? publish->releaseYear : 0);
  const int month = GetInt((prefix + "Month").c_str(), publish ? publish->releaseMonth : 0);
  const int day = GetInt((prefix + "Day").c_str(), publish ? publish->releaseDay : 0);
  const int hour = GetInt((prefix + "Hour").c_str(), publish ? publish->releaseHour : 0);
  // The earliest time point stands for "no date": it is older than a real server date, so the list
  // counts as outdated and is fetched.
  if (!IsCalendarDate(year, month, day, hour)) return engine::TimePoint::min();
  return engine::FromLocal({year, month, day, hour, 0, 0});
}

void StoreDate(const std::string& prefix, engine::TimePoint date) {
  // The parts are local time, matching FromLocal in StoredDate. Minutes and seconds are not
  // stored, so 14:35 reads back as 14:00.
  const engine::LocalDateTime local = engine::ToLocal(date);
  SetInt(prefix + "Year", local.year);
  SetInt(prefix + "Month", local.month);
  SetInt(prefix + "Day", local.day);
  SetInt(prefix + "Hour", local.hour);
}

std::string_view Column(const std::vector<std::string>& columns, size_t i) {
  // A short row gives an empty view instead of an out-of-range read. The view points into
  // `columns`, so it must not outlive that vector.
  return i < columns.size() ? std::string_view(columns[i]) : std::string_view();
}

// A data file names the video folder in row 0's second column; a page that does not
// (an error or log-in page served in its place) is no list.
bool LooksLikeList(std::string_view text) {
  std::string_view row0 = text.substr(0, text.find('\n'));
  // With Windows line ends, a row 0 whose second column is empty would otherwise yield "\r" there
  // and pass for a list.
  if (!row0.empty() && row0.back() == '\r') row0.remove_suffix(1);
  return !Column(SplitText(row0, '\t'), 1).empty();
}

}  // namespace

void HouseAdManager::Fields(engine::FieldVisitor& visit) {
  visit("nativeVersionTextFile", nativeVersionTextFile);
  visit("nativeDataTextFile", nativeDataTextFile);
  visit("defaultShowNum", defaultShowNum);
  visit("clickedShowNum", clickedShowNum);
}

void HouseAdManager::OnCreate() {
  // A duplicate stays unregistered, so OnStart loads nothing for it and OnDestroy leaves the live
  // instance in place.
  if (HouseAdManager* live = instance(); live != nullptr && live != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance_ = this;
  registered_ = true;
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
  // An unusable or empty cache file leaves loadedNativeData false until the load from the server
  // finishes.
  if (std::string cached =
          DataManager::IsUsableCacheFile(cachePath) ? engine::files::ReadAllText(cachePath) : "";
      !cached.empty()) {
    engine::Log::Info("HouseAdManager: the promoted apps are read from the cache " + cachePath);
    Finish(cached, false);
  }
}

void HouseAdManager::OnDestroy() {
  if (registered_ && instance_.Raw() == this) instance_.Reset();
}

void HouseAdManager::OnStart() {
  if (!registered_) return;
  // Stricter than the test in OnCreate: the version file's name is needed as well, so without it a
  // cached list can still be served but no load is started.
  if (PublishManager::Domain().empty() || nativeVersionTextFile.empty() ||
      nativeDataTextFile.empty()) {
    engine::Log::Info("HouseAdManager: no data server is set; no promoted apps are shown");
    return;
  }
  StartTask(LoadNativeDataRoutine());
}

// Waits for a connection, checking once a second, then runs version check, optional download and
// Finish in that order. A reply that cannot be used does not stop it, so Finish is reached in each
// case after the wait.
engine::Routine HouseAdManager::LoadNativeDataRoutine() {
  while (!DeviceManager::InternetEnabled()) co_await engine::WaitRealSeconds{1};
  // The fetching routine fills this shared string while this one is suspended, so it is read only
  // after the co_await.
  auto version = std::make_shared<std::string>();
  engine::Routine fetchVersion =
      DataManager::LoadWebTextRoutine(version, ServerUrl(nativeVersionTextFile));
  co_await fetchVersion;
  const std::optional<engine::TimePoint> date = DataManager::GetDateTime(*version);
  if (date) nativeUpdateDate = *date;
  const std::string cachePath = CachePath(nativeDataTextFile);
  const bool cached = DataManager::IsUsableCacheFile(cachePath);
  std::string text;
  // Without a usable cache the list is fetched even when the version is unreadable. With one, a
  // stored date equal to the server's counts as current, and a date one day older leads to a
  // download.
  if (cached && (!date || LastUpdateHouseAdNative() >= *date)) {
    // Current, or the server's version cannot be read: the cached list serves.
    text = engine::files::ReadAllText(cachePath);
  } else {
    auto data = std::make_shared<std::string>();
    engine::Routine fetchData =
        DataManager::LoadWebTextRoutine(data, ServerUrl(nativeDataTextFile));
    co_await fetchData;
    if (LooksLikeList(*data)) {
      // The folder has to exist before the file can be written into it.
      DataManager::FindAndCreateFolder(cachePath);
      // The date is stored only with the file it belongs to.
      if (engine::files::WriteAllText(cachePath, *data) && date) UpdateLastHouseAdNativeDate(*date);
      // The fetched text is used in this run even if writing the cache failed; the stored date
      // then stays as it was.
      text = std::move(*data);
    } else {
      engine::Log::Warning("HouseAdManager: " + ServerUrl(nativeDataTextFile) +
                           " is not a list of promoted apps; it is not kept");
      // A cached file that reaches this point is older than the server's version, yet it is
      // preferred to a reply that is no list.
      text = cached ? engine::files::ReadAllText(cachePath) : std::move(*data);
    }
  }
  Finish(text, true);
}

void HouseAdManager::Finish(const std::string& text, bool online) {
  LoadNativeDatas(text);
  // Set after parsing and before the action runs, so listeners find the lists filled and the flag
  // true.
  loadedNativeData = true;
  engine::Log::Info("HouseAdManager: " + std::to_string(nativeBoostDatas.size()) + " boost and " +
                    std::to_string(nativeNormalDatas.size()) + " normal promoted apps" +
                    (online ? "" : " (cached)"));
  // `online` marks the pass made by the server routine, even if that pass ended up using the
  // cached text. The early pass from OnCreate does not invoke the action.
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
  // A name containing "http" is taken as a full address and must pass IsWebUrl; other names are
  // joined to the folder from row 0, which must itself be a web address.
  if (name.find("http") != std::string::npos) return IsWebUrl(name) ? name : "";
  if (name.empty() || !IsWebUrl(nativeVideoFolderUrl)) return "";
  return nativeVideoFolderUrl + "/" + name;
}

std::string HouseAdManager::VideoCacheName(const HouseAdNativeData& data) {
  if (VideoUrl(data).empty()) return "";
  std::string_view name = data.videoFileName;
  const size_t separator = name.find_last_of("/\\");
  // Keeps the last path segment, so "clips/a.mp4" is cached as "a.mp4" directly in the cache
  // folder.
  if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
  // "." and ".." name folders and a trailing separator leaves nothing, so none of them can serve
  // as a file name.
  if (name.empty() || name == "." || name == "..") return "";
  return std::string(name);
}

HouseAdNativeData HouseAdManager::MakeData(const std::vector<std::string>& columns) {
  HouseAdNativeData data;
  data.androidPackageName = std::string(Column(columns, 1));
  // A short name such as "puzzle" gets kPackagePrefix put in front; a name that already has a dot
  // is kept.
  if (data.androidPackageName.find('.') == std::string::npos)
    data.androidPackageName = kPackagePrefix + data.androidPackageName;
  const std::string_view link = Column(columns, 2);
  // If the column holds no web address, the link is built from the store prefix and the escaped
  // package name, which is why the name is completed first.
  data.androidStoreLink = IsWebUrl(link) ? std::string(link)
                                         : PublishManager::AndroidStorePrefix() +
                                               engine::Device::EscapeURL(data.androidPackageName);
  data.iosPackageName = std::string(Column(columns, 3));
  data.iosStoreLink = std::string(Column(columns, 4));
  data.videoFileName = std::string(Column(columns, 5));
  data.gameName = std::string(Column(columns, 6));
  data.contents = std::string(Column(columns, 7));
  // Asked once per parse: an app installed later still counts as not installed until the list is
  // read again.
  data.installed = DeviceManager::IsPackageInstalled(data.androidPackageName);
  return data;
}

void HouseAdManager::LoadNativeDatas(std::string_view text) {
  nativeBoostDatas.clear();
  nativeNormalDatas.clear();
  haveToShowNativeBoost = false;
  haveToShowNativeNormal = false;
  const std::vector<std::string> rows = SplitRows(text);
  // Column returns a view into a temporary vector, so it is copied into a string within the same
  // expression. Row 1 is not read; entries start at row 2.
  nativeVideoFolderUrl = std::string(Column(SplitText(rows[0], '\t'), 1));
  // Reads entries from `row` up to a row whose column 1 is empty; answers that row's index.
  auto readSection = [&](size_t row, std::vector<HouseAdNativeData>& into) {
    for (; row < rows.size(); ++row) {
      const std::vector<std::string> columns = SplitText(rows[row], '\t');
      if (Column(columns, 1).empty()) break;
      into.push_back(MakeData(columns));
    }
    return row;
  };
  // With entries in rows 2 to 4 and an empty column 1 in row 5, this returns 5 and the normal list
  // starts at row 6. Without such a row it returns rows.size(), and the second section stays
  // empty.
  const size_t boostEnd = readSection(2, nativeBoostDatas);
  readSection(boostEnd + 1, nativeNormalDatas);
  auto someNotInstalled = [](const std::vector<HouseAdNativeData>& list) {
    return std::any_of(list.begin(), list.end(), [](const auto& d) { return !d.installed; });
  };
  // The boost list is the active one while it holds an app that is not installed; once this is
  // false the normal list takes over.
  haveToShowNativeBoost = someNotInstalled(nativeBoostDatas);
  haveToShowNativeNormal = someNotInstalled(nativeNormalDatas);
}

int HouseAdManager::LoadNativeData(engine::VideoPlayer* video, engine::RawImage* /*image*/,
                                   std::string& storeLink, std::string& gameName,
                                   std::string& contents, bool& haveToLoad) {
  HouseAdManager* self = instance();
  // 0 is also the answer when there is nothing to show, so the index alone does not prove that an
  // entry exists; ActiveEntry does.
  if (self == nullptr) return 0;
  const std::vector<HouseAdNativeData>& list =
      haveToShowNativeBoost ? nativeBoostDatas : nativeNormalDatas;
  if (list.empty()) return 0;
  const int size = static_cast<int>(list.size());
  int index = NativeIndex();
  // A stored index from a longer list of an earlier run.
  if (index < 0 || index >= size) index = 0;
  // A click on the current entry switches its quota from defaultShowNum to clickedShowNum.
  const int limit = NativeClicked() ? self->clickedShowNum : self->defaultShowNum;
  // The entry stays while its count is below the quota and its app is not installed. The count is
  // only read and reset here, not raised.
  if (NativeShowNum() < limit && !list[index].installed) {
    // The caller already has this entry, so the output strings and the video are left untouched.
    if (!haveToLoad) return index;
  } else {
    // Count and clicked flag belong to one entry, so both restart when the choice moves on.
    SetNativeShowNum(0);
    SetNativeClicked(false);
    const int stored = index;
    index = (index + 1) % size;
    // Skips installed apps, wrapping at the end: with 3 entries, stored index 1 and entry 2
    // installed, it goes to 2 and then 0. At most `size` steps are made, so it ends even if each
    // app is installed.
    for (int i = 0; i < size && list[index].installed; ++i) index = (index + 1) % size;
    // If the search found nothing to promote, the entry shown before is kept.
    if (list[index].installed) index = stored;
    SetNativeIndex(index);
    haveToLoad = true;
  }
  const HouseAdNativeData& entry = list[index];
  const std::string url = VideoUrl(entry);
  const std::string cacheName = VideoCacheName(entry);
  // An entry without a usable video still fills in link, name and contents below.
  if (url.empty() || cacheName.empty()) {
    engine::Log::Warning("HouseAdManager: \"" + entry.gameName + "\" has no video that can be " +
                         "fetched (\"" + entry.videoFileName + "\")");
  } else if (video != nullptr) {
    // The task runs on the manager and not on the panel that asked for the video.
    self->StartTask(DataManager::LoadCachedWebVideoRoutine(
        CachePath(cacheName), url, engine::Ref<engine::VideoPlayer>(video), nullptr));
  }
  storeLink = entry.androidStoreLink;
  gameName = entry.gameName;
  contents = entry.contents;
  // Tells the caller the entry is delivered; passing the same variable again returns early until
  // the entry changes.
  haveToLoad = false;
  return index;
}

const HouseAdNativeData* HouseAdManager::ActiveEntry(int index) {
  // The same choice of list as in LoadNativeData, so an index from there fits here. The returned
  // pointer refers into the list and is invalid after the next LoadNativeDatas.
  const std::vector<HouseAdNativeData>& list =
      haveToShowNativeBoost ? nativeBoostDatas : nativeNormalDatas;
  return index >= 0 && index < static_cast<int>(list.size()) ? &list[index] : nullptr;
}

bool HouseAdManager::CheckAndroidVersion() {
  int version = 0;
  // An unreadable version counts as new enough; a readable one passes from 21 up, so 20 fails.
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

engine::TimePoint HouseAdManager::LastUpdateHouseAdNative() {
  // Until a date is stored this is the release date, so a server list newer than the release is
  // fetched.
  return StoredDate("HouseAdNative");
}

void HouseAdManager::UpdateLastHouseAdNativeDate(engine::TimePoint date) {
  StoreDate("HouseAdNative", date);
}

bool HouseAdManager::HouseAdPopupState() {
  // On by default, and a stored value other than 1 means off, unlike NativeClicked, where a
  // nonzero value means true.
  return GetInt(kPopupState, 1) == 1;
}

void HouseAdManager::SetHouseAdPopupState(bool value) {
  SetInt(kPopupState, value ? 1 : 0);
}

engine::TimePoint HouseAdManager::LastUpdateHouseAdPopup() {
  // Uses its own keys, "HouseAdPopupYear" and so on, so the popup's date and the list's date do
  // not overwrite each other.
  return StoredDate("HouseAdPopup");
}

void HouseAdManager::UpdateLastHouseAdPopupDate(engine::TimePoint date) {
  StoreDate("HouseAdPopup", date);
}
