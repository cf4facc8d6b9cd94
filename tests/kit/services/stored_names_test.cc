// Every stored settings key of the kit, under its exact name and type: a settings
// file of an earlier version is read by these names, so a renamed, re-cased or
// re-typed key loses the player's data without any other test noticing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kit/services/access_manager.h"
#include "kit/services/device_manager.h"
#include "kit/services/house_ad_manager.h"
#include "kit/services/io_game_manager.h"
#include "kit/services/sound_manager.h"
#include "platform/core/local_time.h"
#include "platform/storage/settings_store.h"
#include "support/probe.h"

using namespace kit;

namespace {

using engine::FromLocal;
using engine::ToLocal;

// What the store holds under exactly `key`, as "type:value"; "" when nothing.
std::string Stored(engine::SettingsStore& store, const std::string& key) {
  // Going through all the entries, instead of asking a typed getter, shows the stored type too: a
  // key saved as a float where an int is expected gives a different text here, not a converted
  // value. The comparison is case-sensitive.
  for (const auto& e : store.All())
    if (e.key == key) return std::string(engine::SettingsTypeName(e.type)) + ":" + e.text;
  // An empty answer cannot equal any expected text, as those all begin with a type and a colon, so
  // a key that was never written fails the check.
  return "";
}

// One row checks a key in both directions: write must produce written, and read must return
// seeded. Numbers and texts mostly use different values for the two, such as 7 and 9 for
// AccessDayNum, so that a reading cannot be mistaken for the written value.
struct StoredKey {
  const char* key;
  std::function<void()> write;        // through the kit's own property
  const char* written;                // what the store then holds under `key`
  const char* seeded;                 // put under `key` as another version of the app would
  std::function<std::string()> read;  // the property's reading, to compare with `seeded`
};

// A bool argument converts to 0 or 1, the same text that flags have in the store.
std::string Int(int v) {
  return std::to_string(v);
}

// The date parts share a prefix; a seeded part is read back with the others valid.
std::string DatePart(engine::TimePoint t, char part) {
  // The parts are compared in local time, matching the dates below, which are built with
  // FromLocal.
  const engine::LocalDateTime l = ToLocal(t);
  // Any letter other than Y, M or D selects the hour; the table passes H for it.
  return Int(part == 'Y' ? l.year : part == 'M' ? l.month : part == 'D' ? l.day : l.hour);
}

// All eight parts of these two dates differ from one another, so a swapped part, or a native date
// stored under a popup key, shows up as a wrong number.
const engine::TimePoint kNativeDate = FromLocal({2027, 8, 9, 10, 0, 0});
const engine::TimePoint kPopupDate = FromLocal({2028, 11, 12, 13, 0, 0});

// The test covers only the keys listed here, so a new stored property needs its own row. The float
// values are exact binary fractions, such as 0.125, which keeps their stored text short and free
// of rounding. Each date row names a single key, although four rows share one update call, so a
// failure points to the exact part.
const StoredKey kKitKeys[] = {
    {"FirstAccess", [] { AccessManager::SetFirstAccess(false); }, "int:0", "int:0",
     [] { return Int(AccessManager::FirstAccess()); }},
    {"AccessDayNum", [] { AccessManager::SetAccessDayNum(7); }, "int:7", "int:9",
     [] { return Int(AccessManager::AccessDayNum()); }},
    {"AccessDayInRowNum", [] { AccessManager::SetAccessDayInRowNum(4); }, "int:4", "int:5",
     [] { return Int(AccessManager::AccessDayInRowNum()); }},
    {"LastAccess",
     [] {
       // Single-digit parts show that the stored text is zero-padded: month 3 and hour 5 become 03
       // and 05.
       AccessManager::SetLastAccess(FromLocal({2026, 3, 4, 5, 6, 7}));
     },
     "string:2026-03-04T05:06:07", "string:2025-01-02T03:04:05",
     [] { return engine::FormatLocalDateTime(AccessManager::LastAccess()); }},
    {"Social", [] { AccessManager::SetSocial(true); }, "int:1", "int:1",
     [] { return Int(AccessManager::Social()); }},
    {"RateApp", [] { AccessManager::SetRateApp(true); }, "int:1", "int:1",
     [] { return Int(AccessManager::RateApp()); }},
    {"TodayRateApp", [] { AccessManager::SetTodayRateApp(true); }, "int:1", "int:1",
     [] { return Int(AccessManager::TodayRateApp()); }},
    {"UseVibrate", [] { DeviceManager::SetUseVibrate(false); }, "int:0", "int:0",
     [] { return Int(DeviceManager::UseVibrate()); }},
    {"Name", [] { DeviceManager::Name("Sniper Kim"); }, "string:Sniper Kim", "string:Lee",
     [] { return DeviceManager::Name(); }},
    {"CountryName", [] { DeviceManager::SetCountryName("Korea"); }, "string:Korea", "string:France",
     [] { return DeviceManager::CountryName(); }},
    {"VolumeOneShot", [] { SoundManager::VolumeOneShot(0.25f); }, "float:0.25", "float:0.5",
     [] { return std::to_string(SoundManager::VolumeOneShot()); }},
    {"VolumeLoop", [] { SoundManager::VolumeLoop(0.75f); }, "float:0.75", "float:0.5",
     [] { return std::to_string(SoundManager::VolumeLoop()); }},
    {"PreVolumeOneShot", [] { SoundManager::PreVolumeOneShot(0.125f); }, "float:0.125", "float:0.5",
     [] { return std::to_string(SoundManager::PreVolumeOneShot()); }},
    {"PreVolumeLoop", [] { SoundManager::PreVolumeLoop(0.375f); }, "float:0.375", "float:0.5",
     [] { return std::to_string(SoundManager::PreVolumeLoop()); }},
    {"MuteOneShot", [] { SoundManager::MuteOneShot(true); }, "int:1", "int:1",
     [] { return Int(SoundManager::MuteOneShot()); }},
    {"MuteLoop", [] { SoundManager::MuteLoop(true); }, "int:1", "int:1",
     [] { return Int(SoundManager::MuteLoop()); }},
    {"NativeIndex", [] { HouseAdManager::SetNativeIndex(3); }, "int:3", "int:2",
     [] { return Int(HouseAdManager::NativeIndex()); }},
    {"NativeShowNum", [] { HouseAdManager::SetNativeShowNum(5); }, "int:5", "int:4",
     [] { return Int(HouseAdManager::NativeShowNum()); }},
    {"NativeClicked", [] { HouseAdManager::SetNativeClicked(true); }, "int:1", "int:1",
     [] { return Int(HouseAdManager::NativeClicked()); }},
    {"HouseAdPopupState", [] { HouseAdManager::SetHouseAdPopupState(false); }, "int:0", "int:0",
     [] { return Int(HouseAdManager::HouseAdPopupState()); }},
    {"HouseAdNativeYear", [] { HouseAdManager::UpdateLastHouseAdNativeDate(kNativeDate); },
     "int:2027", "int:2030",
     [] { return DatePart(HouseAdManager::LastUpdateHouseAdNative(), 'Y'); }},
    {"HouseAdNativeMonth", [] { HouseAdManager::UpdateLastHouseAdNativeDate(kNativeDate); },
     "int:8", "int:6", [] { return DatePart(HouseAdManager::LastUpdateHouseAdNative(), 'M'); }},
    {"HouseAdNativeDay", [] { HouseAdManager::UpdateLastHouseAdNativeDate(kNativeDate); }, "int:9",
     "int:7", [] { return DatePart(HouseAdManager::LastUpdateHouseAdNative(), 'D'); }},
    {"HouseAdNativeHour", [] { HouseAdManager::UpdateLastHouseAdNativeDate(kNativeDate); },
     "int:10", "int:8", [] { return DatePart(HouseAdManager::LastUpdateHouseAdNative(), 'H'); }},
    {"HouseAdPopupYear", [] { HouseAdManager::UpdateLastHouseAdPopupDate(kPopupDate); }, "int:2028",
     "int:2030", [] { return DatePart(HouseAdManager::LastUpdateHouseAdPopup(), 'Y'); }},
    {"HouseAdPopupMonth", [] { HouseAdManager::UpdateLastHouseAdPopupDate(kPopupDate); }, "int:11",
     "int:6", [] { return DatePart(HouseAdManager::LastUpdateHouseAdPopup(), 'M'); }},
    {"HouseAdPopupDay", [] { HouseAdManager::UpdateLastHouseAdPopupDate(kPopupDate); }, "int:12",
     "int:7", [] { return DatePart(HouseAdManager::LastUpdateHouseAdPopup(), 'D'); }},
    {"HouseAdPopupHour", [] { HouseAdManager::UpdateLastHouseAdPopupDate(kPopupDate); }, "int:13",
     "int:8", [] { return DatePart(HouseAdManager::LastUpdateHouseAdPopup(), 'H'); }},
    {"UsedNameMake", [] { IoGameManager::SetUsedNameMake("3,1"); }, "string:3,1", "string:2,0",
     [] { return IoGameManager::UsedNameMake(); }},
    {"UsedNameGenerated", [] { IoGameManager::SetUsedNameGenerated("4"); }, "string:4",
     "string:5,6", [] { return IoGameManager::UsedNameGenerated(); }},
};

// The kit's properties are static and take no store, so the test depends on them using the
// settings of the runtime that the base fixture sets up.
class KitStoredNames : public engine::test::RuntimeTest {
 protected:
  engine::SettingsStore& Store() { return rt->Settings(); }

  // Valid dates under both prefixes, so that one seeded part reads back through the rest.
  void SeedDates() {
    // The part names are appended to each prefix, giving keys such as HouseAdNativeYear. The
    // values 2025, 1, 2 and 3 differ from every seeded date part in the table, so a reading that
    // ignores the seeded key is noticed.
    for (const char* prefix : {"HouseAdNative", "HouseAdPopup"}) {
      const std::string p = prefix;
      Store().SetInt(p + "Year", 2025);
      Store().SetInt(p + "Month", 1);
      Store().SetInt(p + "Day", 2);
      Store().SetInt(p + "Hour", 3);
    }
  }
  void Put(const std::string& key, const std::string& typed) {
    // Only the first colon separates type from value, because a value may contain colons itself:
    // string:2025-01-02T03:04:05 splits into string and 2025-01-02T03:04:05.
    const size_t colon = typed.find(':');
    const std::string type = typed.substr(0, colon), value = typed.substr(colon + 1);
    // The type word picks the setter, so the value is stored with the type the row names. A word
    // other than these three stores nothing.
    if (type == "int") Store().SetInt(key, std::stoi(value));
    if (type == "float") Store().SetFloat(key, std::stof(value));
    if (type == "string") Store().SetString(key, value);
  }
};

// Writing and reading are checked apart, against the raw store. A plain round trip through the
// property would still pass after a key was renamed, since both sides would change together.
TEST_F(KitStoredNames, EachPropertyWritesAndReadsItsExactKey) {
  for (const StoredKey& k : kKitKeys) {
    // All rows run in one loop, so the trace is what names the key in a failure message.
    SCOPED_TRACE(k.key);
    // Rows must not see each other's data: the native date rows share one update call, and a value
    // left by one could satisfy the check of the next.
    Store().DeleteAll();
    k.write();
    EXPECT_EQ(Stored(Store(), k.key), k.written);

    // Clearing again removes what write stored, so the reading has to come from the seeded value.
    // This matters most for flags, where written and seeded are the same.
    Store().DeleteAll();
    // The dates go in before the row's own value. In the other order, a seeded HouseAdNativeMonth
    // of 6 would be overwritten with 1.
    SeedDates();
    Put(k.key, k.seeded);
    const std::string typed = k.seeded;
    std::string expected = typed.substr(typed.find(':') + 1);
    // The volume readers format with std::to_string, which prints six decimals, so the seeded 0.5
    // has to become 0.500000 before the texts can be compared.
    if (typed.rfind("float:", 0) == 0) expected = std::to_string(std::stof(expected));
    EXPECT_EQ(k.read(), expected);
  }
}

}  // namespace
