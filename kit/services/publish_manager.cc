/*
 * Loads the publisher's settings into the one registered component and answers static calls for
 * them. OnCreate claims the shared instance, reads the JSON asset over the scene values, lets a
 * data server set for this run replace the domain, and last turns the date fields into a moment.
 * The getters and page openers go through that instance; without it they give empty text, the
 * fallback date or no action. Social and policy pages pass a reachability test first, the product
 * and store pages do not.
 */
#include "kit/services/publish_manager.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "kit/services/device_manager.h"
#include "kit/ui/common_ui.h"
#include "platform/core/entity.h"
#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/device_info.h"
#include "platform/scene/resources.h"

namespace kit {

namespace {

constexpr engine::LocalDateTime kFallbackReleaseDate{1970, 1, 1, 0, 0, 0};
// The years the clock's moments can hold with room to spare.
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 2200;

// The year range is tested first, so the engine's check sees only years from 1970 to 2200; minutes
// and seconds are fixed at 0.
bool IsCalendarDate(int year, int month, int day, int hour) {
  return year >= kFirstYear && year <= kLastYear &&
         engine::IsCalendarDate({year, month, day, hour, 0, 0});
}

// Starts the log lines about one setting: file Kit/Publisher and key domain give PublishManager:
// Kit/Publisher: "domain".
std::string Label(const std::string& file, const std::string& key) {
  return "PublishManager: " + file + ": \"" + key + "\"";
}

}  // namespace

// The members of addresses_ are not visited here, so their values come from the settings file
// alone.
void PublishManager::Fields(engine::FieldVisitor& visit) {
  visit("releaseYear", releaseYear);
  visit("releaseMonth", releaseMonth);
  visit("releaseDay", releaseDay);
  visit("releaseHour", releaseHour);
  visit("domain", domain);
  visit("controllerFolder", controllerFolder);
  visit("gameFolder", gameFolder);
  visit("androidProductPage", androidProductPage);
  visit("iosProductPage", iosProductPage);
  visit("settingsFile", settingsFile);
}

void PublishManager::OnCreate() {
  // A second manager beside a live one switches its own entity off and stays unregistered, so its
  // OnDestroy leaves the live registration alone.
  if (PublishManager* live = Instance(); live != nullptr && live != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance = this;
  registered_ = true;
  ReadSettings();
  // This must follow ReadSettings, which would otherwise put the file's domain back over the one
  // chosen for the run.
  if (!domainForRun.empty()) {
    engine::Log::Info("PublishManager: the data server of this run is " + domainForRun);
    domain = domainForRun;
  }
  BuildReleaseDate();
}

void PublishManager::OnDestroy() {
  if (registered_ && instance.Raw() == this) instance.Reset();
}

void PublishManager::ReadSettings() {
  if (settingsFile.empty()) return;
  auto asset = GetRuntime().GetResources().Load<engine::TextAsset>(settingsFile);
  // A failed load or parse ends only the reading: the fields stay as they are and OnCreate goes on
  // to the run's domain and the release date.
  if (!asset) {
    engine::Log::Error("PublishManager: no settings file \"" + settingsFile +
                       "\"; the publisher's addresses are empty");
    return;
  }
  nlohmann::json doc;
  std::string error;
  // An array or a bare number is valid JSON too, but holds no named settings. The parse then
  // leaves no error text, so the message supplies its own.
  if (!engine::ParseJsonText(asset->GetText(), doc, error) || !doc.is_object()) {
    engine::Log::Error("PublishManager: " + settingsFile + ": " +
                       (error.empty() ? std::string("expected one JSON object") : error));
    return;
  }
  // Each row ties a JSON key to the member it fills; a new setting needs a member and a row in one
  // of the two tables, or its key is reported as unknown.
  struct IntKey {
    const char* key;
    int* field;
  };
  const IntKey ints[] = {{"releaseYear", &releaseYear},
                         {"releaseMonth", &releaseMonth},
                         {"releaseDay", &releaseDay},
                         {"releaseHour", &releaseHour}};
  struct TextKey {
    const char* key;
    std::string* field;
  };
  const TextKey texts[] = {{"domain", &domain},
                           {"controllerFolder", &controllerFolder},
                           {"gameFolder", &gameFolder},
                           {"androidProductPage", &androidProductPage},
                           {"iosProductPage", &iosProductPage},
                           {"androidDeveloperStore", &addresses_.androidDeveloperStore},
                           {"iosDeveloperStore", &addresses_.iosDeveloperStore},
                           {"facebookPage", &addresses_.facebookPage},
                           {"instagramPage", &addresses_.instagramPage},
                           {"twitterPage", &addresses_.twitterPage},
                           {"policyPage", &addresses_.policyPage},
                           {"androidStorePrefix", &addresses_.androidStorePrefix},
                           {"iosStorePrefix", &addresses_.iosStorePrefix},
                           {"supportMail", &addresses_.supportMail}};
  // Keys are handled one by one, so a bad value costs only its own setting and the rest still
  // apply.
  for (auto& [key, value] : doc.items()) {
    bool known = false;
    for (const IntKey& k : ints) {
      if (key != k.key) continue;
      known = true;
      // The range is tested before the narrowing to int: 2024 is taken, while 2024.0, "2024" and
      // 3000000000 are logged and leave the field unchanged.
      if (value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
          value.get<int64_t>() <= INT32_MAX) {
        *k.field = static_cast<int>(value.get<int64_t>());
      } else {
        engine::Log::Error(Label(settingsFile, key) + " must be a whole number; " +
                           engine::ShortJson(value) + " is ignored");
      }
    }
    for (const TextKey& k : texts) {
      if (key != k.key) continue;
      known = true;
      if (value.is_string()) {
        *k.field = value.get<std::string>();
      } else {
        engine::Log::Error(Label(settingsFile, key) + " must be a text; " +
                           engine::ShortJson(value) + " is ignored");
      }
    }
    if (!known) engine::Log::Warning(Label(settingsFile, key) + " is not a publisher setting");
  }
}

void PublishManager::BuildReleaseDate() {
  // A date that was never set is 0-0-0 0: year 0 is below 1970, so the error is logged and the
  // fallback moment used.
  if (IsCalendarDate(releaseYear, releaseMonth, releaseDay, releaseHour)) {
    releaseDate_ = engine::FromLocal({releaseYear, releaseMonth, releaseDay, releaseHour, 0, 0});
    return;
  }
  engine::Log::Error("PublishManager: the release date " + std::to_string(releaseYear) + "-" +
                     std::to_string(releaseMonth) + "-" + std::to_string(releaseDay) + " " +
                     std::to_string(releaseHour) +
                     ":00 is not a calendar date; 1970-01-01 00:00 is used");
  releaseDate_ = engine::FromLocal(kFallbackReleaseDate);
}

// The member pointer selects the address, so all the address getters share this one null test. The
// text is returned by value and stays valid after the manager is gone.
std::string PublishManager::Get(std::string Addresses::*field) {
  PublishManager* self = Instance();
  return self != nullptr ? self->addresses_.*field : std::string();
}

std::string PublishManager::Domain() {
  PublishManager* self = Instance();
  return self != nullptr ? self->domain : std::string();
}

std::string PublishManager::ControllerFolder() {
  PublishManager* self = Instance();
  return self != nullptr ? self->controllerFolder : std::string();
}

std::string PublishManager::GameFolder() {
  PublishManager* self = Instance();
  return self != nullptr ? self->gameFolder : std::string();
}

engine::TimePoint PublishManager::ReleaseDate() {
  PublishManager* self = Instance();
  return self != nullptr ? self->releaseDate_ : engine::FromLocal(kFallbackReleaseDate);
}

// An empty address is logged and never reaches the device.
void PublishManager::Open(const std::string& url) {
  PublishManager* self = Instance();
  if (self == nullptr) return;
  if (url.empty()) {
    engine::Log::Warning("PublishManager: the address to open is not set");
    return;
  }
  self->GetRuntime().Service<engine::Device>().OpenURL(url);
}

bool PublishManager::OpenIfReachable(const std::string& url) {
  // Tested before the connection, so that no caution screen appears when there is no manager to
  // open anything.
  if (Instance() == nullptr) return false;
  if (!DeviceManager::InternetEnabled()) {
    CommonUI::ShowInternetCautionScreen();
    return false;
  }
  // Open reports nothing back, so true means that the connection test passed and the address was
  // handed on.
  Open(url);
  return true;
}

void PublishManager::OpenProductPage() {
  PublishManager* self = Instance();
  if (self != nullptr) Open(self->androidProductPage);
}

void PublishManager::OpenDeveloperStore() {
  // Without a manager the getter gives empty text, but Open returns at its own instance test
  // before it would warn about that.
  Open(AndroidDeveloperStore());
}

bool PublishManager::OpenFacebookPage() {
  return OpenIfReachable(FacebookPage());
}

bool PublishManager::OpenInstagramPage() {
  return OpenIfReachable(InstagramPage());
}

bool PublishManager::OpenTwitterPage() {
  return OpenIfReachable(TwitterPage());
}

void PublishManager::OpenPolicyPage() {
  // The answer is dropped; an unreachable network still brings up the caution screen.
  OpenIfReachable(PolicyPage());
}

}  // namespace kit
