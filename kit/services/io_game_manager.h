// IoGameManager: names and countries for computer-controlled opponents. Names come
// from a hand-made and a generated list without repeating one until its list is
// used up (the used indices are stored, so this holds across runs), sometimes with
// digits after them, or are made-up "Player" names; countries lean towards the
// device's own country and a list of frequent ones; flags are found by country
// name. A singleton component of the first scene; its operations are static.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_atlas.h"
#include "platform/scene/resources.h"

namespace kit {

class IoGameManager : public engine::Component {
 public:
  static IoGameManager* Instance() { return instance_.Get(); }

  static constexpr std::string_view CountryNamesFileName = "country_names";
  static constexpr std::string_view CountryNamesHighFileName = "country_names_high";
  static constexpr std::string_view EnglishNamesMakeFileName = "english_names_make";
  static constexpr std::string_view EnglishNamesGeneratedFileName = "english_names_generated";
  // Character assets of games built on the kit; nothing here reads them.
  static constexpr std::string_view CharacterListFileName = "character_list";
  static constexpr std::string_view CharacterColorFileName = "character_color";
  static constexpr std::string_view CharacterOrderFileName = "character_order";
  static constexpr std::string_view CharacterUnlockFileName = "character_unlock";

  // Set in the scene. Flags are sprites named by the English country name.
  engine::Ref<engine::SpriteAtlas> flagAtlas;
  engine::Ref<engine::TextAsset> CountryNamesFile;
  engine::Ref<engine::TextAsset> CountryNamesHighFile;
  engine::Ref<engine::TextAsset> EnglishNamesMakeFile;
  engine::Ref<engine::TextAsset> EnglishNamesGeneratedFile;
  // Every sprite of flagAtlas, and each by its name without "(Clone)".
  std::vector<std::shared_ptr<engine::Sprite>> flags;
  std::unordered_map<std::string, std::shared_ptr<engine::Sprite>> flagList;

  // The lists read at registration. Country lists hold every row (empty ones
  // too); name lists the first tab-separated field of each row up to the first
  // row where it is empty. A missing text asset gives an empty list.
  static const std::vector<std::string>& CountryNames() { return countryNames; }
  static const std::vector<std::string>& CountryNamesHigh() { return countryNamesHigh; }
  static const std::vector<std::string>& EnglishNamesMake() { return englishNamesMake; }
  static const std::vector<std::string>& EnglishNamesGenerated() { return englishNamesGenerated; }

  // A made-up name (half of the time), or the next unused name of one of the
  // lists, sometimes with "_" and two digits or with four digits after it; at
  // most 11 characters.
  static std::string GetRandomName();
  // "Player" and 5 characters, each a lower-case letter or a digit with equal chance.
  static std::string GenerateRandomName();
  // The device country 30% of the time, otherwise mostly a frequent country and
  // now and then one of the others.
  static std::string GetRandomCountryName();
  // The flag of a country; "Reunion" and "Cote d’Ivoire" are also found under
  // their names with diacritics. None for an unknown name or without an instance.
  static std::shared_ptr<engine::Sprite> GetCountryFlag(std::string_view countryName);

  // The indices of a name list not used yet: on first use the list's indices
  // less those in the stored used text; once used up, every index again (and the
  // stored text emptied).
  static const std::vector<int>& UnusedNameMake();
  static const std::vector<int>& UnusedNameGenerated();
  static void AddUsedNameMake(int num);
  static void AddUsedNameGenerated(int num);
  // "UsedNameMake" and "UsedNameGenerated": used indices, comma-separated, in order of use.
  static std::string UsedNameMake();
  static void SetUsedNameMake(std::string_view value);
  static std::string UsedNameGenerated();
  static void SetUsedNameGenerated(std::string_view value);

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<IoGameManager> instance_;
  struct NameList;
  static NameList& Make();
  static NameList& Generated();
  static const std::vector<int>& Unused(NameList& list);
  static void AddUsed(NameList& list, int num);
  static std::string PickName(NameList& list);

  static inline std::vector<std::string> countryNames;
  static inline std::vector<std::string> countryNamesHigh;
  // CountryNames less the frequent ones, for the rare draw.
  static inline std::vector<std::string> countryNamesOther;
  static inline std::vector<std::string> englishNamesMake;
  static inline std::vector<std::string> englishNamesGenerated;
};

}  // namespace kit
