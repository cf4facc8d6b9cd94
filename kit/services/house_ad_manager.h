// HouseAdManager: cross-promotion of the publisher's other apps. It downloads the
// tab-separated list of promoted apps from the publisher's data server (after its
// version file says the list changed), keeps it in the cache folder, tells which of
// those apps are installed, and rotates through the others: boost entries first,
// while any boost app is not installed, otherwise the normal entries; an entry
// stays current for `defaultShowNum` shows (`clickedShowNum` once clicked).
//
// The list is downloaded text, so nothing in it is trusted: short rows read as
// empty columns, a video name becomes one file name inside the cache folder, and
// only http(s) addresses are fetched or opened. With no data server set, nothing
// is requested and nothing is shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/fields.h"
#include "platform/core/local_time.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {
class RawImage;
class VideoPlayer;
}  // namespace engine

namespace kit {

struct HouseAdNativeData {
  std::string androidPackageName;
  std::string androidStoreLink;
  std::string iosPackageName;
  std::string iosStoreLink;
  std::string videoFileName;
  std::string gameName;
  std::string contents;
  bool installed = false;
};

class HouseAdManager : public engine::Component {
 public:
  static HouseAdManager* Instance() { return instance_.Get(); }

  // File names on the server (below the domain's controller folder); the data
  // file's name is also its cache file's name.
  std::string nativeVersionTextFile;
  std::string nativeDataTextFile;
  int defaultShowNum = 3;
  int clickedShowNum = 6;

  static const std::string& NativeVideoFolderUrl() { return nativeVideoFolderUrl; }
  static bool HaveToShowNativeBoost() { return haveToShowNativeBoost; }
  static bool HaveToShowNativeNormal() { return haveToShowNativeNormal; }
  static const std::vector<HouseAdNativeData>& NativeBoostDatas() { return nativeBoostDatas; }
  static const std::vector<HouseAdNativeData>& NativeNormalDatas() { return nativeNormalDatas; }
  static bool LoadedNativeData() { return loadedNativeData; }
  // Plain flags for callers; nothing here sets them.
  static inline bool ExistNotInstalledNativeVideo = false;
  static inline bool ExistNotInstalledNativeImage = false;
  // The date the version file gave, when it gave one.
  static inline engine::TimePoint nativeUpdateDate{};
  // Fired after each successful load from the server (a panel listens until it is destroyed).
  static inline engine::Event<> LoadNativeDataEndAction;

  // The stored rotation: "NativeIndex", "NativeShowNum", "NativeClicked".
  static int NativeIndex();
  static void SetNativeIndex(int value);
  static int NativeShowNum();
  static void SetNativeShowNum(int value);
  static bool NativeClicked();
  static void SetNativeClicked(bool value);
  // The date of the cached data file ("HouseAdNative" + Year, Month, Day, Hour; the
  // release date by default). Parts that form no date read as the earliest moment.
  static engine::TimePoint LastUpdateHouseAdNative();
  static void UpdateLastHouseAdNativeDate(engine::TimePoint date);
  // "HouseAdPopupState": true only when exactly 1.
  static bool HouseAdPopupState();
  static void SetHouseAdPopupState(bool value);
  static engine::TimePoint LastUpdateHouseAdPopup();
  static void UpdateLastHouseAdPopupDate(engine::TimePoint date);

  // Chooses the entry to show and starts loading its video into `video`; answers
  // its index. The last four are in and out. `image` is not used. An empty active
  // list answers 0 and does nothing.
  static int LoadNativeData(engine::VideoPlayer* video, engine::RawImage* image,
                            std::string& storeLink, std::string& gameName, std::string& contents,
                            bool& haveToLoad);
  // The entry at `index` of the list the rotation runs over now; null outside it.
  static const HouseAdNativeData* ActiveEntry(int index);
  // True when the Android version cannot be told or its API level is above 20.
  static bool CheckAndroidVersion();

  // Where the data file is kept (under its own name in the cache folder).
  static std::string CachePath(std::string_view fileName);
  // Where an entry's video is kept: its cache name in the cache folder's "videos" folder,
  // apart from the list, so no video name can replace it; empty without a video.
  static std::string VideoCachePath(const HouseAdNativeData& data);
  // The cache file name of an entry's video (one file-name component); empty when
  // the entry has no video this system fetches.
  static std::string VideoCacheName(const HouseAdNativeData& data);
  // The address the entry's video is fetched from, the name percent-encoded into the
  // folder's address; empty when there is none or the web client would refuse it.
  static std::string VideoUrl(const HouseAdNativeData& data);
  // An absolute http or https address.
  static bool IsWebUrl(std::string_view url);

  // Parses a data file into the two lists (replacing what they held). Only its first
  // kMaxListRows rows (and first MiB) are read.
  static void LoadNativeDatas(std::string_view text);
  static constexpr size_t kMaxListRows = 1000;
  // Rows the last parse read (never more than kMaxListRows).
  static size_t LastRowsRead() { return lastRowsRead; }
  // A game name as shown and logged: control characters (NUL among them) dropped, malformed
  // UTF-8 as U+FFFD, at most kMaxGameNameChars characters (the last an ellipsis when cut).
  static std::string CleanName(std::string_view text);
  static constexpr size_t kMaxGameNameChars = 100;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  engine::Routine LoadNativeDataRoutine();
  // The server address of a file below the controller folder.
  static std::string ServerUrl(const std::string& fileName);
  static HouseAdNativeData MakeData(const std::vector<std::string>& columns);
  static void Finish(const std::string& text, bool online);

  static inline engine::Ref<HouseAdManager> instance_;
  static inline std::string nativeVideoFolderUrl;
  static inline bool haveToShowNativeBoost = false;
  static inline bool haveToShowNativeNormal = false;
  static inline std::vector<HouseAdNativeData> nativeBoostDatas;
  static inline std::vector<HouseAdNativeData> nativeNormalDatas;
  static inline bool loadedNativeData = false;
  static inline size_t lastRowsRead = 0;
  bool registered_ = false;
};

}  // namespace kit
