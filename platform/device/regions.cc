/*
 * Looks up region names, lists known cultures and picks a date order, all from constant tables
 * built into the program. A culture name such as "en-US" goes through CultureRegion to get "US",
 * which can then be given to RegionEnglishName or RegionDateOrder. Those two fold the code to
 * upper case first, because the tables hold upper-case codes. Nothing here changes at run time, so
 * no call depends on an earlier one. Unknown input yields an empty view or the default order
 * rather than an error.
 */
#include "platform/device/regions.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace engine {
namespace {

// One row of the region table. Both views point at string literals, which live as long as the
// program, so copies of them can be handed out without ownership. Rows must stay in ascending code
// order, with no code twice, because RegionEnglishName finds them by binary search.
struct Region {
  std::string_view code;
  std::string_view englishName;
};

// ISO 3166-1 alpha-2 codes with their English names, sorted by code.
constexpr Region kRegions[] = {
    {"AD", "Andorra"},
    {"AE", "United Arab Emirates"},
    {"AF", "Afghanistan"},
    {"AG", "Antigua & Barbuda"},
    {"AI", "Anguilla"},
    {"AL", "Albania"},
    {"AM", "Armenia"},
    {"AO", "Angola"},
    {"AQ", "Antarctica"},
    {"AR", "Argentina"},
    {"AS", "American Samoa"},
    {"AT", "Austria"},
    {"AU", "Australia"},
    {"AW", "Aruba"},
    {"AX", "Åland Islands"},
    {"AZ", "Azerbaijan"},
    {"BA", "Bosnia & Herzegovina"},
    {"BB", "Barbados"},
    {"BD", "Bangladesh"},
    {"BE", "Belgium"},
    {"BF", "Burkina Faso"},
    {"BG", "Bulgaria"},
    {"BH", "Bahrain"},
    {"BI", "Burundi"},
    {"BJ", "Benin"},
    {"BL", "St. Barthélemy"},
    {"BM", "Bermuda"},
    {"BN", "Brunei"},
    {"BO", "Bolivia"},
    {"BQ", "Caribbean Netherlands"},
    {"BR", "Brazil"},
    {"BS", "Bahamas"},
    {"BT", "Bhutan"},
    {"BV", "Bouvet Island"},
    {"BW", "Botswana"},
    {"BY", "Belarus"},
    {"BZ", "Belize"},
    {"CA", "Canada"},
    {"CC", "Cocos (Keeling) Islands"},
    {"CD", "Congo - Kinshasa"},
    {"CF", "Central African Republic"},
    {"CG", "Congo - Brazzaville"},
    {"CH", "Switzerland"},
    {"CI", "Côte d’Ivoire"},
    {"CK", "Cook Islands"},
    {"CL", "Chile"},
    {"CM", "Cameroon"},
    {"CN", "China"},
    {"CO", "Colombia"},
    {"CR", "Costa Rica"},
    {"CU", "Cuba"},
    {"CV", "Cape Verde"},
    {"CW", "Curaçao"},
    {"CX", "Christmas Island"},
    {"CY", "Cyprus"},
    {"CZ", "Czechia"},
    {"DE", "Germany"},
    {"DJ", "Djibouti"},
    {"DK", "Denmark"},
    {"DM", "Dominica"},
    {"DO", "Dominican Republic"},
    {"DZ", "Algeria"},
    {"EC", "Ecuador"},
    {"EE", "Estonia"},
    {"EG", "Egypt"},
    {"EH", "Western Sahara"},
    {"ER", "Eritrea"},
    {"ES", "Spain"},
    {"ET", "Ethiopia"},
    {"FI", "Finland"},
    {"FJ", "Fiji"},
    {"FK", "Falkland Islands"},
    {"FM", "Micronesia"},
    {"FO", "Faroe Islands"},
    {"FR", "France"},
    {"GA", "Gabon"},
    {"GB", "United Kingdom"},
    {"GD", "Grenada"},
    {"GE", "Georgia"},
    {"GF", "French Guiana"},
    {"GG", "Guernsey"},
    {"GH", "Ghana"},
    {"GI", "Gibraltar"},
    {"GL", "Greenland"},
    {"GM", "Gambia"},
    {"GN", "Guinea"},
    {"GP", "Guadeloupe"},
    {"GQ", "Equatorial Guinea"},
    {"GR", "Greece"},
    {"GS", "South Georgia & South Sandwich Islands"},
    {"GT", "Guatemala"},
    {"GU", "Guam"},
    {"GW", "Guinea-Bissau"},
    {"GY", "Guyana"},
    {"HK", "Hong Kong SAR China"},
    {"HM", "Heard & McDonald Islands"},
    {"HN", "Honduras"},
    {"HR", "Croatia"},
    {"HT", "Haiti"},
    {"HU", "Hungary"},
    {"ID", "Indonesia"},
    {"IE", "Ireland"},
    {"IL", "Israel"},
    {"IM", "Isle of Man"},
    {"IN", "India"},
    {"IO", "British Indian Ocean Territory"},
    {"IQ", "Iraq"},
    {"IR", "Iran"},
    {"IS", "Iceland"},
    {"IT", "Italy"},
    {"JE", "Jersey"},
    {"JM", "Jamaica"},
    {"JO", "Jordan"},
    {"JP", "Japan"},
    {"KE", "Kenya"},
    {"KG", "Kyrgyzstan"},
    {"KH", "Cambodia"},
    {"KI", "Kiribati"},
    {"KM", "Comoros"},
    {"KN", "St. Kitts & Nevis"},
    {"KP", "North Korea"},
    {"KR", "South Korea"},
    {"KW", "Kuwait"},
    {"KY", "Cayman Islands"},
    {"KZ", "Kazakhstan"},
    {"LA", "Laos"},
    {"LB", "Lebanon"},
    {"LC", "St. Lucia"},
    {"LI", "Liechtenstein"},
    {"LK", "Sri Lanka"},
    {"LR", "Liberia"},
    {"LS", "Lesotho"},
    {"LT", "Lithuania"},
    {"LU", "Luxembourg"},
    {"LV", "Latvia"},
    {"LY", "Libya"},
    {"MA", "Morocco"},
    {"MC", "Monaco"},
    {"MD", "Moldova"},
    {"ME", "Montenegro"},
    {"MF", "St. Martin"},
    {"MG", "Madagascar"},
    {"MH", "Marshall Islands"},
    {"MK", "North Macedonia"},
    {"ML", "Mali"},
    {"MM", "Myanmar (Burma)"},
    {"MN", "Mongolia"},
    {"MO", "Macao SAR China"},
    {"MP", "Northern Mariana Islands"},
    {"MQ", "Martinique"},
    {"MR", "Mauritania"},
    {"MS", "Montserrat"},
    {"MT", "Malta"},
    {"MU", "Mauritius"},
    {"MV", "Maldives"},
    {"MW", "Malawi"},
    {"MX", "Mexico"},
    {"MY", "Malaysia"},
    {"MZ", "Mozambique"},
    {"NA", "Namibia"},
    {"NC", "New Caledonia"},
    {"NE", "Niger"},
    {"NF", "Norfolk Island"},
    {"NG", "Nigeria"},
    {"NI", "Nicaragua"},
    {"NL", "Netherlands"},
    {"NO", "Norway"},
    {"NP", "Nepal"},
    {"NR", "Nauru"},
    {"NU", "Niue"},
    {"NZ", "New Zealand"},
    {"OM", "Oman"},
    {"PA", "Panama"},
    {"PE", "Peru"},
    {"PF", "French Polynesia"},
    {"PG", "Papua New Guinea"},
    {"PH", "Philippines"},
    {"PK", "Pakistan"},
    {"PL", "Poland"},
    {"PM", "St. Pierre & Miquelon"},
    {"PN", "Pitcairn Islands"},
    {"PR", "Puerto Rico"},
    {"PS", "Palestinian Territories"},
    {"PT", "Portugal"},
    {"PW", "Palau"},
    {"PY", "Paraguay"},
    {"QA", "Qatar"},
    {"RE", "Réunion"},
    {"RO", "Romania"},
    {"RS", "Serbia"},
    {"RU", "Russia"},
    {"RW", "Rwanda"},
    {"SA", "Saudi Arabia"},
    {"SB", "Solomon Islands"},
    {"SC", "Seychelles"},
    {"SD", "Sudan"},
    {"SE", "Sweden"},
    {"SG", "Singapore"},
    {"SH", "St. Helena"},
    {"SI", "Slovenia"},
    {"SJ", "Svalbard & Jan Mayen"},
    {"SK", "Slovakia"},
    {"SL", "Sierra Leone"},
    {"SM", "San Marino"},
    {"SN", "Senegal"},
    {"SO", "Somalia"},
    {"SR", "Suriname"},
    {"SS", "South Sudan"},
    {"ST", "São Tomé & Príncipe"},
    {"SV", "El Salvador"},
    {"SX", "Sint Maarten"},
    {"SY", "Syria"},
    {"SZ", "Eswatini"},
    {"TC", "Turks & Caicos Islands"},
    {"TD", "Chad"},
    {"TF", "French Southern Territories"},
    {"TG", "Togo"},
    {"TH", "Thailand"},
    {"TJ", "Tajikistan"},
    {"TK", "Tokelau"},
    {"TL", "Timor-Leste"},
    {"TM", "Turkmenistan"},
    {"TN", "Tunisia"},
    {"TO", "Tonga"},
    {"TR", "Turkey"},
    {"TT", "Trinidad & Tobago"},
    {"TV", "Tuvalu"},
    {"TW", "Taiwan"},
    {"TZ", "Tanzania"},
    {"UA", "Ukraine"},
    {"UG", "Uganda"},
    {"UM", "U.S. Outlying Islands"},
    {"US", "United States"},
    {"UY", "Uruguay"},
    {"UZ", "Uzbekistan"},
    {"VA", "Vatican City"},
    {"VC", "St. Vincent & Grenadines"},
    {"VE", "Venezuela"},
    {"VG", "British Virgin Islands"},
    {"VI", "U.S. Virgin Islands"},
    {"VN", "Vietnam"},
    {"VU", "Vanuatu"},
    {"WF", "Wallis & Futuna"},
    {"WS", "Samoa"},
    {"XK", "Kosovo"},
    {"YE", "Yemen"},
    {"YT", "Mayotte"},
    {"ZA", "South Africa"},
    {"ZM", "Zambia"},
    {"ZW", "Zimbabwe"},
};

// The specific cultures the platform knows, in its culture order (by name).
constexpr std::string_view kSpecificCultures[] = {
    "af-NA", "af-ZA", "am-ET", "ar-AE", "ar-BH", "ar-DZ", "ar-EG",  "ar-IQ", "ar-JO", "ar-KW",
    "ar-LB", "ar-LY", "ar-MA", "ar-OM", "ar-QA", "ar-SA", "ar-SD",  "ar-SY", "ar-TN", "ar-YE",
    "as-IN", "az-AZ", "be-BY", "bg-BG", "bn-BD", "bn-IN", "bs-BA",  "ca-AD", "ca-ES", "cs-CZ",
    "cy-GB", "da-DK", "de-AT", "de-BE", "de-CH", "de-DE", "de-LI",  "de-LU", "el-CY", "el-GR",
    "en-AG", "en-AI", "en-AS", "en-AU", "en-BB", "en-BE", "en-BM",  "en-BS", "en-BW", "en-BZ",
    "en-CA", "en-CM", "en-CY", "en-DM", "en-FJ", "en-FK", "en-GB",  "en-GD", "en-GH", "en-GI",
    "en-GM", "en-GU", "en-GY", "en-HK", "en-IE", "en-IL", "en-IN",  "en-JM", "en-KE", "en-KN",
    "en-KY", "en-LC", "en-LR", "en-MT", "en-MU", "en-MW", "en-MY",  "en-NA", "en-NG", "en-NZ",
    "en-PG", "en-PH", "en-PK", "en-PR", "en-RW", "en-SB", "en-SC",  "en-SG", "en-SL", "en-TT",
    "en-TZ", "en-UG", "en-US", "en-VC", "en-VI", "en-ZA", "en-ZM",  "en-ZW", "es-AR", "es-BO",
    "es-CL", "es-CO", "es-CR", "es-CU", "es-DO", "es-EC", "es-ES",  "es-GQ", "es-GT", "es-HN",
    "es-MX", "es-NI", "es-PA", "es-PE", "es-PH", "es-PR", "es-PY",  "es-SV", "es-US", "es-UY",
    "es-VE", "et-EE", "eu-ES", "fa-AF", "fa-IR", "fi-FI", "fil-PH", "fo-FO", "fr-BE", "fr-BF",
    "fr-BI", "fr-BJ", "fr-CA", "fr-CD", "fr-CF", "fr-CG", "fr-CH",  "fr-CI", "fr-CM", "fr-DJ",
    "fr-DZ", "fr-FR", "fr-GA", "fr-GF", "fr-GN", "fr-GP", "fr-HT",  "fr-LU", "fr-MA", "fr-MC",
    "fr-MG", "fr-ML", "fr-MQ", "fr-MR", "fr-NC", "fr-NE", "fr-PF",  "fr-RE", "fr-RW", "fr-SN",
    "fr-TD", "fr-TG", "fr-TN", "ga-IE", "gl-ES", "gu-IN", "he-IL",  "hi-IN", "hr-BA", "hr-HR",
    "hu-HU", "hy-AM", "id-ID", "is-IS", "it-CH", "it-IT", "it-SM",  "ja-JP", "ka-GE", "kk-KZ",
    "km-KH", "kn-IN", "ko-KP", "ko-KR", "ky-KG", "lo-LA", "lt-LT",  "lv-LV", "mk-MK", "ml-IN",
    "mn-MN", "mr-IN", "ms-BN", "ms-MY", "mt-MT", "my-MM", "nb-NO",  "ne-NP", "nl-AW", "nl-BE",
    "nl-CW", "nl-NL", "nl-SR", "nl-SX", "pa-IN", "pl-PL", "ps-AF",  "pt-AO", "pt-BR", "pt-CV",
    "pt-GW", "pt-MO", "pt-MZ", "pt-PT", "pt-ST", "pt-TL", "ro-MD",  "ro-RO", "ru-BY", "ru-KG",
    "ru-KZ", "ru-MD", "ru-RU", "ru-UA", "si-LK", "sk-SK", "sl-SI",  "so-SO", "sq-AL", "sr-ME",
    "sr-RS", "sv-AX", "sv-FI", "sv-SE", "sw-KE", "sw-TZ", "sw-UG",  "ta-IN", "ta-LK", "te-IN",
    "tg-TJ", "th-TH", "tk-TM", "to-TO", "tr-CY", "tr-TR", "uk-UA",  "ur-IN", "ur-PK", "uz-UZ",
    "vi-VN", "zh-CN", "zh-HK", "zh-MO", "zh-SG", "zh-TW", "zu-ZA",
};

// Cultures of these regions write a year-last date month first (en-US, es-US, en-PH, ...).
constexpr std::string_view kMonthFirstRegions[] = {"AS", "FM", "GU", "MH", "MP", "PH",
                                                   "PR", "PW", "UM", "US", "VI"};

// Returns an upper-case copy, so callers may pass "us", "Us" or "US" and get the same lookup. The
// argument itself is left alone, and an empty text gives an empty string.
std::string Upper(std::string_view code) {
  std::string up(code);
  // The cast to unsigned char is required: toupper is undefined for negative values, which a plain
  // char can hold for bytes outside ASCII.
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return up;
}

}  // namespace

// The English name for a two-letter code in either case, or an empty view when the code is
// unknown. "de" becomes "DE" and gives "Germany". The result points into the static table, not
// into the argument or the local upper-case copy, so it stays valid after the call.
std::string_view RegionEnglishName(std::string_view code) {
  // The length is counted in bytes. A single "é" in UTF-8 has two and gets past this test, then
  // simply matches no row. A three-letter code such as "DEU" is turned away here.
  if (code.size() != 2) return {};
  const std::string up = Upper(code);
  const Region* end = std::end(kRegions);
  // Finds the first row whose code is not less than the wanted one. It relies on the table being
  // sorted; a row added out of order could make itself or other rows impossible to find.
  const Region* it =
      std::lower_bound(std::begin(kRegions), end, up,
                       [](const Region& r, const std::string& c) { return r.code < c; });
  // The search returns a position even when there is no match, so the code must be compared again:
  // "UK" stops at "UM" and gives an empty view. For "ZZ" it returns the end, which must be tested
  // before the row is read.
  return it != end && it->code == up ? it->englishName : std::string_view{};
}

// Gives a view of the static table without copying it, so the span and its names stay valid for
// the whole run. Order follows the table, by name. A region can occur under several languages, as
// BE does in "de-BE", "en-BE", "fr-BE" and "nl-BE", so searching by region may find more than one
// culture.
std::span<const std::string_view> SpecificCultureNames() {
  return kSpecificCultures;
}

// Takes what follows the last dash, so a script part in the middle is skipped: "zh-Hant-TW" gives
// "TW", and "fil-PH" gives "PH". The text is neither checked nor changed in case. The result is a
// view into the caller's characters and must not outlive them.
std::string_view CultureRegion(std::string_view culture) {
  size_t dash = culture.rfind('-');
  // A bare language such as "de" has no dash and gives an empty view, which RegionDateOrder treats
  // as the invariant culture.
  return dash == std::string_view::npos ? std::string_view{} : culture.substr(dash + 1);
}

// Decides by region alone; the language plays no part, so "en-US" and "es-US" both give month
// first while "en-GB" gives day first. A code that is not in the month-first list, including an
// unknown one like "ZZ" or a longer one like "USA", falls to DayMonthYear.
DateOrder RegionDateOrder(std::string_view region) {
  // Must come before the search: an empty text matches no entry in the list and would otherwise
  // come out as day first.
  if (region.empty()) return DateOrder::MonthDayYear;  // the invariant culture: MM/dd/yyyy
  const std::string up = Upper(region);
  // A plain linear search, so unlike the region table this list does not depend on its order.
  return std::find(std::begin(kMonthFirstRegions), std::end(kMonthFirstRegions), up) !=
                 std::end(kMonthFirstRegions)
             ? DateOrder::MonthDayYear
             : DateOrder::DayMonthYear;
}

// Taken from the array itself, so it follows when rows are added or removed. Valid indexes for
// RegionCodeAt run from 0 to one less than this.
size_t RegionCount() {
  return std::size(kRegions);
}

// Together with RegionCount this walks the regions in code order, which is not the order of their
// names: "AE" (United Arab Emirates) comes before "AF" (Afghanistan). An index may shift when a
// row is inserted, so the code is the steadier thing to store.
std::string_view RegionCodeAt(size_t index) {
  // Index 0 gives "AD". An index equal to RegionCount() or above gives an empty view instead of
  // reading past the table; size_t has no negative values to check.
  return index < std::size(kRegions) ? kRegions[index].code : std::string_view{};
}

}  // namespace engine
