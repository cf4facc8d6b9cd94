#include "framework/c_xml.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "framework/library.h"
#include "platform/core/float_chars.h"
#include "platform/core/folders.h"
#include "platform/core/log.h"
#include "platform/scene/resources.h"

namespace sniper {

using engine::Log;
using engine::XmlDocument;
using engine::XmlNode;
using engine::XmlParseResult;

namespace {

// Korean for "Not an integer. : "; the rejected text is appended to it.
constexpr const char* kNotInteger = "정수가 아닙니다. : ";

// The result is a view into s, so the text behind s must outlive it. Text made up only of trimmed
// characters gives an empty view.
std::string_view Trim(std::string_view s, std::string_view chars = " \t\r\n\f\v") {
  size_t b = s.find_first_not_of(chars);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(chars);
  return s.substr(b, e - b + 1);
}

// Empty pieces are kept, as a plain split does.
std::vector<std::string_view> Split(std::string_view s, char separator) {
  // There is at least one piece in the result: empty text gives a single empty one. The pieces are
  // views into s.
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

// Split at spaces; at most two pieces means the text used commas instead, unless
// it has none ("1 2"). Pieces of a space-separated text lose a comma next to them,
// so "1, 2, 3" reads as three numbers.
std::vector<std::string_view> SplitValues(std::string_view text) {
  // "1,2,3" is one piece by spaces and "1, 2" is two, so both are split at commas instead; "1 2"
  // has no comma and keeps its two pieces.
  auto parts = Split(text, ' ');
  if (parts.size() <= 2) {
    auto byComma = Split(text, ',');
    if (byComma.size() > 1 || parts.size() == 1) return byComma;
  }
  for (auto& p : parts) p = Trim(p, ",");
  return parts;
}

// A decimal integer with white space around it and an optional sign.
bool ParseInt64(std::string_view text, int64_t& out) {
  std::string_view t = Trim(text);
  // from_chars accepts a leading minus but no plus, so the plus is removed here. The next check
  // refuses "+-5", which would otherwise read as -5.
  bool plus = !t.empty() && t.front() == '+';
  if (plus) t.remove_prefix(1);
  if (t.empty() || (plus && t.front() == '-')) return false;
  auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  // The whole text must be used up. For "12ab" out already holds 12 although the answer is false,
  // so callers have to go by the answer and not by out.
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// A float with white space around it, an optional sign and an optional exponent.
bool ParseFloat(std::string_view text, float& out) {
  std::string_view t = Trim(text);
  bool plus = !t.empty() && t.front() == '+';
  if (plus) t.remove_prefix(1);
  if (t.empty() || (plus && t.front() == '-')) return false;
  auto r = engine::FromChars(t.data(), t.data() + t.size(), out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// Tests the result instead of returning v directly, because a half-read "1.5x" leaves 1.5 in v.
float FloatOrZero(std::string_view text) {
  float v = 0;
  return ParseFloat(text, v) ? v : 0.0f;
}

// Invalid UTF-8 becomes U+FFFD, so decoded text is always clean for the log and the parser.
std::string DecodeUtf8(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve(bytes.size());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    uint8_t c = bytes[i];
    // The high bits of the first byte give the length of the sequence: 0xxxxxxx is 1, 110xxxxx 2,
    // 1110xxxx 3 and 11110xxx 4. Length 0 marks a byte that cannot start a character, such as a
    // stray continuation byte.
    size_t len = c < 0x80           ? 1
                 : (c >> 5) == 0x6  ? 2
                 : (c >> 4) == 0xE  ? 3
                 : (c >> 3) == 0x1E ? 4
                                    : 0;
    // A sequence cut off by the end of the input counts as invalid, which also keeps the loop
    // below inside the array.
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) ok = (bytes[i + k] & 0xC0) == 0x80;
    if (ok && len > 1) {
      // The mask keeps the payload bits of the first byte, and each continuation byte adds six
      // more. E2 82 AC gives 0x2, then 0x82, then 0x20AC, the euro sign.
      uint32_t cp = c & (0xFF >> (len + 1));
      for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (bytes[i + k] & 0x3F);
      // The smallest code point that needs each length, indexed by len. Longer spellings are
      // refused: C0 AF would decode to 0x2F, below 0x80. Surrogates and values above 0x10FFFF are
      // refused as well.
      static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (!ok) {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte only, so a good character after a broken start survives: C3 41
      // becomes U+FFFD followed by "A".
      ++i;
      continue;
    }
    out.append(reinterpret_cast<const char*>(&bytes[i]), len);
    i += len;
  }
  return out;
}

// XOR with a fixed byte undoes itself, so this one routine both scrambles and unscrambles: 0x3C
// becomes 0x9B and then 0x3C again. The density must be above 0, since with 0 the index would not
// advance; callers check it or pass 1.
void Scramble(std::span<uint8_t> bytes, int density) {
  for (size_t i = 0; i < bytes.size(); i += static_cast<size_t>(density)) bytes[i] ^= CXml::kMask;
}

// Common end of the loaders. `what` only names the source in the error log.
std::optional<XmlDocument> Parsed(XmlDocument doc, const XmlParseResult& result,
                                  std::string_view what) {
  if (result) return doc;
  Log::Error("Error loading " + std::string(what) + ":\n" + result.Describe());
  return std::nullopt;
}

}  // namespace

// --- Loading -------------------------------------------------------------------

std::optional<XmlDocument> CXml::Load(std::string_view filepath) {
  if (filepath.empty()) return std::nullopt;
  std::filesystem::path file{std::string(filepath)};
  // The plain file wins when both exist. If it does not parse, the answer is none and the
  // scrambled copy is not tried.
  if (engine::files::FileExists(file)) {
    XmlDocument doc;
    XmlParseResult result = doc.LoadFile(file);
    return Parsed(std::move(doc), result, filepath);
  }
  std::string scrambled = EncodeXmlPath(filepath);
  // With neither file present the answer is none without a log line, so a caller that needs the
  // file has to report that itself.
  if (!engine::files::FileExists(std::filesystem::path(scrambled))) return std::nullopt;
  std::optional<std::string> text = Decode(std::string_view(scrambled));
  if (!text) {
    Log::Error("Error loading " + scrambled + ":\nthe file is empty or cannot be read");
    return std::nullopt;
  }
  XmlDocument doc;
  XmlParseResult result = doc.LoadString(*text);
  return Parsed(std::move(doc), result, scrambled);
}

std::optional<XmlDocument> CXml::Load(const engine::TextAsset* xmlFile) {
  if (xmlFile == nullptr) return std::nullopt;
  const auto& bytes = xmlFile->GetBytes();
  if (bytes.empty()) return std::nullopt;
  XmlDocument doc;
  XmlParseResult result = doc.LoadBytes(bytes);
  return Parsed(std::move(doc), result, xmlFile->GetName());
}

std::optional<XmlDocument> CXml::Load(std::span<const uint8_t> xmldata) {
  if (xmldata.empty()) return std::nullopt;
  XmlDocument doc;
  XmlParseResult result = doc.LoadBytes(xmldata);
  return Parsed(std::move(doc), result, "XML bytes");
}

std::optional<XmlDocument> CXml::LoadXml(std::string_view xmldata) {
  if (xmldata.empty()) return std::nullopt;
  XmlDocument doc;
  XmlParseResult result = doc.LoadString(xmldata);
  return Parsed(std::move(doc), result, "XML text");
}

std::optional<XmlDocument> CXml::LoadXml(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  // Decoded here instead of by the document, so broken sequences reach both the log and the parser
  // as U+FFFD.
  std::string text = DecodeUtf8(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  Log::Info(text);
  XmlDocument doc;
  XmlParseResult result = doc.LoadString(text);
  return Parsed(std::move(doc), result, "XML text");
}

bool CXml::Save(std::string_view filepath, const XmlDocument* xmlDoc) {
  if (filepath.empty() || xmlDoc == nullptr) return false;
  std::filesystem::path file{std::string(filepath)};
  if (!engine::files::FileExists(file)) return false;
  return xmlDoc->SaveFile(file);
}

// --- Reading -------------------------------------------------------------------

std::optional<std::string> CXml::GetAttributesValue(const XmlNode& pNode, std::string_view name) {
  if (!pNode || name.empty()) return std::nullopt;
  return pNode.Attribute(name);
}

std::optional<std::string> CXml::GetChildAttributesValue(const XmlNode& pNode,
                                                         std::string_view childname,
                                                         std::string_view name) {
  if (!pNode || childname.empty()) return std::nullopt;
  // No check of the selected node is needed here, because GetAttributesValue tests the node it is
  // given.
  return GetAttributesValue(pNode.SelectNode(childname), name);
}

// Accepts "1" and "true" in any letter case; other text is false. GetChildBoolean is stricter.
bool CXml::GetAttributesValueBoolean(const XmlNode& pNode, std::string_view name) {
  auto text = GetAttributesValue(pNode, name);
  if (!text) return false;
  if (*text == "1") return true;
  // The length check keeps the index below in range and turns away longer words that merely begin
  // with "true".
  if (text->size() != 4) return false;
  static constexpr char kTrue[] = "true";
  for (size_t i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>((*text)[i])) != kTrue[i]) return false;
  return true;
}

float CXml::GetAttributesValueFloat(const XmlNode& pNode, std::string_view name) {
  auto text = GetAttributesValue(pNode, name);
  if (!text || !LibraryBase::IsSingle(*text)) return 0;
  return FloatOrZero(*text);
}

int32_t CXml::GetAttributesValueInt(const XmlNode& pNode, std::string_view name) {
  auto text = GetAttributesValue(pNode, name);
  int64_t v = 0;
  if (!text || !LibraryBase::IsNumber(*text) || !ParseInt64(*text, v)) return 0;
  // The cast keeps the low 32 bits, so a parsed 4294967297 comes out as 1.
  return static_cast<int32_t>(v);
}

uint32_t CXml::GetAttributesValueUInt(const XmlNode& pNode, std::string_view name) {
  auto text = GetAttributesValue(pNode, name);
  int64_t v = 0;
  if (!text || !LibraryBase::IsNumber(*text) || !ParseInt64(*text, v)) return 0;
  // Parsing as signed lets a minus be seen and reported; cast directly, -1 would turn into
  // 4294967295.
  if (v < 0) {
    Log::Warning("CXml: negative value for an unsigned attribute '" + std::string(name) +
                 "': " + *text);
    return 0;
  }
  return static_cast<uint32_t>(v);
}

int64_t CXml::GetAttributesValueLong(const XmlNode& pNode, std::string_view name) {
  auto text = GetAttributesValue(pNode, name);
  int64_t v = 0;
  if (!text || !LibraryBase::IsNumber(*text) || !ParseInt64(*text, v)) return 0;
  return v;
}

std::optional<std::string> CXml::GetValue(const XmlNode& pNode) {
  if (!pNode) return std::nullopt;
  return pNode.InnerText();
}

std::optional<std::string> CXml::GetChildValue(const XmlNode& pNode, std::string_view path) {
  if (!pNode || path.empty()) return std::nullopt;
  return GetValue(pNode.SelectNode(path));
}

int32_t CXml::GetChildInt(const XmlNode& pNode, std::string_view path) {
  auto text = GetChildValue(pNode, path);
  // A missing or empty value is a silent 0. Only text that is present but unreadable is logged.
  if (!text || text->empty()) return 0;
  int64_t v = 0;
  if (!LibraryBase::IsNumber(*text) || !ParseInt64(*text, v)) {
    Log::Warning(kNotInteger + *text);
    return 0;
  }
  return static_cast<int32_t>(v);
}

// The number passes through a signed 64-bit parse, so text above 9223372036854775807 fails there
// and gives 0 with a warning.
uint64_t CXml::GetChildULong(const XmlNode& pNode, std::string_view path) {
  auto text = GetChildValue(pNode, path);
  if (!text || text->empty()) return 0;
  int64_t v = 0;
  if (!LibraryBase::IsNumber(*text) || !ParseInt64(*text, v)) {
    Log::Warning(kNotInteger + *text);
    return 0;
  }
  if (v < 0) {
    Log::Warning("CXml: negative value for an unsigned number at '" + std::string(path) +
                 "': " + *text);
    return 0;
  }
  return static_cast<uint64_t>(v);
}

int64_t CXml::GetChildLong(const XmlNode& pNode, std::string_view path) {
  auto text = GetChildValue(pNode, path);
  // Blank text counts as missing here and gives 0 without a warning. Unlike GetChildInt, this read
  // relies on ParseInt64 alone.
  if (!text || Trim(*text).empty()) return 0;
  int64_t v = 0;
  if (!ParseInt64(*text, v)) {
    Log::Warning(kNotInteger + *text);
    return 0;
  }
  return v;
}

float CXml::GetChildFloat(const XmlNode& pNode, std::string_view path) {
  auto text = GetChildValue(pNode, path);
  if (!text || Trim(*text).empty()) return 0;
  float v = 0;
  if (!ParseFloat(*text, v)) {
    Log::Warning("CXml: not a number: " + *text);
    return 0;
  }
  return v;
}

bool CXml::GetChildBoolean(const XmlNode& pNode, std::string_view path) {
  auto text = GetChildValue(pNode, path);
  // Matches only the exact spelling that the bool overload of WriteNodeValue writes; "true" and
  // "1" read as false.
  return text && *text == "True";
}

engine::Vec3 CXml::GetChildValueVector(const XmlNode& pNode, std::string_view path) {
  if (!pNode || path.empty()) return engine::Vec3(0);
  auto text = GetChildValue(pNode, path);
  // The view points into the local text, which lives until the conversion has returned.
  return convertVector3(text ? std::optional<std::string_view>(*text) : std::nullopt);
}

engine::Vec3 CXml::GetChildVector(const XmlNode& pNode, std::string_view path) {
  return GetChildValueVector(pNode, path);
}

engine::Quat CXml::GetChildValueQuaternion(const XmlNode& pNode, std::string_view path) {
  // The constructor takes w first, so this is the identity rotation, not a zero quaternion.
  if (!pNode || path.empty()) return engine::Quat(1, 0, 0, 0);
  auto text = GetChildValue(pNode, path);
  return convertQuaternion(text ? std::optional<std::string_view>(*text) : std::nullopt);
}

engine::Quat CXml::GetChildQuaternion(const XmlNode& pNode, std::string_view path) {
  return GetChildValueQuaternion(pNode, path);
}

// --- Text conversions ------------------------------------------------------------

engine::Vec3 CXml::convertVector3(std::optional<std::string_view> text) {
  engine::Vec3 v(0);
  if (!text) return v;
  auto parts = SplitValues(*text);
  bool bad = false;
  // Missing pieces leave their component at 0 and pieces after the third are ignored: "5" gives
  // (5, 0, 0).
  for (size_t i = 0; i < 3 && i < parts.size(); ++i) {
    // An empty piece still holds its place: "1,,3" gives (1, 0, 3) without a warning, while
    // "1,x,3" gives the same vector with one.
    if (Trim(parts[i]).empty()) continue;
    float f = 0;
    if (ParseFloat(parts[i], f))
      v[static_cast<int>(i)] = f;
    else
      bad = true;
  }
  if (bad) Log::Warning("CXml: not a vector: " + std::string(*text));
  return v;
}

engine::Quat CXml::convertQuaternion(std::optional<std::string_view> text) {
  if (!text || text->empty()) return engine::Quat(1, 0, 0, 0);
  // Brackets and spaces are dropped first, which leaves the comma as the only separator: "(0, 0.6,
  // 0, 0.8)" becomes "0,0.6,0,0.8".
  std::string cleaned;
  for (char c : *text)
    if (c != '(' && c != ')' && c != ' ') cleaned += c;
  auto parts = Split(cleaned, ',');
  float xyzw[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4 && i < parts.size(); ++i)
    if (LibraryBase::IsSingle(parts[i])) xyzw[i] = FloatOrZero(parts[i]);
  // The text order is x, y, z, w but the constructor wants w first. Missing pieces stay 0, w
  // included; the identity is given only for missing or empty text.
  return engine::Quat(xyzw[3], xyzw[0], xyzw[1], xyzw[2]);
}

engine::Color CXml::convertColor(std::optional<std::string_view> text) {
  if (!text || text->empty()) return engine::Color::White();
  auto parts = SplitValues(*text);
  // Maps 0 to 255 onto 0 to 1 without clamping, so 128 gives about 0.502 and 510 gives 2. A
  // missing or unreadable channel is 0.
  auto channel = [&](size_t i) -> float {
    if (i >= parts.size() || !LibraryBase::IsNumber(parts[i])) return 0;
    int64_t v = 0;
    return ParseInt64(parts[i], v) ? static_cast<float>(v) / 255.0f : 0.0f;
  };
  // Alpha starts at 1, so a colour with only three parts is opaque.
  engine::Color c(channel(0), channel(1), channel(2), 1);
  if (parts.size() >= 4) {
    // Alpha has two forms: a piece that IsNumber accepts is divided by 255 like the other
    // channels, and one that only IsSingle accepts is used as it stands. The order of the tests
    // decides which form applies.
    if (LibraryBase::IsNumber(parts[3]))
      c.a = channel(3);
    else if (LibraryBase::IsSingle(parts[3]))
      c.a = FloatOrZero(parts[3]);
    else
      c.a = 0;
  }
  return c;
}

// --- Writing -------------------------------------------------------------------

std::string CXml::FloatText(double value, bool single) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  char buf[64];
  auto r = single ? engine::ToChars(buf, buf + sizeof buf, static_cast<float>(value),
                                    std::chars_format::scientific)
                  : engine::ToChars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, r.ptr);
  // sci is "-d.ddde+XX": split into sign, digits and exponent.
  bool negative = sci.front() == '-';
  if (negative) sci.erase(0, 1);
  size_t e = sci.find('e');
  int exponent = std::stoi(sci.substr(e + 1));
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  std::string out = negative ? "-" : "";
  if (exponent < -4 || exponent >= 15) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + ebuf;
  }
  if (exponent < 0)
    return out + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  size_t whole = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
  return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

void CXml::WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column,
                          std::string_view value) {
  if (xmlWriter == nullptr || column.empty()) return;
  xmlWriter->WriteElementString(column, value);
}

void CXml::WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column,
                          const char* value) {
  // Needed before the view is built, as a string_view must not be made from a null pointer.
  // Without this overload a string literal would pick the bool one, because pointer to bool is a
  // standard conversion and ranks above string_view.
  if (value == nullptr) return;
  WriteNodeValue(xmlWriter, column, std::string_view(value));
}

void CXml::WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column,
                          const engine::Value& value) {
  if (value.IsEmpty()) return;
  // Each test asks whether the box holds that type, not whether the value is non-zero, so a boxed
  // false or 0 is still written. Dereferencing then selects the overload for the type.
  if (auto b = value.As<bool>()) return WriteNodeValue(xmlWriter, column, *b);
  if (auto i = value.As<int>()) return WriteNodeValue(xmlWriter, column, *i);
  if (auto l = value.As<int64_t>()) return WriteNodeValue(xmlWriter, column, *l);
  if (auto f = value.As<float>()) return WriteNodeValue(xmlWriter, column, *f);
  if (auto d = value.As<double>()) return WriteNodeValue(xmlWriter, column, *d);
  if (auto s = value.As<std::string>()) return WriteNodeValue(xmlWriter, column, *s);
  if (auto v = value.As<engine::Vec3>()) return WriteNodeValue(xmlWriter, column, *v);
  if (auto q = value.As<engine::Quat>()) return WriteNodeValue(xmlWriter, column, *q);
  // An object is written as its name. Types not listed here fall through to Describe at the end.
  if (engine::Object* o = value.LiveObject())
    return WriteNodeValue(xmlWriter, column, std::string_view(o->GetName()));
  if (value.IsObject()) return;  // a destroyed object has no text
  WriteNodeValue(xmlWriter, column, value.Describe());
}

void CXml::WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column, int value) {
  WriteNodeValue(xmlWriter, column, std::to_string(value));
}

void CXml::WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column, int64_t value) {
  WriteNodeValue(xmlWriter, column, std::to_string(value));
}

void CXml::WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column, float value) {
  WriteNodeValue(xmlWriter, column, FloatText(value));
}

void CXml::WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column, double value) {
  // The false keeps double precision; the default would round the value to a float first.
  WriteNodeValue(xmlWriter, column, FloatText(value, false));
}

void CXml::WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column,
                          engine::Vec3 value) {
  // Commas without spaces, a form that convertVector3 splits back into three parts.
  WriteNodeValue(xmlWriter, column,
                 FloatText(value.x) + "," + FloatText(value.y) + "," + FloatText(value.z));
}

void CXml::WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column,
                          engine::Quat value) {
  // Written as x, y, z, w, the order convertQuaternion expects.
  WriteNodeValue(xmlWriter, column,
                 FloatText(value.x) + "," + FloatText(value.y) + "," + FloatText(value.z) + "," +
                     FloatText(value.w));
}

void CXml::WriteNodeValue(engine::XmlWriter* xmlWriter, std::string_view column, bool value) {
  WriteNodeValue(xmlWriter, column, std::string_view(value ? "True" : "False"));
}

// --- Scrambling ----------------------------------------------------------------

std::vector<uint8_t>& CXml::Encode(std::vector<uint8_t>& bytes, int density) {
  if (density > 0) Scramble(bytes, density);
  return bytes;
}

std::vector<uint8_t> CXml::CopyEncode(std::span<const uint8_t> bytes, int density) {
  std::vector<uint8_t> copy(bytes.begin(), bytes.end());
  if (density > 0) Scramble(copy, density);
  return copy;
}

std::optional<std::string> CXml::Decode(std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return std::nullopt;
  // The caller's array stays unscrambled afterwards, so a second Decode of the same array would
  // scramble it again.
  Scramble(bytes, 1);
  return DecodeUtf8(bytes);
}

std::optional<std::string> CXml::Decode(std::string_view file) {
  if (file.empty()) return std::nullopt;
  std::filesystem::path path{std::string(file)};
  if (!engine::files::FileExists(path)) return std::nullopt;
  std::vector<uint8_t> bytes = engine::files::ReadAllBytes(path);
  return Decode(bytes);
}

bool CXml::Encode(std::string_view filepath, bool ext_change) {
  if (filepath.empty()) return false;
  std::filesystem::path source{std::string(filepath)};
  if (!engine::files::FileExists(source)) return false;
  std::vector<uint8_t> bytes = engine::files::ReadAllBytes(source);
  std::error_code ec;
  // An empty result for a file that has a size means the read failed. Going on would replace the
  // file's content with nothing. A file that really is empty passes.
  if (bytes.empty() && std::filesystem::file_size(source, ec) != 0) return false;  // read failed
  Scramble(bytes, 1);
  // Nothing marks a file as scrambled, so a second in-place run turns it back into plain text.
  if (!ext_change) return engine::files::WriteAllBytes(source, bytes);
  std::filesystem::path target{EncodeXmlPath(filepath)};
  if (!engine::files::WriteAllBytes(target, bytes)) return false;
  // A source already named like its copy has just been overwritten: deleting it would lose it.
  if (std::filesystem::equivalent(source, target, ec)) return true;
  engine::files::DeleteFile(source);
  return true;
}

std::string CXml::EncodeXmlPath(std::string_view filepath) {
  if (filepath.empty()) return {};
  // The folder is split off first, so a dot in it is not taken for an extension: "v1.2/items"
  // gives "v1.2/items.data".
  size_t slash = filepath.find_last_of("/\\");
  std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : filepath.substr(0, slash + 1);
  std::string_view name = slash == std::string_view::npos ? filepath : filepath.substr(slash + 1);
  // Only the last extension goes: "cfg/stage.1.xml" gives "cfg/stage.1.data". Names that differ
  // only in their extension share one copy: "a.xml" and "a.txt" both give "a.data".
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(folder) + std::string(name) + ".data";
}

}  // namespace sniper
