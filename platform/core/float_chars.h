// Numbers to and from text with <charconv>'s meaning on every toolchain the engine
// builds with: the browser's libc++ has no floating-point to_chars/from_chars, so
// there they are made from the C library's conversions (locale-free in that libc).
#pragma once

#include <charconv>
#include <system_error>
#include <type_traits>

namespace engine {

#if defined(__EMSCRIPTEN__)
#define ENGINE_FLOAT_CHARCONV_FALLBACK 1
std::to_chars_result FloatToChars(char* first, char* last, double value, bool single);
std::to_chars_result FloatToChars(char* first, char* last, double value, bool single,
                                  std::chars_format format);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& out,
                                      bool single);
#endif

// std::to_chars(first, last, value): the shortest text that reads back as `value`.
template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
#if ENGINE_FLOAT_CHARCONV_FALLBACK
  if constexpr (std::is_floating_point_v<T>)
    return FloatToChars(first, last, value, std::is_same_v<T, float>);
  else
#endif
    return std::to_chars(first, last, value);
}

// std::to_chars(first, last, value, format): the shortest text in that format.
template <class T>
std::to_chars_result ToChars(char* first, char* last, T value, std::chars_format format) {
#if ENGINE_FLOAT_CHARCONV_FALLBACK
  return FloatToChars(first, last, value, std::is_same_v<T, float>, format);
#else
  return std::to_chars(first, last, value, format);
#endif
}

// std::from_chars(first, last, out).
template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& out) {
#if ENGINE_FLOAT_CHARCONV_FALLBACK
  if constexpr (std::is_floating_point_v<T>) {
    double value = 0;
    auto result = FloatFromChars(first, last, value, std::is_same_v<T, float>);
    if (result.ec == std::errc()) out = static_cast<T>(value);
    return result;
  } else
#endif
    return std::from_chars(first, last, out);
}

}  // namespace engine
