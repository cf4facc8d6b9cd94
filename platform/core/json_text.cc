/*
 * Loads JSON from disk under size and depth limits, and reads numbers and short excerpts out of
 * parsed values. A load runs from file checks to a byte string to the parser, and a failure at
 * either stage fills the error text and returns false. Outputs are assigned only on success, so a
 * failed call leaves the caller's earlier value in place.
 */
#include "platform/core/json_text.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

namespace engine {

using json = nlohmann::json;

namespace {

// Levels below this are shown as "[...]" or "{...}" in messages.
constexpr int kShownDepth = 3;

void AppendShort(const json& v, std::string& out, size_t max, int depth) {
  // Exactly `max` bytes does not stop the walk: the text has to run past it for ShortText to see
  // that something was cut.
  if (out.size() > max) return;
  if (v.is_array() || v.is_object()) {
    const bool array = v.is_array();
    // An empty container hides nothing, so it is still written as "[]" or "{}" at this depth.
    // [[[[1]]]] becomes [[[[...]]]].
    if (depth >= kShownDepth && !v.empty()) {
      out += array ? "[...]" : "{...}";
      return;
    }
    out += array ? '[' : '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (out.size() > max) return;
      if (!first) out += ", ";
      first = false;
      // Dumping the key as a JSON string quotes and escapes it; the replace handler keeps invalid
      // UTF-8 from throwing here.
      if (!array) out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ": ";
      AppendShort(*it, out, max, depth + 1);
    }
    out += array ? ']' : '}';
  } else if (v.is_string()) {
    // Only the part that can show is escaped.
    const auto& s = v.get_ref<const std::string&>();
    out += json(ShortText(s, max + 1)).dump(-1, ' ', false, json::error_handler_t::replace);
  } else {
    out += v.dump();
  }
}

}  // namespace

std::string ShortText(std::string_view text, size_t max) {
  if (text.size() <= max) return std::string(text);
  // Leaves room for the dots: with `max` 60 a longer text keeps 57 bytes, or fewer if byte 57 is
  // inside a UTF-8 character, since the loop then backs up to that character's first byte.
  size_t cut = max >= 3 ? max - 3 : 0;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

std::string ShortJson(const json& value, size_t max) {
  std::string out;
  AppendShort(value, out, max, 0);
  return ShortText(out, max);
}

bool JsonFloat(const json& value, float& out) {
  if (!value.is_number()) return false;
  const double d = value.get<double>();
  // Must precede the cast, which is undefined for a double outside float's range: 1e39 is refused.
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

bool JsonIndex(const json& value, uint64_t max, uint64_t& out) {
  // Tested first because is_number_integer is also true for unsigned values, and one above the
  // int64_t maximum would read as negative below.
  if (value.is_number_unsigned()) {
    if (value.get<uint64_t>() > max) return false;
    out = value.get<uint64_t>();
    return true;
  }
  if (value.is_number_integer()) {
    const int64_t i = value.get<int64_t>();
    if (i < 0 || static_cast<uint64_t>(i) > max) return false;
    out = static_cast<uint64_t>(i);
    return true;
  }
  return false;
}

bool ParseJsonText(std::string_view text, json& out, std::string& error) {
  bool tooDeep = false;
  // The parser itself keeps its nesting on the heap; refusing deep values here bounds
  // every recursive walk (copy, dump, compare) of what it returns.
  json::parser_callback_t limit = [&tooDeep](int depth, json::parse_event_t event, json&) {
    // The outermost container starts at depth 0, so 1024 levels use depths 0 to 1023 and the
    // 1025th is the first refused.
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth) {
      tooDeep = true;
      return false;
    }
    return !tooDeep;
  };
  json parsed;
  try {
    parsed = json::parse(text, limit, /*allow_exceptions=*/true);
  } catch (const json::exception& e) {
    error = "not valid JSON: " + ShortText(e.what());
    return false;
  }
  // The parser reads on to the end after a refusal, so text that is both too deep and malformed is
  // reported as malformed instead.
  if (tooDeep) {
    error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  out = std::move(parsed);
  return true;
}

bool ReadFileText(const std::filesystem::path& file, std::uintmax_t limit, std::string& out,
                  std::string& error) {
  std::error_code ec;
  auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = "cannot read " + file.string();
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = file.string() + " is not a regular file";
    return false;
  }
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = "cannot read " + file.string();
    return false;
  }
  // Checked before the buffer is allocated, so `limit` also bounds the memory used.
  if (size > limit) {
    error = file.string() + " has " + std::to_string(size) + " bytes, more than the " +
            std::to_string(limit) + " allowed";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file.string();
    return false;
  }
  std::string text(size, '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // A file that grew since its size was taken is read only to that size.
  text.resize(static_cast<size_t>(in.gcount()));
  out = std::move(text);
  return true;
}

bool ReadJsonFile(const std::filesystem::path& file, json& out, std::string& error) {
  std::string text;
  if (!ReadFileText(file, kMaxJsonFileBytes, text, error)) return false;
  if (ParseJsonText(text, out, error)) return true;
  // Only parse errors need the prefix; those from ReadFileText already name the file.
  error = file.string() + ": " + error;
  return false;
}

}  // namespace engine
