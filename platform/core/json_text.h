// Reading the engine's JSON files (content, layers, build list) safely: files are
// read whole only when regular and of a sane size, parsing refuses nesting past a
// limit (so nothing that later walks a parsed value recurses without bound), and
// values shown in error messages are cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

// Arrays and objects nested deeper than this are refused while parsing.
inline constexpr int kMaxJsonDepth = 1024;
// The largest JSON file that is read.
inline constexpr std::uintmax_t kMaxJsonFileBytes = 64u << 20;

// False with `error` set (the fault and its position, or the nesting limit).
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error);

// Reads a regular file of at most `limit` bytes whole. False with `error` set,
// naming the file.
bool ReadFileText(const std::filesystem::path& file, std::uintmax_t limit, std::string& out,
                  std::string& error);

// ReadFileText then ParseJsonText; every `error` names the file.
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, std::string& error);

// A finite number that fits a float; false leaves `out` alone.
bool JsonFloat(const nlohmann::json& value, float& out);

// A whole number from 0 to `max`; false leaves `out` alone.
bool JsonIndex(const nlohmann::json& value, uint64_t max, uint64_t& out);

// A value as JSON text for an error message: cut to about `max` characters, inner
// levels past the first few shown as "[...]" or "{...}".
std::string ShortJson(const nlohmann::json& value, size_t max = 60);

// Text cut to at most `max` bytes on a UTF-8 boundary, "..." marking the cut.
std::string ShortText(std::string_view text, size_t max = 200);

}  // namespace engine
