// PublishManager: the publisher's settings — the release moment, the web folders
// of the house-ad data, the store, developer, social and policy addresses and
// the support mail — and the operations that open those addresses. They are read
// at registration from one content file (`settingsFile`, a JSON text asset) that
// the maker edits; a field the file does not name keeps its scene value.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/local_time.h"
#include "platform/core/object.h"

namespace kit {

class PublishManager : public engine::Component {
 public:
  static PublishManager* Instance() { return instance.Get(); }

  int releaseYear = 0;
  int releaseMonth = 0;
  int releaseDay = 0;
  int releaseHour = 0;
  // Web root of the publisher's data server.
  std::string domain;
  // Below `domain`: the shared house-ad data.
  std::string controllerFolder;
  // Below `domain`: this app's own folder.
  std::string gameFolder;
  std::string androidProductPage;
  std::string iosProductPage;
  // The text asset the settings are read from; empty: the fields as they are.
  std::string settingsFile = "Kit/Publisher";

  // The addresses the publisher supplies with the settings file.
  struct Addresses {
    std::string androidDeveloperStore;
    std::string iosDeveloperStore;
    std::string facebookPage;
    std::string instagramPage;
    std::string twitterPage;
    std::string policyPage;
    // An Android package name appended gives that app's store page.
    std::string androidStorePrefix;
    std::string iosStorePrefix;
    // The default recipient of the feedback mail.
    std::string supportMail;
  };

  // Empty while no manager is registered.
  static std::string AndroidDeveloperStore() { return Get(&Addresses::androidDeveloperStore); }
  static std::string IosDeveloperStore() { return Get(&Addresses::iosDeveloperStore); }
  static std::string FacebookPage() { return Get(&Addresses::facebookPage); }
  static std::string InstagramPage() { return Get(&Addresses::instagramPage); }
  static std::string TwitterPage() { return Get(&Addresses::twitterPage); }
  static std::string PolicyPage() { return Get(&Addresses::policyPage); }
  static std::string AndroidStorePrefix() { return Get(&Addresses::androidStorePrefix); }
  static std::string IosStorePrefix() { return Get(&Addresses::iosStorePrefix); }
  static std::string SupportMail() { return Get(&Addresses::supportMail); }

  static std::string Domain();
  // A data server for this run that replaces the settings' `domain` in every
  // manager registered from now on (a program's command line); empty: the settings'.
  static void SetDomainForRun(std::string domain) { domainForRun = std::move(domain); }
  static std::string ControllerFolder();
  static std::string GameFolder();
  // The release moment, local time, minutes and seconds 0. A release date that
  // is not a calendar date from 1970 to 2200 is logged and read as 1970-01-01
  // 00:00 local time, as it is while no manager is registered.
  static engine::TimePoint ReleaseDate();

  // Opened without a reachability test; nothing is reported back.
  static void OpenProductPage();
  static void OpenDeveloperStore();
  // Opened only while the internet is reachable; otherwise the common
  // no-internet caution shows and the answer is false.
  static bool OpenFacebookPage();
  static bool OpenInstagramPage();
  static bool OpenTwitterPage();
  static void OpenPolicyPage();

  const Addresses& GetAddresses() const { return addresses_; }

  void OnCreate() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  static std::string Get(std::string Addresses::*field);
  static bool OpenIfReachable(const std::string& url);
  static void Open(const std::string& url);
  void ReadSettings();
  void BuildReleaseDate();

  static inline engine::Ref<PublishManager> instance;
  static inline std::string domainForRun;
  Addresses addresses_;
  engine::TimePoint releaseDate_{};
  bool registered_ = false;
};

}  // namespace kit
