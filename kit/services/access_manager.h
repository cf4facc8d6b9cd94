// AccessManager: how the user comes back to the app — the days on which it was
// started, the moment it last lost focus, the time spent away and a few one-time
// flags other screens set. Everything but the time away lives in stored
// settings, so it can be read and written from anywhere, with or without the
// component (which counts the days and stamps the focus loss).
#pragma once

#include "platform/core/component.h"
#include "platform/core/local_time.h"
#include "platform/core/object.h"

namespace kit {

class AccessManager : public engine::Component {
 public:
  static AccessManager* Instance() { return instance_.Get(); }

  // From the last recorded focus loss to the creation of the component; in memory only.
  static engine::TimeSpan OfflineTime() { return offlineTime; }
  static void SetOfflineTime(engine::TimeSpan span) { offlineTime = span; }

  // "FirstAccess": true until a caller clears it.
  static bool FirstAccess();
  static void SetFirstAccess(bool value);
  // "AccessDayNum": starts that fell on a later calendar day than the last focus loss.
  static int AccessDayNum();
  static void SetAccessDayNum(int value);
  // "AccessDayInRowNum": kept for callers; nothing here changes it.
  static int AccessDayInRowNum();
  static void SetAccessDayInRowNum(int value);
  // "LastAccess": the last focus loss, local time; now when nothing readable is stored.
  static engine::TimePoint LastAccess();
  static void SetLastAccess(engine::TimePoint moment);
  // "Social": the user went through the social-page flow.
  static bool Social();
  static void SetSocial(bool value);
  // "RateApp": the user submitted a rating.
  static bool RateApp();
  static void SetRateApp(bool value);
  // "TodayRateApp": set by callers, cleared on the first start of each new day.
  static bool TodayRateApp();
  static void SetTodayRateApp(bool value);

  void OnCreate() override;
  void OnStart() override;
  void OnAppFocus(bool focused) override;
  void OnAppQuit() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<AccessManager> instance_;
  enum class Stored { Absent, Read, Unreadable };
  // The stored "LastAccess": the culture-free form, else the general form of
  // the user's culture (older builds wrote that).
  static Stored ReadLastAccess(engine::TimePoint& moment);

  static inline engine::TimeSpan offlineTime{};
  bool registered_ = false;
};

}  // namespace kit
