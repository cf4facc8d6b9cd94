/*
 * Keeps the visit records in the current runtime's settings and updates them from the component's
 * lifecycle. OnCreate turns the stored last access into the time away, OnStart compares it with
 * today to count a new day, and losing focus or quitting overwrites it with the present moment.
 * Both start steps therefore need the old value, before the first overwrite. Without a current
 * runtime the getters fall back to defaults and the setters do nothing.
 */
#include "kit/services/access_manager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/locale.h"
#include "platform/device/regions.h"

namespace kit {

namespace {

constexpr const char* kFirstAccess = "FirstAccess";
constexpr const char* kAccessDayNum = "AccessDayNum";
constexpr const char* kAccessDayInRowNum = "AccessDayInRowNum";
constexpr const char* kLastAccess = "LastAccess";
constexpr const char* kSocial = "Social";
constexpr const char* kRateApp = "RateApp";
constexpr const char* kTodayRateApp = "TodayRateApp";

engine::SettingsStore* Store() {
  engine::Runtime* runtime = engine::Runtime::CurrentOrNull();
  return runtime != nullptr ? &runtime->Settings() : nullptr;
}

int GetInt(const char* key, int def) {
  engine::SettingsStore* store = Store();
  return store != nullptr ? store->GetInt(key, def) : def;
}

void SetInt(const char* key, int value) {
  if (engine::SettingsStore* store = Store()) store->SetInt(key, value);
}

// Flags are stored as the integers 1 and 0; a nonzero value reads as true.
bool GetBool(const char* key, bool def) {
  return GetInt(key, def ? 1 : 0) != 0;
}
void SetBool(const char* key, bool value) {
  SetInt(key, value ? 1 : 0);
}

engine::TimePoint Now() {
  return engine::LocalClock::CurrentNow();
}

}  // namespace

bool AccessManager::FirstAccess() {
  return GetBool(kFirstAccess, true);
}
void AccessManager::SetFirstAccess(bool value) {
  SetBool(kFirstAccess, value);
}
int AccessManager::AccessDayNum() {
  return GetInt(kAccessDayNum, 0);
}
void AccessManager::SetAccessDayNum(int value) {
  SetInt(kAccessDayNum, value);
}
int AccessManager::AccessDayInRowNum() {
  return GetInt(kAccessDayInRowNum, 1);
}
void AccessManager::SetAccessDayInRowNum(int value) {
  SetInt(kAccessDayInRowNum, value);
}
bool AccessManager::Social() {
  return GetBool(kSocial, false);
}
void AccessManager::SetSocial(bool value) {
  SetBool(kSocial, value);
}
bool AccessManager::RateApp() {
  return GetBool(kRateApp, false);
}
void AccessManager::SetRateApp(bool value) {
  SetBool(kRateApp, value);
}
bool AccessManager::TodayRateApp() {
  return GetBool(kTodayRateApp, false);
}
void AccessManager::SetTodayRateApp(bool value) {
  SetBool(kTodayRateApp, value);
}

// `moment` is written only when the result is Read; on Absent or Unreadable the caller's value
// stays.
AccessManager::Stored AccessManager::ReadLastAccess(engine::TimePoint& moment) {
  engine::Runtime* runtime = engine::Runtime::CurrentOrNull();
  if (runtime == nullptr || !runtime->Settings().HasKey(kLastAccess)) return Stored::Absent;
  const std::string text = runtime->Settings().GetString(kLastAccess);
  auto parsed = engine::ParseLocalDateTime(text);
  if (!parsed) {
    // A text such as 03/04 can name two different days, so the region decides the order of day and
    // month.
    const std::string& region = runtime->Service<engine::UserLocale>().Region();
    parsed = engine::ParseGeneralDateTime(text, engine::RegionDateOrder(region));
  }
  if (!parsed) return Stored::Unreadable;
  moment = *parsed;
  return Stored::Read;
}

engine::TimePoint AccessManager::LastAccess() {
  engine::TimePoint moment;
  return ReadLastAccess(moment) == Stored::Read ? moment : Now();
}

void AccessManager::SetLastAccess(engine::TimePoint moment) {
  if (engine::SettingsStore* store = Store())
    store->SetString(kLastAccess, engine::FormatLocalDateTime(moment));
}

void AccessManager::OnCreate() {
  // A second component turns its entity off and stays unregistered, so its later callbacks neither
  // count a day nor stamp the time.
  if (AccessManager* live = instance_.Get(); live != nullptr && live != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance_ = this;
  registered_ = true;

  const engine::TimePoint now = Now();
  // Starts as now, so an absent or unreadable record gives a time away of zero.
  engine::TimePoint last = now;
  if (ReadLastAccess(last) == Stored::Unreadable) {
    engine::Log::Warning("AccessManager: the stored \"LastAccess\" \"" +
                         GetRuntime().Settings().GetString(kLastAccess) +
                         "\" is not a date and time; this start counts as the first of a new day");
  }
  // A clock put back (or a move west) would make the time away negative.
  offlineTime = std::max(now - last, engine::TimeSpan::zero());
}

void AccessManager::OnStart() {
  if (!registered_) return;
  engine::TimePoint last;
  const Stored stored = ReadLastAccess(last);
  // Midnight is the border, not 24 hours: a last access at 23:50 and a start at 00:10 make a new
  // day, while 00:05 and 23:00 on one date do not.
  const engine::TimePoint today = engine::LocalMidnight(Now());
  // With nothing stored, as on a very first start, no day is counted.
  if (stored == Stored::Unreadable || (stored == Stored::Read && today > last)) {
    const int days = AccessDayNum();
    // The count stops at the largest int instead of overflowing.
    SetAccessDayNum(days < std::numeric_limits<int>::max() ? days + 1 : days);
    SetTodayRateApp(false);
  }
}

void AccessManager::OnAppFocus(bool focused) {
  if (registered_ && !focused) SetLastAccess(Now());
}

// A desktop window can close without losing focus first.
void AccessManager::OnAppQuit() {
  if (registered_) SetLastAccess(Now());
}

void AccessManager::OnDestroy() {
  // Only the component that registered itself clears the pointer, so destroying a duplicate leaves
  // the live one reachable.
  if (registered_ && instance_.Raw() == this) instance_.Reset();
}

}  // namespace kit
