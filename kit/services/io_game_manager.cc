/*
 * Loads the country, name and flag assets when the component is created, then answers random draws
 * from them. A name draw goes through a NameList, which ties one name vector to its settings key
 * and its unused indices: PickName takes a random unused index, and AddUsed removes it there and
 * appends it to the stored text, so both records move together. OnCreate has to run first; before
 * it the lists are empty and draws fall back to made-up names or the device's country.
 */
#include "kit/services/io_game_manager.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "kit/services/device_manager.h"
#include "kit/services/list_text.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"

namespace kit {

// Bookkeeping for one name list. `names` points at the static vector itself, so it stays valid
// over a reload, but `unused` holds positions in that vector and must be rebuilt whenever it is
// refilled; `built` false makes Unused do that from the text stored under `key`.
struct IoGameManager::NameList {
  const char* key;
  const std::vector<std::string>* names;
  std::vector<int> unused;
  bool built = false;
};

namespace {

constexpr std::string_view kClone = "(Clone)";
constexpr size_t kMaxNameLength = 11;

std::string WithoutClone(std::string name) {
  for (size_t at = name.find(kClone); at != std::string::npos; at = name.find(kClone, at))
    name.erase(at, kClone.size());
  return name;
}

// Both ends of Range count, hence `count - 1`; `count` must be at least 1, so callers check for an
// empty list first.
int RandomBelow(int count) {
  return engine::Random::Shared().Range(0, count - 1);
}

char RandomDigit() {
  return static_cast<char>('0' + engine::Random::Shared().Range(0, 9));
}

std::string StoredText(const char* key) {
  engine::Runtime* rt = engine::Runtime::CurrentOrNull();
  return rt != nullptr ? rt->Settings().GetString(key) : "";
}

void StoreText(const char* key, std::string_view value) {
  if (engine::Runtime* rt = engine::Runtime::CurrentOrNull()) rt->Settings().SetString(key, value);
}

std::string AssetText(const engine::Ref<engine::TextAsset>& asset, std::string_view what) {
  if (const engine::TextAsset* a = asset.Get()) return a->GetText();
  engine::Log::Warning("IoGameManager: no " + std::string(what) + " text asset, the list is empty");
  return "";
}

// An empty text holds no rows (not one empty country).
std::vector<std::string> CountryRows(const engine::Ref<engine::TextAsset>& asset,
                                     std::string_view what) {
  const std::string text = AssetText(asset, what);
  return text.empty() ? std::vector<std::string>{} : SplitRows(text);
}

// Names keep their row's position, so a stored index means a row of the asset: reordering or
// inserting rows makes it stand for another name. A row "Tom\t5" gives "Tom", and a row without a
// tab is taken whole.
std::vector<std::string> NameRows(const engine::Ref<engine::TextAsset>& asset,
                                  std::string_view what) {
  std::vector<std::string> names;
  for (const std::string& row : SplitRows(AssetText(asset, what))) {
    std::string first = row.substr(0, row.find('\t'));
    if (first.empty()) break;
    names.push_back(std::move(first));
  }
  return names;
}

// The first `count` characters of a UTF-8 text (a character is never cut in two).
std::string FirstCharacters(const std::string& text, size_t count) {
  size_t at = 0;
  for (size_t n = 0; at < text.size() && n < count; ++n) {
    // Steps over the lead byte, then over its continuation bytes (10xxxxxx), so "Zoë" is 4 bytes
    // but 3 steps.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

// Base letters of the Latin letters U+00C0 to U+017F that are a letter and a
// diacritic; '-' for those that are letters of their own.
constexpr std::string_view kLatinBases =
    "AAAAAA-CEEEEIIII-NOOOOO--UUUUY--aaaaaa-ceeeeiiii-nooooo--uuuuy-y"
    "AaAaAaCcCcCcCcDd--EeEeEeEeEeGgGgGgGgHh--IiIiIiIiI---JjKk-LlLlLl-"
    "---NnNnNn---OoOoOo--RrRrRrSsSsSsSsTtTt--UuUuUuUuUuUuWwYyYZzZzZz-";
// One entry for each code point from U+00C0 to U+017F, 192 in all; a lost or added character would
// shift the letters after it onto wrong bases.
static_assert(kLatinBases.size() == 0x180 - 0xC0);

// The text with its diacritics left out, as a comparison that ignores them sees
// it: accented Latin letters become their base letter, combining marks go.
// Bytes that are not UTF-8 are kept as they are.
std::string WithoutDiacritics(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xC0 && lead < 0xE0 && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      // A two-byte sequence carries 5 and 6 bits: é is C3 A9, so 3 << 6 | 0x29 = 0xE9, and entry
      // 0xE9 - 0xC0 = 41 of the table is 'e'.
      const uint32_t cp = (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      if (cp >= 0x300 && cp < 0x370) {
        i += 2;
        continue;
      }
      if (cp >= 0xC0 && cp < 0xC0 + kLatinBases.size() && kLatinBases[cp - 0xC0] != '-') {
        out.push_back(kLatinBases[cp - 0xC0]);
        i += 2;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

bool EqualsIgnoringDiacritics(std::string_view a, std::string_view b) {
  return WithoutDiacritics(a) == WithoutDiacritics(b);
}

}  // namespace

IoGameManager::NameList& IoGameManager::Make() {
  static NameList list{"UsedNameMake", &englishNamesMake, {}, false};
  return list;
}

IoGameManager::NameList& IoGameManager::Generated() {
  static NameList list{"UsedNameGenerated", &englishNamesGenerated, {}, false};
  return list;
}

void IoGameManager::Fields(engine::FieldVisitor& visit) {
  visit("flagAtlas", flagAtlas);
  visit("CountryNamesFile", CountryNamesFile);
  visit("CountryNamesHighFile", CountryNamesHighFile);
  visit("EnglishNamesMakeFile", EnglishNamesMakeFile);
  visit("EnglishNamesGeneratedFile", EnglishNamesGeneratedFile);
}

void IoGameManager::OnCreate() {
  // A second instance turns its own entity off and leaves the lists and flags of the live one
  // untouched.
  if (IoGameManager* live = instance_.Get(); live != nullptr && live != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance_ = this;
  countryNames = CountryRows(CountryNamesFile, CountryNamesFileName);
  countryNamesHigh = CountryRows(CountryNamesHighFile, CountryNamesHighFileName);
  englishNamesMake = NameRows(EnglishNamesMakeFile, EnglishNamesMakeFileName);
  englishNamesGenerated = NameRows(EnglishNamesGeneratedFile, EnglishNamesGeneratedFileName);
  const std::unordered_set<std::string> high(countryNamesHigh.begin(), countryNamesHigh.end());
  countryNamesOther.clear();
  for (const std::string& name : countryNames)
    if (!high.contains(name)) countryNamesOther.push_back(name);
  // The unused indices belong to the lists just read: rebuilt from the stored text.
  for (NameList* list : {&Make(), &Generated()}) {
    list->unused.clear();
    list->built = false;
  }
  flags.clear();
  flagList.clear();
  engine::SpriteAtlas* atlas = flagAtlas.Get();
  if (atlas == nullptr) {
    engine::Log::Warning("IoGameManager: no flag atlas, countries have no flags");
    return;
  }
  flags = atlas->GetSprites();
  for (const auto& sprite : flags) flagList[WithoutClone(sprite->GetName())] = sprite;
}

void IoGameManager::OnDestroy() {
  if (instance_ == engine::Ref<IoGameManager>(this)) instance_ = nullptr;
}

// Not built yet, the stored text decides; built but used up, the text is emptied and each index is
// free again; otherwise the list is returned as it is. With 3 names and "0,2" stored, the first
// call gives {1}; after 1 is used the text is "0,2,1", and the next call empties it and gives {0,
// 1, 2}.
const std::vector<int>& IoGameManager::Unused(NameList& list) {
  const int size = static_cast<int>(list.names->size());
  if (!list.built) {
    list.built = true;
    std::vector<int> used = StringToIntList(StoredText(list.key));
    list.unused.clear();
    for (int i = 0; i < size; ++i) {
      // Stored values outside 0 to size - 1 are never matched, so indices left from a longer list
      // have no effect.
      auto it = std::find(used.begin(), used.end(), i);
      if (it != used.end())
        used.erase(it);
      else
        list.unused.push_back(i);
    }
  } else if (list.unused.empty()) {
    StoreText(list.key, "");
    for (int i = 0; i < size; ++i) list.unused.push_back(i);
  }
  return list.unused;
}

void IoGameManager::AddUsed(NameList& list, int num) {
  // Has to come before the append: it may empty the stored text for a new round, which would wipe
  // `num` if that were already in it.
  Unused(list);
  auto it = std::find(list.unused.begin(), list.unused.end(), num);
  if (it != list.unused.end()) list.unused.erase(it);
  std::string text = StoredText(list.key);
  if (!text.empty()) text += ',';
  text += std::to_string(num);
  StoreText(list.key, text);
}

const std::vector<int>& IoGameManager::UnusedNameMake() {
  return Unused(Make());
}

const std::vector<int>& IoGameManager::UnusedNameGenerated() {
  return Unused(Generated());
}

void IoGameManager::AddUsedNameMake(int num) {
  AddUsed(Make(), num);
}

void IoGameManager::AddUsedNameGenerated(int num) {
  AddUsed(Generated(), num);
}

std::string IoGameManager::UsedNameMake() {
  return StoredText(Make().key);
}

void IoGameManager::SetUsedNameMake(std::string_view value) {
  StoreText(Make().key, value);
}

std::string IoGameManager::UsedNameGenerated() {
  return StoredText(Generated().key);
}

void IoGameManager::SetUsedNameGenerated(std::string_view value) {
  StoreText(Generated().key, value);
}

// The name at a random unused index, which is then used; empty when the list is.
std::string IoGameManager::PickName(NameList& list) {
  const std::vector<int>& unused = Unused(list);
  if (unused.empty()) return "";
  // The index is copied out before AddUsed, which erases it from the very vector `unused` refers
  // to.
  const int index = unused[RandomBelow(static_cast<int>(unused.size()))];
  AddUsed(list, index);
  return index >= 0 && index < static_cast<int>(list.names->size()) ? (*list.names)[index] : "";
}

std::string IoGameManager::GetRandomName() {
  const int r = engine::Random::Shared().Range(0, 99);
  // 0 to 49 makes up a name, 50 to 59 (10%) takes the hand-made list and 60 to 99 (40%) the
  // generated one.
  if (r < 50) return GenerateRandomName();
  std::string name = PickName(r < 60 ? Make() : Generated());
  if (name.empty()) return GenerateRandomName();
  const int s = engine::Random::Shared().Range(0, 99);
  // 10% get "_" and two digits, the next 30% four digits, and the remaining 60% stay plain.
  if (s < 10) {
    name += '_';
    for (int i = 0; i < 2; ++i) name += RandomDigit();
  } else if (s < 40) {
    for (int i = 0; i < 4; ++i) name += RandomDigit();
  }
  // The cut comes after the digits, so they go first: "Alexander1234" becomes "Alexander12", and a
  // name of 11 characters or more loses them all.
  return FirstCharacters(name, kMaxNameLength);
}

std::string IoGameManager::GenerateRandomName() {
  engine::Random& random = engine::Random::Shared();
  std::string name = "Player";
  for (int i = 0; i < 5; ++i) {
    if (random.Range(0, 1) == 0)
      name += static_cast<char>('a' + random.Range(0, 25));
    else
      name += RandomDigit();
  }
  return name;
}

std::string IoGameManager::GetRandomCountryName() {
  const int r = engine::Random::Shared().Range(0, 99);
  if (r < 30) return DeviceManager::CountryName();
  const std::vector<std::string>* first = &countryNamesHigh;
  const std::vector<std::string>* second = &countryNamesOther;
  // 30 to 89 (60% of the draws) tries the frequent list first, 90 to 99 (10%) the others; the
  // second list stands in when the first is empty.
  if (r >= 90) std::swap(first, second);
  for (const std::vector<std::string>* names : {first, second})
    if (!names->empty()) return (*names)[RandomBelow(static_cast<int>(names->size()))];
  return DeviceManager::CountryName();
}

std::shared_ptr<engine::Sprite> IoGameManager::GetCountryFlag(std::string_view countryName) {
  IoGameManager* instance = instance_.Get();
  if (instance == nullptr) return nullptr;
  std::string name(countryName);
  // The map is searched by exact name, so a spelling such as "Réunion" is first replaced by the
  // plain key.
  if (EqualsIgnoringDiacritics(name, "Reunion")) name = "Reunion";
  if (EqualsIgnoringDiacritics(name, "Cote d\u2019Ivoire")) name = "Cote d\u2019Ivoire";
  auto it = instance->flagList.find(name);
  return it != instance->flagList.end() ? it->second : nullptr;
}

}  // namespace kit
